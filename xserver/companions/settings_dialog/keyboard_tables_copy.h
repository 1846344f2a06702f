// What the keyboard page of the settings dialog is given of the server's keyboard tables (message 1152): a row of
// words of the natural size, in which each table is the address of the table in the form of its record in the
// keyboard map file (the symbol tables runs of 32-bit words, the others bytes). Shared with the settings dialog, which
// runs in the server's process; the tables stay as they are until the keyboard page is left.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xserver {

// The slots of the row. A slot of a table that the server does not hand out holds 0.
enum KeyboardTableSlot : size_t {
  kKeyboardShapeSlot = 0,  // a KeyboardShape
  kModifierCombinationsSlot = 1,
  kModeSwitchSlot = 2,
  kFirstKeyFlagSlot = 3,  // kKeyFlagCount words, one a key number: the key's flags themselves
  kMacroIndexSlot = 259,
  kMacroSequencesSlot = 260,
  kKindOverridesSlot = 261,  // key number and `width` symbols each
  kDeadKeysSlot = 262,
  kScanCodesSlot = 263,   // ended by an entry of code 0
  kFirstLayerSlot = 264,  // layers 1 to 5: key number, `width` symbols of the layer, `width` saved symbols each
  kKeyboardTableSlots = 269,
};

inline constexpr int kKeyFlagCount = 256;

// Flags of a key.
inline constexpr uint32_t kKeyChangedByClient = 0x200;
inline constexpr uint32_t kKeyShowsLayer = 0x400;

// A key number's key code is the number plus `keyCodeOffset`. Each table ends with a key number of 0.
struct KeyboardShape {
  int32_t minKeyCode;
  int32_t maxKeyCode;
  int32_t width;  // symbols a key
  int32_t keyCodeOffset;
};

using KeyboardTableRow = intptr_t[kKeyboardTableSlots];

}  // namespace xserver
