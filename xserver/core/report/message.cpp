/*
 * Expands a printf format with inserts that know their own kind. FillInserts copies the plain text
 * and hands each conversion, with the next insert, to PrintInsert, which chooses a letter that
 * fits the insert rather than trusting the format.
 */
#include "xserver/core/report/message.h"

#include <algorithm>
#include <cstdio>

namespace xserver {
namespace {

constexpr size_t kLongestInsert = 1024;

template <class Value>
std::string Printed(const std::string& specification, Value value) {
  char text[kLongestInsert];
  return std::snprintf(text, sizeof text, specification.c_str(), value) < 0 ? "" : text;
}

std::string PrintInsert(std::string_view options, char conversion, const Insert& insert) {
  const std::string start = "%" + std::string(options);
  // Without options the text bypasses Printed and its limit of 1023 characters.
  if (const std::string_view* text = insert.Text())
    return options.empty() ? std::string(*text) : Printed(start + 's', std::string(*text).c_str());
  // A number under any other letter, such as s, prints as decimal. The l and h were skipped, so
  // the argument has to be an int.
  const bool numeric = std::string_view("diuxXoc").find(conversion) != std::string_view::npos;
  return Printed(start + (numeric ? conversion : 'd'), static_cast<int>(*insert.Number()));
}

}  // namespace

std::string FillInserts(std::string_view format, Inserts inserts) {
  std::string text;
  while (!format.empty()) {
    const size_t percent = format.find('%');
    text += format.substr(0, percent);
    if (percent == std::string_view::npos) break;
    const size_t optionsEnd = format.find_first_not_of("-+ #.0123456789", percent + 1);
    const size_t conversion = format.find_first_not_of("lh", optionsEnd);
    // A format that ends inside a conversion loses that tail: "50%" gives "50".
    if (conversion == std::string_view::npos) break;
    if (format[conversion] == '%') {
      text += '%';
    } else if (!inserts.empty()) {
      const std::string_view options = format.substr(percent + 1, optionsEnd - percent - 1);
      text += PrintInsert(options, format[conversion], inserts.front());
      inserts = inserts.subspan(1);
    }
    format.remove_prefix(conversion + 1);
  }
  return text;
}

}  // namespace xserver
