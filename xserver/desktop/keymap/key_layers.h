// Key layers: alternative symbols for some keys, of which at most one set is shown at a time.
#pragma once

#include "xserver/desktop/keymap/key_map.h"

namespace xserver {

constexpr int kNoKeyLayer = 0;
constexpr int kKeyMapJustLoaded = -1;  // as the previous layer

// Takes layer `previous` out of the symbols and puts layer `active` in. `layered` marks, by key
// number, the keys that show the active layer.
void SwitchKeyLayer(KeySymsRec& keySyms, KeyboardTables& tables, int previous, int active, KeyBits& layered);

// Follows the key symbols when a client makes their rows wider.
void WidenKeyboardTables(KeyboardTables& tables, size_t width);

struct KeyRun {
  KeyNumber low;
  KeyNumber high;

  bool operator==(const KeyRun&) const = default;
};

// The keys of a layer, gathered into ranges that are each worth one MappingNotify.
std::vector<KeyRun> KeyLayerRuns(const KeyboardTables& tables, int layer);

}  // namespace xserver
