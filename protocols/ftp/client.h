// An FTP client (RFC 959): one control connection with its login, commands and data transfers.
// Every call finishes before it returns. When the control connection can no longer be trusted to be
// in step, the client closes it, and Connected() turns false.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "protocols/ftp/network.h"
#include "protocols/ftp/reply.h"
#include "protocols/ftp/socks.h"

namespace ftp {

inline constexpr std::uint16_t kFtpPort = 21;

struct Credentials {
  std::string user;
  std::string password;
  std::string account;
};

// A gateway FTP server that is told where to go on.
struct Passthrough {
  enum class Style { SiteCommand, UserAtServer };

  Style style = Style::SiteCommand;
  std::string host;
  std::uint16_t port = kFtpPort;
  std::optional<Credentials> login;
};

struct ConnectOptions {
  std::string host;
  std::uint16_t port = kFtpPort;
  Credentials login;
  bool passive = false;  // always so through SOCKS
  std::optional<SocksProxy> socks;
  std::optional<Passthrough> passthrough;
  std::chrono::seconds connectTimeout{120};  // zero: no limit
  std::chrono::seconds sessionTimeout{120};
};

// What goes over a data connection. The client moves bytes as they are: for ASCII, wrap the file
// in the converters of text_conversion.h.
enum class DataType { Ascii, Binary, Tenex };

enum class StoreMode { Replace, Append };

// All optional.
struct ClientHooks {
  std::function<void(std::string_view command)> commandSent;  // secrets masked, no line end
  std::function<void(const Reply&)> replyReceived;
  // After each block of a file; `total` is the size that the server announced for a download.
  std::function<void(std::uint64_t done, std::optional<std::uint64_t> total)> progress;
  // Character-set translation of commands, and of replies and listings.
  std::function<std::string(std::string_view)> toServer;
  std::function<std::string(std::string_view)> fromServer;
};

class Client {
 public:
  explicit Client(Network& network, ClientHooks hooks = {}) : network_(network), hooks_(std::move(hooks)) {}

  // Connects and logs in.
  Status Connect(const ConnectOptions& options);
  // Takes leave without waiting long for the answer.
  void Disconnect();
  bool Connected() const { return control_ != nullptr; }
  const std::string& Banner() const { return banner_; }
  // Changes the options that apply to later commands.
  void SetPassive(bool passive) { options_.passive = passive; }
  void SetSessionTimeout(std::chrono::seconds timeout) { options_.sessionTimeout = timeout; }

  // Sends any command that needs no data connection. A negative reply is Error::Refused.
  Result<Reply> Command(std::string_view line);

  Result<std::string> SystemType();
  Result<std::string> CurrentDirectory();
  Status ChangeDirectory(const std::string& path) { return Simple("CWD " + path); }
  Status GoToParent() { return Simple("CDUP"); }
  Status MakeDirectory(const std::string& path) { return Simple("MKD " + path); }
  Status RemoveDirectory(const std::string& path) { return Simple("RMD " + path); }
  Status Delete(const std::string& path) { return Simple("DELE " + path); }
  Status Rename(const std::string& from, const std::string& to);
  Result<std::uint64_t> Size(const std::string& path);

  // The text of LIST, or of NLST; the argument may be empty.
  Result<std::string> List(const std::string& argument) { return Listing("LIST", argument); }
  Result<std::string> ListNames(const std::string& argument) { return Listing("NLST", argument); }
  // Both give the number of bytes that crossed the data connection. A binary download that ends short
  // of the size announced when it began, or else of `expectedSize` (from SIZE or a listing), fails.
  Result<std::uint64_t> Download(const std::string& path, DataType type, ByteSink& file,
                                 std::optional<std::uint64_t> expectedSize = std::nullopt);
  Result<std::uint64_t> Upload(const std::string& path, DataType type, StoreMode mode, ByteSource& file);

 private:
  // A transfer that the server has accepted. Without a connection, it is already over.
  struct Transfer {
    std::unique_ptr<Connection> connection;
    std::optional<std::uint64_t> announcedSize;
  };

  Result<std::unique_ptr<Connection>> OpenControl();
  Status Greet();
  Status LogInThroughGateway(const Passthrough& gateway);
  Status LogIn(const Credentials& login);

  Status Send(std::string_view line);
  Result<Reply> Receive(Patience patience);
  Result<Reply> ReceiveFinal(Patience patience);
  Result<Reply> Ask(std::string_view line);
  Status Simple(const std::string& line);
  Status Drop(Status reason);
  Patience SessionPatience() const { return {options_.sessionTimeout}; }

  Status SelectType(DataType type);
  Result<std::unique_ptr<Connection>> OpenPassive();
  Result<std::unique_ptr<Listener>> OpenActive();
  Result<std::unique_ptr<Connection>> AcceptFromServer(Listener& listener);
  Result<Transfer> BeginTransfer(const std::string& command, DataType type);
  Status EndTransfer(Transfer& transfer, Status outcome);
  Result<std::uint64_t> ReceiveData(Transfer& transfer, ByteSink& sink, bool reportProgress);
  Result<std::uint64_t> SendData(Transfer& transfer, ByteSource& source);
  Result<std::string> Listing(const std::string& verb, const std::string& argument);
  std::span<char> Block();

  Network& network_;
  ClientHooks hooks_;
  ConnectOptions options_;
  std::unique_ptr<Connection> control_;
  ReplyParser replies_;
  std::string banner_;
  std::optional<DataType> serverType_;  // the last TYPE that the server accepted
  std::vector<char> block_;
};

}  // namespace ftp
