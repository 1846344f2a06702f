// A keyboard map ready for use: the symbols and modifiers that the keyboard device starts with, and
// the tables of the keyboard layer's own features.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "xserver/desktop/keymap/key_map_file.h"
#include "xserver/desktop/keymap/key_numbers.h"

namespace xserver {

// Selects among a map's scan-code tables and layers; the values are stored in the settings.
enum class KeyboardKind { Standard = 0, Alternate = 1, Terminal = 2 };

struct DeadKey {
  struct Pair {
    KeyNumber key;
    KeyNumber result;
  };
  KeyNumber key;
  uint8_t state;
  std::vector<Pair> pairs;
};

struct KeyMacro {
  struct Stroke {
    KeyNumber key;
    uint8_t modifiers;
  };
  KeyNumber key;
  uint8_t state;
  std::vector<Stroke> strokes;
};

struct ModifierCombination {
  uint16_t modifiers;
  KeyNumber key;
  KeyNumber result;
};

struct ScanCodeEntry {
  uint16_t code;
  KeyNumber key;
};

struct KeyOverride {
  KeyNumber key;
  std::vector<KeySym> symbols;
};

struct LayerKey {
  KeyNumber key;
  std::vector<KeySym> symbols;
  std::vector<KeySym> saved;  // what the key shows while the layer is not active
};
using KeyLayer = std::vector<LayerKey>;
constexpr int kKeyLayerCount = 5;

struct KeyboardTables {
  int KeyCode(KeyNumber key) const { return key + keyCodeOffset; }

  int keyCodeOffset = 0;
  KeyboardKind kind = KeyboardKind::Standard;
  bool oldFormat = false;
  std::vector<ScanCodeEntry> scanCodes;
  std::vector<KeyNumber> modeSwitchKeys;  // indexed by key number
  std::vector<DeadKey> deadKeys;
  std::vector<KeyMacro> macros;
  std::vector<ModifierCombination> combinations;
  std::vector<KeyOverride> kindOverrides;
  // Layers 1 to 5, null when absent. Layers 2 and 3 may be one table.
  std::array<std::shared_ptr<KeyLayer>, kKeyLayerCount> layers;
};

struct KeyMap {
  KeySymsRec keySyms;
  ModifierMap modifierMap{};
  KeyBits autoRepeats;  // by key number
  KeyBits lockKeys;     // by key number
  KeyboardTables tables;
};

struct KeyMapOptions {
  KeyboardKind kind = KeyboardKind::Standard;
  bool windows95 = false;
  bool backspaceGivesDelete = false;
};

// None when the file lacks its key or modifier table or a table is damaged.
std::optional<KeyMap> LoadKeyboardTables(const KeyMapFile& file, const KeyMapOptions& options);

// Puts BackSpace and Delete on the BackSpace key in the order asked for.
void OrderBackspaceAndDelete(KeySymsRec& keySyms, bool backspaceGivesDelete);

}  // namespace xserver
