#include "xserver/desktop/keymap/key_layers.h"

#include <algorithm>

namespace xserver {
namespace {

constexpr int kWidestGapInRun = 5;

std::span<LayerKey> LayerKeys(const KeyboardTables& tables, int layer) {
  if (layer < 1 || layer > kKeyLayerCount || !tables.layers[layer - 1]) return {};
  return *tables.layers[layer - 1];
}

void Show(const std::vector<KeySym>& symbols, std::span<KeySym> row) {
  std::copy_n(symbols.begin(), std::min(symbols.size(), row.size()), row.begin());
}

void Keep(std::span<const KeySym> row, std::vector<KeySym>& symbols) { symbols.assign(row.begin(), row.end()); }

}  // namespace

void SwitchKeyLayer(KeySymsRec& keySyms, KeyboardTables& tables, int previous, int active, KeyBits& layered) {
  const auto row = [&](KeyNumber key) { return keySyms.Row(tables.KeyCode(key)); };

  if (previous == kKeyMapJustLoaded) {
    if (tables.kind != KeyboardKind::Standard) {
      for (const KeyOverride& entry : tables.kindOverrides) Show(entry.symbols, row(entry.key));
    }
    for (int layer = 1; layer <= kKeyLayerCount; ++layer) {
      for (LayerKey& entry : LayerKeys(tables, layer)) Keep(row(entry.key), entry.saved);
    }
    layered = {};
  }
  for (LayerKey& entry : LayerKeys(tables, previous)) {
    Keep(row(entry.key), entry.symbols);
    Show(entry.saved, row(entry.key));
    layered.Set(entry.key, false);
  }
  for (LayerKey& entry : LayerKeys(tables, active)) {
    Keep(row(entry.key), entry.saved);
    Show(entry.symbols, row(entry.key));
    layered.Set(entry.key);
  }
}

void WidenKeyboardTables(KeyboardTables& tables, size_t width) {
  for (KeyOverride& entry : tables.kindOverrides) entry.symbols.resize(width);
  for (int layer = 1; layer <= kKeyLayerCount; ++layer) {
    for (LayerKey& entry : LayerKeys(tables, layer)) {
      entry.symbols.resize(width);
      entry.saved.resize(width);
    }
  }
}

std::vector<KeyRun> KeyLayerRuns(const KeyboardTables& tables, int layer) {
  std::vector<KeyRun> runs;
  for (const LayerKey& entry : LayerKeys(tables, layer)) {
    if (runs.empty() || entry.key > runs.back().high + kWidestGapInRun ||
        entry.key < runs.back().low - kWidestGapInRun) {
      runs.push_back({entry.key, entry.key});
    }
    runs.back() = {std::min(runs.back().low, entry.key), std::max(runs.back().high, entry.key)};
  }
  return runs;
}

}  // namespace xserver
