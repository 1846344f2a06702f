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

// A Hayes modem on a pseudo-terminal, reached by Windows programs as the serial port `port` ("COM7"). Each answer is
// what one dial gets, in turn ("BUSY", "CONNECT 9600"); "RING" makes the phone ring while the modem waits for a call.
// Wine maps its serial ports to host devices by HKLM\Software\Wine\Ports at start-up; the prefix is running
// already, so the modem also makes the device link that the mapping would have made.
class ScriptedModem {
 public:
  ScriptedModem(std::string_view port, std::initializer_list<std::string_view> answers = {});

  // The command lines that the modem has received, one a line, with "escape" for each return to the command state
  // and "data C" for each byte received online.
  std::string Log() const { return process_->Output(); }
  [[nodiscard]] bool WaitForLog(std::string_view text, Duration patience = kPatience) const {
    return process_->WaitForOutput(text, patience);
  }

 private:
  TempFolder work_;
  std::optional<HostProcess> process_;
};

}  // namespace testing
