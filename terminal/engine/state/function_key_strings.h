// The strings of the Wyse function keys, which the host may program: F1 to F16, then the same with Shift.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace terminal {

enum class KeyDirection : uint8_t { Normal = 0, Remote = 1, Local = 2 };

struct FunctionKeyString {
  bool isDefault = true;
  KeyDirection mode = KeyDirection::Normal;
  std::string text;
};

class FunctionKeyStrings {
 public:
  static constexpr int kKeysPerBank = 16;
  static constexpr int kCount = 2 * kKeysPerBank;
  static constexpr size_t kMaximumLength = 255;

  FunctionKeyStrings() { InitFunctionKeyStrings(); }

  void InitFunctionKeyStrings();
  void ResetFunctionKeyString(int index);
  void SetFunctionKeyString(int index, std::string_view text, KeyDirection mode);
  // An empty default for an index out of range.
  FunctionKeyString GetFunctionKeyString(int index) const;

 private:
  std::array<FunctionKeyString, kCount> keys_;
};

}  // namespace terminal
