// The bytes that the keys of the emulated keyboards send.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal/common/command_id.h"
#include "terminal/input/model/command_table.h"

namespace terminal {

struct KeyBytes {
  enum class Way {
    KeyString,  // to the host while online and not in block mode, else to the display
    WyseEdit,   // the same, but to the display in local edit mode too
    Line,       // with LF after CR in new line mode
    Typed,      // as typed characters
  };

  // C1 controls are in their 8-bit form. Empty for a key that the terminal type lacks.
  std::string bytes;
  Way way = Way::KeyString;
  bool operator==(const KeyBytes&) const = default;
};

std::string_view KeyStringText(KeyStringIndex index);

// By the kind of the command, and the current settings. Nothing for a command that is no such key.
std::optional<KeyBytes> BytesOfKey(CommandId id);

}  // namespace terminal
