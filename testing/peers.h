// Real servers on free loopback ports, each with a folder of its own, for as long as the object lives.
#pragma once

#include "testing/host_process.h"

namespace testing {

// The one account of every server here.
inline constexpr char kPeerUser[] = "tester";
inline constexpr char kPeerPassword[] = "pw";

class Peer {
 public:
  int Port() const { return port_; }
  // The user's home folder.
  const TempFolder& Home() const { return home_; }
  std::string Log() const { return process_->Output(); }

 protected:
  // Runs the named script of testing/peers/ and waits until it listens.
  Peer(std::string_view script, std::string_view options);

 private:
  TempFolder home_;
  TempFolder work_;
  int port_;
  std::optional<HostProcess> process_;
};

// A Telnet server with a bash whose prompt is "$ ". With a login it first asks "login: " and "Password: ".
class TelnetServer : public Peer {
 public:
  enum class Login { None, Required };
  explicit TelnetServer(Login login = Login::None) : Peer("telnetd", login == Login::Required ? "login" : "") {}
};

// vsftpd, with the home folder as "/" for the account and for "anonymous". `configuration` adds lines to its file.
class FtpServer : public Peer {
 public:
  explicit FtpServer(std::string_view configuration = {}) : Peer("vsftpd", configuration) {}
};

}  // namespace testing
