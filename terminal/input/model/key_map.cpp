#include "terminal/input/model/key_map.h"

#include <algorithm>
#include <new>

#include "terminal/common/app_state.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/settings/settings.h"
#include "terminal/input/model/named_keys.h"

namespace terminal {
namespace {

constexpr uint8_t kOldest = 0xFF;
constexpr std::size_t kGrowth = 10;

// The room that each built-in table has beyond its entries, as the resources give it.
std::size_t CapacityOf(KeyTableId id) {
  switch (id) {
    case KeyTableId::Ansi:
    case KeyTableId::Wyse60:
      return 130;
    case KeyTableId::Vt:
    case KeyTableId::DataGeneral:
      return 170;
    case KeyTableId::VtKeyboard:
    case KeyTableId::Adds:
      return 120;
    case KeyTableId::Wyse50:
      return 140;
    case KeyTableId::Japanese95:
    case KeyTableId::JapaneseNt:
      return 160;
    default:
      return 0;
  }
}

const KeyMapEntry* FindEntry(std::span<const KeyMapEntry> entries, Key key) {
  const auto entry = std::ranges::find(entries, key, &KeyMapEntry::key);
  return entry == entries.end() ? nullptr : &*entry;
}

}  // namespace

bool IsReservedKey(Key key) {
  using enum Modifier;
  constexpr Key kReserved[] = {{key::kEscape, Alt},  {key::kSpace, Alt},         {key::kTab, Alt},
                               {key::kEscape, Ctrl}, {key::kDelete, Ctrl | Alt}, {key::Grey(key::kDelete), Ctrl | Alt}};
  if (key.code == key::kPrintScreen || key.code == key::kCapsLock) return true;
  if (key == Key{key::F(6), Alt}) return App().mode.Has(AppMode::Windows95);
  return std::ranges::count(kReserved, key) != 0;
}

std::optional<KeyMapTable> KeyMapTable::LoadKeyMapResource(KeyTableId id) {
  const auto entries = BuiltInKeyTable(id);
  if (entries.empty() && id != KeyTableId::None) return std::nullopt;
  KeyMapTable table;
  table.base_ = id;
  table.entries_.assign(entries.begin(), entries.end());
  table.capacity_ = std::max(CapacityOf(id), table.entries_.size());
  return table;
}

std::optional<KeyMapTable> KeyMapTable::NewKeyMapTable(std::size_t capacity) {
  KeyMapTable table;
  try {
    table.entries_.reserve(capacity);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  table.capacity_ = capacity;
  return table;
}

std::vector<KeyMapEntry> KeyMapTable::ChangedEntries() const {
  std::vector<KeyMapEntry> changed;
  const auto builtIn = BuiltInKeyTable(base_);
  std::ranges::copy_if(entries_, std::back_inserter(changed), [&](const KeyMapEntry& entry) {
    return entry.action != GetDefaultKeyAction(entry.key) || !FindEntry(builtIn, entry.key);
  });
  return changed;
}

const KeyAction* KeyMapTable::FindKeyMapEntry(Key key) const {
  const KeyMapEntry* entry = FindEntry(entries_, key);
  return entry && entry->action ? &entry->action : nullptr;
}

KeyAction KeyMapTable::GetDefaultKeyAction(Key key) const {
  const KeyMapEntry* entry = FindEntry(BuiltInKeyTable(base_), key);
  return entry ? entry->action : KeyAction{};
}

std::optional<Key> KeyMapTable::FindKeyForAction(const KeyAction& action) const {
  std::optional<Key> newest;
  uint8_t recency = kOldest;
  for (const KeyMapEntry& entry : entries_) {
    if (entry.recency >= recency || entry.action != action) continue;
    newest = entry.key;
    recency = entry.recency;
  }
  return newest;
}

bool KeyMapTable::IsKeyBindable(Key key) const {
  const KeyMapEntry* entry = FindEntry(entries_, key);
  return !IsReservedKey(key) && (!entry || entry->action);
}

bool KeyMapTable::Grow() {
  try {
    entries_.reserve(capacity_ + kGrowth);
  } catch (const std::bad_alloc&) {
    status_ = KeyMapStatus::NoMemory;
    return false;
  }
  capacity_ += kGrowth;
  return true;
}

bool KeyMapTable::SetKeyMapEntry(Key key, KeyAction action, bool force) {
  auto entry = std::ranges::find(entries_, key, &KeyMapEntry::key);
  const bool held = entry != entries_.end() && !entry->action;
  if (IsReservedKey(key) || (held && !force)) {
    status_ = KeyMapStatus::Refused;
    return false;
  }
  if (entry == entries_.end()) {
    if (entries_.size() >= capacity_ && !Grow()) return false;
    entry = entries_.emplace(entries_.begin());
  }
  *entry = {key, std::move(action), 0};
  for (KeyMapEntry& other : entries_) {
    if (other.recency < kOldest && other.action == entry->action) ++other.recency;
  }
  return true;
}

void KeyMapTable::ResetKeyMapEntry(Key key) {
  if (const KeyMapEntry* builtIn = FindEntry(BuiltInKeyTable(base_), key)) {
    SetKeyMapEntry(key, builtIn->action, true);
  } else {
    RemoveKeyMapEntry(key);
  }
}

void KeyMapTable::RemoveKeyMapEntry(Key key) {
  std::erase_if(entries_, [=](const KeyMapEntry& entry) { return entry.key == key; });
}

KeyboardState& Keyboard() {
  static KeyboardState keyboard;
  return keyboard;
}

void SetCurrentKeyMap(KeyMapTable table) {
  Keyboard().table = std::move(table);
  Keyboard().tableReplaced = true;
}

KeyTableId GetKeyMapResourceId() { return KeyMapResourceIdFor(GetSettingAs<TerminalType>(SettingId::TerminalType)); }

KeyTableId KeyMapResourceIdFor(TerminalType type) {
  switch (type) {
    case TerminalType::BbsAnsi:
    case TerminalType::ScoAnsi:
      return KeyTableId::Ansi;
    case TerminalType::AddsVp2:
      return KeyTableId::Adds;
    case TerminalType::Wyse50:
      return KeyTableId::Wyse50;
    case TerminalType::Wyse60:
      return KeyTableId::Wyse60;
    case TerminalType::Dg215:
      return KeyTableId::DataGeneral;
    default:
      if (!Keyboard().japaneseKeyboard) return KeyTableId::Vt;
      return App().mode.Has(AppMode::Windows95) ? KeyTableId::Japanese95 : KeyTableId::JapaneseNt;
  }
}

void SaveKeyboardMapDefault(const SettingsRecord& record) {
  const KeyTableId id = KeyMapResourceIdFor(record.As<TerminalType>(SettingId::TerminalType));
  if (std::optional<KeyMapTable> table = KeyMapTable::LoadKeyMapResource(id)) SetCurrentKeyMap(std::move(*table));
  SetSettingsModified(SettingsPart::KeyMap);
}

bool ReloadKeyMapTable() {
  FreeKeyNames();
  std::optional<KeyMapTable> table = KeyMapTable::LoadKeyMapResource(GetKeyMapResourceId());
  const bool loaded = table.has_value();
  SetCurrentKeyMap(loaded ? std::move(*table) : KeyMapTable{});
  return loaded;
}

}  // namespace terminal
