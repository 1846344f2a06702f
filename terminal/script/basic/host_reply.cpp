#include "terminal/script/basic/host_reply.h"

#include <cstdlib>

namespace terminal {
namespace {

constexpr char kReplyPrefix[] = "!NB!";
constexpr int kDigits = 6;

// Zero-padded to six characters; a negative number keeps five digits after its sign, a larger one its last six.
std::string FixedDecimal(int value) {
  const bool negative = value < 0;
  std::string digits = std::to_string(std::llabs(static_cast<long long>(value)));
  const size_t width = negative ? kDigits - 1 : kDigits;
  if (digits.size() > width) digits.erase(0, digits.size() - width);
  return (negative ? "-" : "") + std::string(width - digits.size(), '0') + digits;
}

}  // namespace

std::string FormatHostScriptReply(int result, int tag, bool appendReturn) {
  std::string reply = kReplyPrefix + FixedDecimal(result);
  if (tag != 0) reply += ";" + std::to_string(tag);
  if (appendReturn) reply += '\r';
  return reply;
}

}  // namespace terminal
