#include "terminal/companions/nb230ex/language/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace nb {

std::string ToText(const Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* integer = std::get_if<int64_t>(&value)) return std::to_string(*integer);
  if (const auto* number = std::get_if<double>(&value)) {
    if (std::floor(*number) == *number && std::fabs(*number) < 1e15)
      return std::to_string(static_cast<int64_t>(*number));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.15g", *number);
    return buffer;
  }
  if (const auto* truth = std::get_if<bool>(&value)) return *truth ? "True" : "False";
  return {};
}

std::optional<double> ToNumber(const Value& value) {
  if (const auto* integer = std::get_if<int64_t>(&value)) return static_cast<double>(*integer);
  if (const auto* number = std::get_if<double>(&value)) return *number;
  if (const auto* truth = std::get_if<bool>(&value)) return *truth ? -1.0 : 0.0;
  if (std::holds_alternative<Empty>(value)) return 0.0;
  if (const auto* text = std::get_if<std::string>(&value)) {
    if (text->empty()) return 0.0;
    char* end = nullptr;
    const double number = std::strtod(text->c_str(), &end);
    while (end && *end == ' ') ++end;
    if (end && *end == '\0') return number;
  }
  return std::nullopt;
}

std::optional<int64_t> ToInteger(const Value& value) {
  if (const auto* integer = std::get_if<int64_t>(&value)) return *integer;
  const auto number = ToNumber(value);
  if (!number || !std::isfinite(*number) || std::fabs(*number) > 9.2e18) return std::nullopt;
  return static_cast<int64_t>(std::llround(*number));
}

bool ToTruth(const Value& value) {
  if (const auto* truth = std::get_if<bool>(&value)) return *truth;
  const auto number = ToNumber(value);
  return number && *number != 0;
}

bool IsNumeric(const Value& value) {
  return std::holds_alternative<int64_t>(value) || std::holds_alternative<double>(value) ||
         std::holds_alternative<bool>(value);
}

}  // namespace nb
