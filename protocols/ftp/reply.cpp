/*
 * Cuts the control connection's byte stream into replies and extracts the values that some replies
 * carry. Bytes wait in `pending_` until a line is whole; TakeLine then moves them into `partial_`,
 * which survives between calls until the closing line arrives. The value parsers are independent
 * of this state and return nothing when the text does not match.
 */
#include "protocols/ftp/reply.h"

#include <utility>

#include "protocols/ftp/words.h"

namespace ftp {
namespace {

constexpr std::size_t kCodeLength = 3;
constexpr int kLowestCode = 100;
constexpr int kHighestCode = 599;

ReplyCode CodeOf(std::string_view line) {
  // A line shorter than three characters or without a leading number ends up as None.
  const int code = base::ParseNumber<int>(line.substr(0, kCodeLength)).value_or(0);
  return code >= kLowestCode && code <= kHighestCode ? ReplyCode{code} : ReplyCode::None;
}

}  // namespace

std::string Reply::Message() const {
  std::string message;
  for (std::string_view line : SplitLines(text)) {
    // Lines inside a reply may lack the code or start with another, and these stay whole. The
    // minimum covers a line that is just the code.
    if (CodeOf(line) == code) line.remove_prefix(std::min(line.size(), kCodeLength + 1));
    if (!message.empty()) message += kLineEnd;
    message += line;
  }
  return message;
}

// Unlike Message, this keeps the reply codes in the text.
Status Refusal(const Reply& reply, Error kind) { return {kind, std::string{base::Trim(reply.text, kLineEnd)}}; }

// Returns at most one reply, so call it until it yields nothing; further replies stay in
// `pending_`. Once `failed_` is set, no more lines are taken.
std::optional<Reply> ReplyParser::Next() {
  std::size_t used = 0;
  bool complete = false;
  while (!complete && !failed_) {
    const auto end = pending_.find('\n', used);
    if (end == pending_.npos) break;
    complete = TakeLine(std::string_view{pending_}.substr(used, end - used));
    used = end + 1;
  }
  pending_.erase(0, used);
  if (complete) return std::exchange(partial_, {});
  // Counts both the lines taken and the unfinished one, so neither an endless reply nor an endless
  // line can grow without limit.
  if (partial_.text.size() + pending_.size() > kLongestReply) failed_ = true;
  return std::nullopt;
}

// True when the line ends the reply.
bool ReplyParser::TakeLine(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  const ReplyCode code = CodeOf(line);
  const bool first = partial_.code == ReplyCode::None;
  if (first && code == ReplyCode::None) {
    // Empty lines between replies are skipped; other text without a code is a failure.
    failed_ = !line.empty();
    return false;
  }
  if (first) partial_.code = code;
  for (const char c : line) partial_.text += c == '\0' || c == '\r' ? ' ' : c;
  partial_.text += kLineEnd;
  // The first line continues only with a hyphen. After that, the same code ends the reply when a
  // blank or nothing follows: "220-more" goes on, "220 Ready" ends it.
  const bool continued = line.size() > kCodeLength && (first ? line[kCodeLength] == '-' : line[kCodeLength] != ' ');
  return code == partial_.code && !continued;
}

std::optional<std::uint16_t> ParsePassivePort(std::string_view message) {
  constexpr std::size_t kNumbers = 6;
  for (const std::string_view word : base::SplitWords(message, "()=.\r\n")) {
    // Skips words before the numbers, for servers that omit the parentheses.
    const auto firstDigit = word.find_first_of("0123456789");
    if (firstDigit == word.npos) continue;
    const auto numbers = base::SplitWords(word.substr(firstDigit), ", ");
    if (numbers.size() != kNumbers) continue;
    const auto high = base::ParseNumber<std::uint8_t>(numbers[kNumbers - 2]);
    const auto low = base::ParseNumber<std::uint8_t>(numbers[kNumbers - 1]);
    // 4,1 gives 4 * 256 + 1 = 1025. Port 0 is passed over.
    if (high && low && (*high || *low)) return static_cast<std::uint16_t>(*high << 8 | *low);
  }
  return std::nullopt;
}

std::optional<std::string> ParseQuotedPath(std::string_view message) {
  const auto open = message.find('"');
  if (open == message.npos) return std::nullopt;
  std::string path;
  for (auto i = open + 1; i < message.size() && message[i] != '\r'; ++i) {
    // The increment steps onto the character after the quote. If that is another quote, the pair
    // adds one quote to the path; otherwise the path is complete.
    if (message[i] == '"' && !message.substr(++i).starts_with('"')) return path;
    path += message[i];
  }
  return std::nullopt;
}

std::optional<std::uint64_t> ParseAnnouncedSize(std::string_view message) {
  // Only at the very end: the file's own name comes before it and may hold anything.
  constexpr std::string_view kUnit = " bytes)";
  if (message.ends_with('.')) message.remove_suffix(1);
  if (!message.ends_with(kUnit)) return std::nullopt;
  message.remove_suffix(kUnit.size());
  const auto open = message.rfind('(');
  if (open == message.npos) return std::nullopt;
  return base::ParseNumber<std::uint64_t>(message.substr(open + 1));
}

std::string MaskSecrets(std::string_view command) {
  const auto words = base::SplitWords(command);
  const bool secret =
      words.size() > 1 && (base::EqualsIgnoringCase(words[0], "PASS") || base::EqualsIgnoringCase(words[0], "ACCT"));
  return secret ? std::string{words[0]} + " ********" : std::string{command};
}

}  // namespace ftp
