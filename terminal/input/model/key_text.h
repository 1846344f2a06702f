// Keys as scripts write them, such as "Ctrl+Shift+F5". Each parser moves its text past what it has read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/input/model/key_code.h"
#include "terminal/input/model/named_keys.h"

namespace terminal {

struct KeyName {
  std::string name;
  KeyCode code;
};
// The first name of a key is the one shown.
const std::vector<KeyName>& KeyNames();

// Skips blanks, tabs and plus signs, and gives the word that the text then starts with.
std::string_view NextToken(std::string_view& text);

enum class KeySpecError { None = 0, KeyMissing = 1, NothingRecognised = 2 };

struct KeySpec {
  Key key;
  KeySpecError error = KeySpecError::None;
  explicit operator bool() const { return error == KeySpecError::None; }
};
KeySpec ParseKeySpec(std::string_view& text);
// "[EXTENDED] number"
std::optional<ScanCode> ParseScanCodeSpec(std::string_view& text);

// A key without a name, in brackets: "[ EXTENDED VIRTKEY 1800 SCANCODE 93 ]", or with the bare number in the
// form that lists keys by their labels. EXTENDED and SCANCODE are there for a named key only.
enum class KeyCodeForm { VirtualKey, ScanCode };
std::string UnnamedKeyText(KeyCode code, KeyCodeForm form);
// The name of a key without its modifiers; a description in brackets when it has none.
std::string KeyCodeName(KeyCode code);
std::string KeyNameVirtKey(Key key);

}  // namespace terminal
