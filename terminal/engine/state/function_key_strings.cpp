/*
 * Keeps a fixed table of key strings, each either a generated default or a programmed text; writes
 * to an index outside the table are ignored.
 */
#include "terminal/engine/state/function_key_strings.h"

namespace terminal {
namespace {
bool IsKey(int index) { return index >= 0 && index < FunctionKeyStrings::kCount; }
}  // namespace

void FunctionKeyStrings::InitFunctionKeyStrings() {
  for (int index = 0; index < kCount; ++index) ResetFunctionKeyString(index);
}

void FunctionKeyStrings::ResetFunctionKeyString(int index) {
  if (!IsKey(index)) return;
  // Codes count up from a different base in each bank: index 2 gives 'B', index 18 gives 'b'.
  const char code = static_cast<char>((index < kKeysPerBank ? '@' : '`') + index % kKeysPerBank);
  keys_[index] = {true, KeyDirection::Remote, {'\x01', code, '\r'}};
}

void FunctionKeyStrings::SetFunctionKeyString(int index, std::string_view text, KeyDirection mode) {
  // Text beyond kMaximumLength is cut off, not refused.
  if (IsKey(index)) keys_[index] = {false, mode, std::string{text.substr(0, kMaximumLength)}};
}

FunctionKeyString FunctionKeyStrings::GetFunctionKeyString(int index) const {
  return IsKey(index) ? keys_[index] : FunctionKeyString{};
}

}  // namespace terminal
