#include "xserver/frontend/settings/keyboard_page.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/window.h"
#include "xserver/companions/settings_dialog/keyboard_tables_copy.h"
#include "xserver/companions/settings_dialog/settings_dialog_messages.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/core/connection/connection_block.h"
#include "xserver/core/input/device.h"
#include "xserver/core/input/mappings.h"
#include "xserver/core/report/report.h"
#include "xserver/core/server/generation.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/input/keyboard.h"
#include "xserver/desktop/input/lock_keys.h"
#include "xserver/desktop/keymap/key_layers.h"
#include "xserver/desktop/keymap/key_numbers.h"
#include "xserver/frontend/settings/settings_relay.h"

namespace xserver {
namespace {

constexpr char kSavedMapFile[] = "keymap.tmp";  // the map as it was when the page opened; the dialog writes it
constexpr int kDecwindowsLayer = 1;
constexpr size_t kLongestMapName = 261;
constexpr int kUnnotifiedLayer = 3;  // it shares its keys with layer 2
constexpr size_t kEntryBytes = 4;    // of the combinations, the scan codes and the macro index

// The server keeps its keyboard tables in containers; the dialog reads and writes them in the forms of the map file's
// records: the symbol tables as runs of 32-bit words, the others as bytes.
struct TableCopies {
  bool made = false;
  KeyboardShape shape{};
  std::vector<uint8_t> combinations;
  std::vector<uint8_t> modeSwitchKeys;
  std::vector<uint8_t> macroIndex;
  std::vector<uint8_t> macroSequences;
  std::vector<int32_t> kindOverrides;
  std::vector<uint8_t> deadKeys;
  std::vector<uint8_t> scanCodes;
  std::array<std::vector<int32_t>, kKeyLayerCount> layers;
};

// The macro tables that the dialog put in place last; the server's own, as it was given them, for the other.
struct MacroTables {
  const uint8_t* index = nullptr;
  const uint8_t* sequences = nullptr;
};

struct KeyboardPage {
  int32_t rightAltAtSelection = 0;
  int32_t leftAltAtSelection = 0;
  int32_t layerAtSelection = 0;
  HWND toolWindow = nullptr;
  TableCopies copies;  // what the dialog was given last
  MacroTables macrosSet;
};

KeyboardPage page;

KeySymsRec* KeySymbols() {
  DeviceIntRec* keyboard = inputInfo.keyboard;
  return keyboard && keyboard->key ? &keyboard->key->curKeySyms : nullptr;
}

// Each row of `width` symbols, padded with NoSymbol.
void AppendSymbols(std::vector<int32_t>& table, const std::vector<KeySym>& symbols, size_t width) {
  for (size_t column = 0; column < width; ++column)
    table.push_back(static_cast<int32_t>(column < symbols.size() ? symbols[column] : kNoSymbol));
}

void AppendU16(std::vector<uint8_t>& bytes, uint16_t value) {
  uint8_t both[sizeof value];
  std::memcpy(both, &value, sizeof value);
  bytes.insert(bytes.end(), std::begin(both), std::end(both));
}

void CopyByteTables(const KeyboardTables& tables, TableCopies& copies) {
  for (const ModifierCombination& combination : tables.combinations) {
    AppendU16(copies.combinations, combination.modifiers);
    copies.combinations.insert(copies.combinations.end(), {combination.key, combination.result});
  }
  AppendU16(copies.combinations, 0);
  copies.combinations.insert(copies.combinations.end(), {0, 0});
  copies.modeSwitchKeys = tables.modeSwitchKeys;
  for (const KeyMacro& macro : tables.macros) {
    copies.macroIndex.insert(copies.macroIndex.end(), {macro.key, macro.state});
    AppendU16(copies.macroIndex, static_cast<uint16_t>(copies.macroSequences.size()));
    for (const KeyMacro::Stroke& stroke : macro.strokes)
      copies.macroSequences.insert(copies.macroSequences.end(), {stroke.key, stroke.modifiers});
    copies.macroSequences.insert(copies.macroSequences.end(), {0, 0});
  }
  copies.macroIndex.insert(copies.macroIndex.end(), kEntryBytes, 0);  // a key number of 0 ends the index
  for (const DeadKey& dead : tables.deadKeys) {
    copies.deadKeys.insert(copies.deadKeys.end(), {dead.key, dead.state, static_cast<uint8_t>(dead.pairs.size())});
    for (const DeadKey::Pair& pair : dead.pairs) copies.deadKeys.insert(copies.deadKeys.end(), {pair.key, pair.result});
  }
  copies.deadKeys.push_back(0);
  for (const ScanCodeEntry& entry : tables.scanCodes) {
    AppendU16(copies.scanCodes, entry.code);
    AppendU16(copies.scanCodes, entry.key);
  }
  AppendU16(copies.scanCodes, 0);  // no code is 0: it ends the table
  AppendU16(copies.scanCodes, 0);
}

void CopyTables(const KeySymsRec& symbols, TableCopies& copies) {
  const KeyboardTables& tables = keyboardState.tables;
  copies = {
      .made = true,
      .shape = {symbols.minKeyCode, symbols.maxKeyCode, static_cast<int32_t>(symbols.mapWidth), tables.keyCodeOffset}};
  CopyByteTables(tables, copies);
  for (const KeyOverride& entry : tables.kindOverrides) {
    copies.kindOverrides.push_back(entry.key);
    AppendSymbols(copies.kindOverrides, entry.symbols, symbols.mapWidth);
  }
  copies.kindOverrides.push_back(0);
  for (int layer = 0; layer < kKeyLayerCount; ++layer) {
    if (!tables.layers[layer]) continue;
    std::vector<int32_t>& copy = copies.layers[layer];
    for (const LayerKey& entry : *tables.layers[layer]) {
      copy.push_back(entry.key);
      AppendSymbols(copy, entry.symbols, symbols.mapWidth);
      AppendSymbols(copy, entry.saved, symbols.mapWidth);
    }
    copy.push_back(0);
  }
}

// The flags of a key number: whether it shows the active layer, and whether a client changed it.
uint32_t KeyFlags(int key) {
  const int keyCode = key + keyboardState.tables.keyCodeOffset;
  uint32_t flags = keyboardState.layeredKeys.Test(static_cast<uint8_t>(key)) ? kKeyShowsLayer : 0;
  if (keyCode < kKeyCodeCount && keyboardState.remappedKeys.Test(static_cast<uint8_t>(keyCode)))
    flags |= kKeyChangedByClient;
  return flags;
}

void NotifyWholeKeyboard() {
  if (const KeySymsRec* symbols = KeySymbols())
    SendMappingNotify(MappingKind::Keyboard, symbols->minKeyCode, symbols->KeyCount());
}

void NotifyLayers() {
  const KeyboardTables& tables = keyboardState.tables;
  for (int layer = 1; layer <= kKeyLayerCount; ++layer) {
    if (layer == kUnnotifiedLayer) continue;
    for (const KeyRun& run : KeyLayerRuns(tables, layer))
      SendMappingNotify(MappingKind::Keyboard, tables.KeyCode(run.low), run.high - run.low + 1);
  }
}

void MakeLayerActive(int layer) {
  const int previous = std::exchange(ActiveSetting(Setting::KeyboardLayer), layer);
  SwitchKeyLayer(previous);
}

void ReloadWith(std::optional<std::string> overrideName) {
  keyboardState.overrideName = std::move(overrideName);
  ReloadKeyboardMap();
}

void TakeTypedMapName(HWND pageWindow) {
  std::string name{
      base::TrimLeft(win::WindowText(GetDlgItem(pageWindow, kKeyboardMapName)).substr(0, kLongestMapName), " \t")};
  if (name.empty()) name = ztctrl::GetString(StringSetting::KeyMapFile);
  ReloadWith(name);
}

void CancelPage() {
  const int active = ActiveSetting(Setting::KeyboardLayer);
  if (active != page.layerAtSelection) {
    ActiveSetting(Setting::KeyboardLayer) = page.layerAtSelection;
    SwitchKeyLayer(active);
    NotifyLayers();
  }
  // Without the dialog's copy of the map it opened with, the stored map is the one to go back to.
  std::optional<std::string> overrideName;
  const std::string savedMap = ActiveSetting(StringSetting::UserDirectory) + kSavedMapFile;
  if (keyboardState.variant == KeyboardVariant::None && win::FileExists(savedMap)) {
    overrideName = savedMap;
  } else {
    ActiveSetting(StringSetting::KeyMapFile) = ztctrl::GetString(StringSetting::KeyMapFile);
  }
  ActiveSetting(Setting::SyncNumLock) = ztctrl::GetNumeric(Setting::SyncNumLock);
  ActiveSetting(Setting::KeyboardKind) = ztctrl::GetNumeric(Setting::KeyboardKind);
  ActiveSetting(Setting::RightAltToWindows) = page.rightAltAtSelection;
  ActiveSetting(Setting::LeftAltToWindows) = page.leftAltAtSelection;
  ReloadWith(std::move(overrideName));
  keyboardState.overrideName.reset();
}

// In the row of the BackSpace key; the third and fourth symbols follow when they held the same pair.
void ExchangeBackSpaceAndDelete(bool backspaceGivesDelete) {
  KeySymsRec* symbols = KeySymbols();
  if (!symbols) return;
  const std::span<KeySym> row = symbols->Row(keyboardState.tables.KeyCode(key::kBackspace));
  const KeySym from[2] = {backspaceGivesDelete ? keysym::kBackSpace : keysym::kDelete,
                          backspaceGivesDelete ? keysym::kDelete : keysym::kBackSpace};
  const auto exchange = [&](size_t column) {
    if (row.size() < column + 2 || row[column] != from[0] || row[column + 1] != from[1]) return false;
    std::swap(row[column], row[column + 1]);
    return true;
  };
  if (exchange(0)) exchange(2);
  SendMappingNotify(MappingKind::Keyboard, keyboardState.tables.KeyCode(key::kBackspace), 1);
}

void ApplyKeyLayer() {
  // The dialog has made the layer active through its command; here it is only taken.
  const int layer = ztctrl::GetNumeric(Setting::KeyboardLayer);
  ActiveSetting(Setting::KeyboardLayer) = layer;
  if (keyboardState.clientRemapped) return SettingsChanges().NoteResetNeeded(Message::ChangeKeyLayer);
  if (layer == kDecwindowsLayer || page.layerAtSelection == kDecwindowsLayer) {
    ActiveSetting(StringSetting::VendorName) = ztctrl::GetString(StringSetting::VendorName);
    if (!inputInfo.keyboard) return;
    if (!CreateConnectionBlock()) ReportServerFatalError(Message::ConnectionBlockFailed);
  }
  NotifyLayers();
}

void ApplyKeyMapName() {
  const std::string name = ztctrl::GetString(StringSetting::KeyMapFile);
  ActiveSetting(StringSetting::KeyMapFile) = name;
  if (keyboardState.variant == KeyboardVariant::First) StoreSetting(StringSetting::FirstLanguageKeyMap, name);
  if (keyboardState.variant == KeyboardVariant::Second) StoreSetting(StringSetting::SecondLanguageKeyMap, name);
  if (keyboardState.clientRemapped) return SettingsChanges().NoteResetNeeded(Message::ChangeKeyMapFile);
  NotifyWholeKeyboard();
}

}  // namespace

void SelectKeyboardPage(HWND) {
  page.rightAltAtSelection = ActiveSetting(Setting::RightAltToWindows);
  page.leftAltAtSelection = ActiveSetting(Setting::LeftAltToWindows);
  page.layerAtSelection = ActiveSetting(Setting::KeyboardLayer);
}

void CloseKeyboardPage(int) {
  DeleteFileA((ActiveSetting(StringSetting::UserDirectory) + kSavedMapFile).c_str());
  keyboardState.overrideName.reset();
  page.copies = {};
  page.macrosSet = {};
}

template <class T>
intptr_t AddressOf(const std::vector<T>& table) {
  return table.empty() ? 0 : reinterpret_cast<intptr_t>(table.data());
}

// The key symbols' shape, the key flags and the tables in the forms of the map file; the tables stay where they are
// until the page is left or the dialog asks again. The dialog is given the shape in the place of the keyboard device,
// whose record it could not read: it holds library types, which do not cross into the dialog's library.
LRESULT CopyKeyboardTables(LPARAM row) {
  auto* slots = reinterpret_cast<intptr_t*>(row);
  const KeySymsRec* symbols = KeySymbols();
  if (!slots) return 1;
  std::fill_n(slots, kKeyboardTableSlots, 0);
  if (!symbols) return 1;
  CopyTables(*symbols, page.copies);
  const TableCopies& copies = page.copies;
  slots[kKeyboardShapeSlot] = reinterpret_cast<intptr_t>(&copies.shape);
  slots[kModifierCombinationsSlot] = AddressOf(copies.combinations);
  slots[kModeSwitchSlot] = AddressOf(copies.modeSwitchKeys);
  for (int key = 0; key < kKeyFlagCount; ++key) slots[kFirstKeyFlagSlot + key] = KeyFlags(key);
  slots[kMacroIndexSlot] = AddressOf(copies.macroIndex);
  slots[kMacroSequencesSlot] = AddressOf(copies.macroSequences);
  slots[kKindOverridesSlot] = AddressOf(copies.kindOverrides);
  slots[kDeadKeysSlot] = AddressOf(copies.deadKeys);
  slots[kScanCodesSlot] = AddressOf(copies.scanCodes);
  for (int layer = 0; layer < kKeyLayerCount; ++layer) slots[kFirstLayerSlot + layer] = AddressOf(copies.layers[layer]);
  return 1;
}

LRESULT KeyboardPageCommand(int id, LPARAM data) {
  const auto pageWindow = reinterpret_cast<HWND>(data);
  switch (id) {
    case kKeyboardCancel:
      CancelPage();
      break;
    case kKeyboardRightAltCheck:
    case kKeyboardLeftAltCheck: {
      const Setting setting = id == kKeyboardRightAltCheck ? Setting::RightAltToWindows : Setting::LeftAltToWindows;
      ActiveSetting(setting) = IsDlgButtonChecked(pageWindow, id) == BST_CHECKED;
      break;
    }
    case kKeyboardMapName:
    case kKeyboardTryMap:
      TakeTypedMapName(pageWindow);
      break;
    case kKeyboardToolWindow:
      page.toolWindow = pageWindow;
      break;
    case kKeyboardKindStandard:
    case kKeyboardKindFirst:
      ActiveSetting(Setting::KeyboardKind) = id - kKeyboardKindStandard;
      ReloadKeyboardMap();
      break;
    case kKeyboardModifierNotify:
      SendMappingNotify(MappingKind::Modifier, static_cast<int>(data), 1);
      break;
    case kKeyboardTrialLoad: {
      const auto* name = reinterpret_cast<const char*>(data);
      if (!name) break;
      std::optional<std::string> earlier = keyboardState.overrideName;
      ReloadWith(std::string(name));
      keyboardState.overrideName = std::move(earlier);
      break;
    }
    case kKeyboardKeyNotify:
      SendMappingNotify(MappingKind::Keyboard, static_cast<int>(data), 1);
      break;
    default:
      if (id >= kKeyboardLayerNone && id <= kKeyboardLayerLast) MakeLayerActive(id - kKeyboardLayerNone);
      break;
  }
  return 1;
}

// The Alt keys count as plain only while the map gives them nothing but Alt. The items of layers 1 to 5 ask for the
// layer's table, in the words of the table row (null for a layer without one).
LRESULT KeyboardPageQuery(int item, LPARAM out) {
  if (item == kKeyboardRightAltCheck) return IsPlainAltKey(key::kRightAlt) ? 1 : 0;
  if (item == kKeyboardLeftAltCheck) return IsPlainAltKey(key::kLeftAlt) ? 1 : 0;
  if (item > kKeyboardLayerNone && item <= kKeyboardLayerLast) {
    auto* table = reinterpret_cast<const int32_t**>(out);
    const KeySymsRec* symbols = KeySymbols();
    if (!table) return 1;
    *table = nullptr;
    if (!symbols) return 1;
    // The tables that the dialog was given stay where they are while it holds them.
    if (!page.copies.made) CopyTables(*symbols, page.copies);
    const std::vector<int32_t>& layer = page.copies.layers[item - kKeyboardLayerNone - 1];
    if (!layer.empty()) *table = layer.data();
    return 1;
  }
  return 0;
}

namespace {

// The tables that the dialog may put in the server's place.
constexpr int kSetKindOverrides = 6022;
constexpr int kSetDeadKeys = 22006;
constexpr int kSetModifierCombinations = 22088;
constexpr int kSetScanCodes = 22055;
constexpr int kSetMacroSequences = 22070;
constexpr int kSetMacroIndex = 22071;
constexpr size_t kMostStrokes = 256;

uint16_t U16At(const uint8_t* byte) {
  uint16_t value = 0;
  std::memcpy(&value, byte, sizeof value);
  return value;
}
constexpr size_t kMostEntries = kKeyCodeCount;  // one for each key number at most

std::vector<KeySym> TakeSymbols(const int32_t*& word, size_t width) {
  std::vector<KeySym> symbols(width);
  for (KeySym& symbol : symbols) symbol = static_cast<KeySym>(*word++);
  return symbols;
}

// Entries of a key number (0 ends the table) and `width` symbols, twice for a layer.
std::vector<LayerKey> TakeSymbolTable(const int32_t* word, size_t width, bool withSaved) {
  std::vector<LayerKey> entries;
  for (size_t count = 0; count < kMostEntries && *word != 0; ++count) {
    const auto key = static_cast<uint32_t>(*word++);
    LayerKey entry{static_cast<KeyNumber>(key), TakeSymbols(word, width), {}};
    if (withSaved) entry.saved = TakeSymbols(word, width);
    if (key < kKeyCodeCount) entries.push_back(std::move(entry));
  }
  return entries;
}

// Entries of a dead key, its modifier state and its pairs; a 0 byte where an entry would begin ends the table.
std::vector<DeadKey> TakeDeadKeys(const uint8_t* byte) {
  std::vector<DeadKey> keys;
  for (size_t count = 0; count < kMostEntries && *byte != 0; ++count) {
    DeadKey dead{byte[0], byte[1], std::vector<DeadKey::Pair>(byte[2])};
    byte += 3;
    for (DeadKey::Pair& pair : dead.pairs) {
      pair = {byte[0], byte[1]};
      byte += 2;
    }
    keys.push_back(std::move(dead));
  }
  return keys;
}

// 4-byte entries of 16-bit modifier bits, a key number and its result; modifier bits 0 end the table.
std::vector<ModifierCombination> TakeCombinations(const uint8_t* byte) {
  std::vector<ModifierCombination> combinations;
  for (size_t count = 0; count < kMostEntries; ++count, byte += kEntryBytes) {
    const uint16_t modifiers = U16At(byte);
    if (modifiers == 0) break;
    combinations.push_back({modifiers, byte[2], byte[3]});
  }
  return combinations;
}

// 4-byte entries of a code and a key number; code 0 ends the table.
std::vector<ScanCodeEntry> TakeScanCodes(const uint8_t* byte) {
  std::vector<ScanCodeEntry> entries;
  for (size_t count = 0; count < 2 * kMostEntries; ++count, byte += kEntryBytes) {
    const uint16_t code = U16At(byte);
    if (code == 0) break;
    const uint16_t key = U16At(byte + 2);
    if (key < kKeyCodeCount) entries.push_back({code, static_cast<KeyNumber>(key)});
  }
  return entries;
}

// The index's 4-byte entries (key number, modifier state, offset of the sequence) up to a key number of 0; each
// sequence of pairs (key number, modifiers) ends with a key number of 0. The first macro of a key and state counts.
std::vector<KeyMacro> TakeMacros(const uint8_t* index, const uint8_t* sequences) {
  std::vector<KeyMacro> macros;
  if (!index || !sequences) return macros;
  for (size_t count = 0; count < kMostEntries && index[0] != 0; ++count, index += kEntryBytes) {
    KeyMacro macro{index[0], index[1], {}};
    const auto offset = static_cast<int16_t>(U16At(index + 2));
    if (offset < 0) continue;
    for (const uint8_t* pair = sequences + offset; pair[0] != 0 && macro.strokes.size() < kMostStrokes; pair += 2)
      macro.strokes.push_back({pair[0], pair[1]});
    const auto same = [&](const KeyMacro& other) { return other.key == macro.key && other.state == macro.state; };
    if (std::ranges::none_of(macros, same)) macros.push_back(std::move(macro));
  }
  return macros;
}

}  // namespace

LRESULT KeyboardPageSet(int item, LPARAM data) {
  const auto* slot = reinterpret_cast<const void* const*>(data);
  const KeySymsRec* symbols = KeySymbols();
  const bool layer = item > kKeyboardLayerNone && item <= kKeyboardLayerLast;
  constexpr int kTables[] = {kSetKindOverrides, kSetDeadKeys,       kSetModifierCombinations,
                             kSetScanCodes,     kSetMacroSequences, kSetMacroIndex};
  if (!layer && std::ranges::find(kTables, item) == std::end(kTables)) return 0;
  if (!slot || !*slot || !symbols) return 1;
  KeyboardTables& tables = keyboardState.tables;
  const size_t width = symbols->mapWidth;
  if (layer) {
    tables.layers[item - kKeyboardLayerNone - 1] =
        std::make_shared<KeyLayer>(TakeSymbolTable(static_cast<const int32_t*>(*slot), width, true));
  } else if (item == kSetKindOverrides) {
    tables.kindOverrides.clear();
    for (LayerKey& entry : TakeSymbolTable(static_cast<const int32_t*>(*slot), width, false))
      tables.kindOverrides.push_back({entry.key, std::move(entry.symbols)});
  } else if (item == kSetDeadKeys) {
    tables.deadKeys = TakeDeadKeys(static_cast<const uint8_t*>(*slot));
  } else if (item == kSetModifierCombinations) {
    tables.combinations = TakeCombinations(static_cast<const uint8_t*>(*slot));
  } else if (item == kSetScanCodes) {
    tables.scanCodes = TakeScanCodes(static_cast<const uint8_t*>(*slot));
  } else {
    if (!page.copies.made) CopyTables(*symbols, page.copies);
    (item == kSetMacroIndex ? page.macrosSet.index : page.macrosSet.sequences) = static_cast<const uint8_t*>(*slot);
    tables.macros = TakeMacros(page.macrosSet.index ? page.macrosSet.index : page.copies.macroIndex.data(),
                               page.macrosSet.sequences ? page.macrosSet.sequences : page.copies.macroSequences.data());
  }
  return 1;
}

bool ApplyKeyboardSetting(int setting) {
  switch (Setting{setting}) {
    case Setting::AllowKeyboardRemapping:
      ActiveSetting(Setting::AllowKeyboardRemapping) = ztctrl::GetNumeric(Setting::AllowKeyboardRemapping);
      return true;
    case Setting::BackspaceSendsDelete:
      ActiveSetting(Setting::BackspaceSendsDelete) = ztctrl::GetNumeric(Setting::BackspaceSendsDelete);
      ExchangeBackSpaceAndDelete(SettingOn(Setting::BackspaceSendsDelete));
      return true;
    case Setting::KeyboardLayer:
      ApplyKeyLayer();
      return true;
    case Setting::LeftAltToWindows:
    case Setting::RightAltToWindows:
      // The Alt-key filter reads the working copies and the map as it goes.
      ActiveSetting(Setting{setting}) = ztctrl::GetNumeric(Setting{setting});
      return true;
    case Setting::SyncNumLock: {
      const int32_t value = ztctrl::GetNumeric(Setting::SyncNumLock);
      ActiveSetting(Setting::SyncNumLock) = 1;
      SyncLockKeys(value != 0);
      ActiveSetting(Setting::SyncNumLock) = value;
      return true;
    }
    case Setting::KeyboardKind:
      // The map is loaded again for the kind by the kind's command.
      ActiveSetting(Setting::KeyboardKind) = static_cast<int16_t>(ztctrl::GetNumeric(Setting::KeyboardKind));
      return true;
    default:
      break;
  }
  if (setting == static_cast<int>(StringSetting::KeyMapFile)) {
    ApplyKeyMapName();
    return true;
  }
  return false;
}

void CloseKeyboardToolWindow() {
  if (IsWindow(page.toolWindow)) SendMessageA(page.toolWindow, WM_CLOSE, 0, 0);
  page.toolWindow = nullptr;
}

}  // namespace xserver
