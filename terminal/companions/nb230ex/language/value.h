// The values of the BASIC engine's language: empty, numbers, strings, truth values, objects of the host and arrays.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace nb {

// An object of the host, which only the host can look into.
struct ObjectRef {
  void* handle = nullptr;
  bool operator==(const ObjectRef&) const = default;
};

struct Array;

struct Empty {
  bool operator==(const Empty&) const = default;
};

using ArrayRef = std::shared_ptr<Array>;
using Value = std::variant<Empty, int64_t, double, std::string, bool, ObjectRef, ArrayRef>;

struct Array {
  int lower = 0;
  std::vector<Value> items;
};

// Conversions as the language makes them; a failure is reported through the bool.
std::string ToText(const Value& value);
std::optional<double> ToNumber(const Value& value);
std::optional<int64_t> ToInteger(const Value& value);
bool ToTruth(const Value& value);
bool IsNumeric(const Value& value);

}  // namespace nb
