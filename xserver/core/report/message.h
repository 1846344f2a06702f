// The numbers of the server's messages, and the filling of a message's text with its inserts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace xserver {

enum class Message : int {
  Literal = -1,  // the first insert is the text
#define MESSAGE(name, number, text) name = number,
#include "xserver/core/report/messages.inc"
#undef MESSAGE
};

// A number or a text. The text is only borrowed.
class Insert {
 public:
  template <class Number>
  requires std::is_integral_v<Number> || std::is_enum_v<Number> Insert(Number number)
      : value_(static_cast<int64_t>(number)) {}
  Insert(const char* text) : value_(std::string_view(text ? text : "")) {}
  Insert(std::string_view text) : value_(text) {}
  Insert(const std::string& text) : value_(std::string_view(text)) {}

  const int64_t* Number() const { return std::get_if<int64_t>(&value_); }
  const std::string_view* Text() const { return std::get_if<std::string_view>(&value_); }

 private:
  std::variant<int64_t, std::string_view> value_;
};

using Inserts = std::span<const Insert>;

// Fills the conversions d, i, u, x, X, o, c and s of a printf format. Since a translated text may
// not match its inserts, each insert is printed by its own kind, and a missing one as nothing.
std::string FillInserts(std::string_view format, Inserts inserts);

}  // namespace xserver
