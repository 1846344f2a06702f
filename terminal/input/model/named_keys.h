// Keys that are known by their scan code, each with a name and a key code of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal/input/model/key_code.h"

namespace terminal {

struct ScanCode {
  std::uint16_t code = 0;
  bool extended = false;
  bool operator==(const ScanCode&) const = default;
};

struct NamedKeyDefinition {
  std::string name;
  ScanCode scan;
  KeyCode code = 0;
};

// A name that exists keeps its key code. Nothing when the key codes have run out: they are given
// once each for the program's life, from 1792 up.
std::optional<KeyCode> DefineKeyName(std::string_view name, ScanCode scan);
// The same under the name that documents give a scan code.
std::optional<KeyCode> DefineScanCodeKey(ScanCode scan);

std::optional<KeyCode> FindKeyNameByCode(ScanCode scan);
std::optional<KeyCode> FindKeyNameId(std::string_view name);
// Null for any other key code.
const NamedKeyDefinition* FindNamedKey(KeyCode code);
void FreeKeyNames();

}  // namespace terminal
