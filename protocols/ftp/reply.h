// The server's side of the control connection (RFC 959): replies, and the values inside them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocols/ftp/status.h"

namespace ftp {

enum class ReplyCode {
  None = 0,
  NeedPassword = 331,
  NeedAccount = 332,
  ServiceClosing = 421,
};

struct Reply {
  ReplyCode code = ReplyCode::None;
  std::string text;  // every line as sent, each ended by CR LF

  bool Preliminary() const { return Class() == 1; }
  bool Completed() const { return Class() == 2; }
  bool Intermediate() const { return Class() == 3; }
  // The text without its reply codes and its last line end.
  std::string Message() const;

 private:
  int Class() const { return static_cast<int>(code) / 100; }
};

// The failure that a negative reply stands for.
Status Refusal(const Reply& reply, Error kind = Error::Refused);

// Cuts the bytes of a control connection into replies.
class ReplyParser {
 public:
  static constexpr std::size_t kLongestReply = 256 * 1024;

  void Feed(std::string_view bytes) { pending_ += bytes; }
  // The next whole reply, if one has arrived.
  std::optional<Reply> Next();
  // The peer sent something that is no reply, or one without an end.
  bool Failed() const { return failed_; }

 private:
  bool TakeLine(std::string_view line);

  std::string pending_;
  Reply partial_;
  bool failed_ = false;
};

// The port of "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)". The address is not to be trusted.
std::optional<std::uint16_t> ParsePassivePort(std::string_view message);
// The path of `257 "/a ""b"""`.
std::optional<std::string> ParseQuotedPath(std::string_view message);
// The size in "150 Opening BINARY mode data connection for x (1234 bytes)".
std::optional<std::uint64_t> ParseAnnouncedSize(std::string_view message);

// A command with the argument of PASS and ACCT hidden, for display and logs.
std::string MaskSecrets(std::string_view command);

}  // namespace ftp
