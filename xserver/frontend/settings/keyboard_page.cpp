#include "xserver/frontend/settings/keyboard_page.h"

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

// The tables as the dialog reads them: runs of 32-bit words.
struct TableCopies {
  KeyboardShape shape{};
  std::vector<int32_t> kindOverrides;
  std::array<std::vector<int32_t>, kKeyLayerCount> layers;
};

struct KeyboardPage {
  int32_t rightAltAtSelection = 0;
  int32_t leftAltAtSelection = 0;
  int32_t layerAtSelection = 0;
  HWND toolWindow = nullptr;
  TableCopies copies;  // what the dialog was given last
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

void CopyTables(const KeySymsRec& symbols, TableCopies& copies) {
  const KeyboardTables& tables = keyboardState.tables;
  copies = {
      .shape = {symbols.minKeyCode, symbols.maxKeyCode, static_cast<int32_t>(symbols.mapWidth), tables.keyCodeOffset}};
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
  const int layer = ztctrl::GetNumeric(Setting::KeyboardLayer);
  // The dialog may store the layer without having switched to it first.
  if (layer != ActiveSetting(Setting::KeyboardLayer)) MakeLayerActive(layer);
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
}

// The tables that are the server's own structures stay its own; the dialog is given the key symbols' shape, the key
// flags, the kind overrides and the layers.
LRESULT CopyKeyboardTables(LPARAM row) {
  auto* slots = reinterpret_cast<intptr_t*>(row);
  const KeySymsRec* symbols = KeySymbols();
  if (!slots) return 1;
  std::fill_n(slots, kKeyboardTableSlots, 0);
  if (!symbols) return 1;
  CopyTables(*symbols, page.copies);
  slots[kKeyboardShapeSlot] = reinterpret_cast<intptr_t>(&page.copies.shape);
  for (int key = 0; key < kKeyFlagCount; ++key) slots[kFirstKeyFlagSlot + key] = KeyFlags(key);
  slots[kKindOverridesSlot] = reinterpret_cast<intptr_t>(page.copies.kindOverrides.data());
  for (int layer = 0; layer < kKeyLayerCount; ++layer) {
    if (!page.copies.layers[layer].empty())
      slots[kFirstLayerSlot + layer] = reinterpret_cast<intptr_t>(page.copies.layers[layer].data());
  }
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
    if (page.copies.shape.width == 0) CopyTables(*symbols, page.copies);
    const std::vector<int32_t>& layer = page.copies.layers[item - kKeyboardLayerNone - 1];
    if (!layer.empty()) *table = layer.data();
    return 1;
  }
  return 0;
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
    case Setting::KeyboardKind: {
      const int32_t kind = ztctrl::GetNumeric(Setting::KeyboardKind);
      const bool changed = std::exchange(ActiveSetting(Setting::KeyboardKind), kind) != kind;
      if (changed) ReloadKeyboardMap();  // the dialog has no commands of its own for the kind
      return true;
    }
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
