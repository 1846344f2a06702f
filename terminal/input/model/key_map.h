// The key map: which action each key runs. It starts as a built-in table and keeps the changes made to it.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "terminal/common/settings/setting_values.h"
#include "terminal/common/settings/settings_record.h"
#include "terminal/input/model/key_action.h"
#include "terminal/input/model/key_code.h"

namespace terminal {

// Documents store these numbers.
enum class KeyTableId : std::uint16_t {
  None = 0,
  Ansi = 258,
  Vt = 259,
  VtKeyboard = 261,  // a real VT keyboard; no terminal type chooses it
  Adds = 262,
  DataGeneral = 263,
  Wyse60 = 264,
  Wyse50 = 265,
  Japanese95 = 266,
  JapaneseNt = 267,
};

struct KeyMapEntry {
  Key key;
  KeyAction action;          // none: the table holds the key, which cannot be bound
  std::uint8_t recency = 1;  // 1 for the newest key of an action
};

// What the last failed change of a table found; the caller reads it after SetKeyMapEntry fails.
enum class KeyMapStatus : std::uint32_t { Ok = 0, NoMemory = 1, Refused = 2 };

// Empty for an id that names no table.
std::span<const KeyMapEntry> BuiltInKeyTable(KeyTableId id);

// A copy is independent of its original.
class KeyMapTable {
 public:
  KeyMapTable() = default;
  // Nothing for an id that names no table; None gives an empty one.
  static std::optional<KeyMapTable> LoadKeyMapResource(KeyTableId id);
  // An empty table with room for that many entries; nothing when the memory cannot be had.
  static std::optional<KeyMapTable> NewKeyMapTable(std::size_t capacity);

  KeyTableId BaseTable() const { return base_; }
  // The entries that the table has room for before it grows, by 10 at a time.
  std::size_t Capacity() const { return capacity_; }
  KeyMapStatus GetKeyMapInfo() const { return status_; }
  std::span<const KeyMapEntry> Entries() const { return entries_; }
  // The entries that the built-in table does not have like this, held keys too, newest first.
  std::vector<KeyMapEntry> ChangedEntries() const;

  // Null when the key is not bound.
  const KeyAction* FindKeyMapEntry(Key key) const;
  KeyAction GetDefaultKeyAction(Key key) const;
  std::optional<Key> FindKeyForAction(const KeyAction& action) const;
  bool IsKeyBindable(Key key) const;

  // False when the key is reserved, or held by the table and the change is not forced (status Refused),
  // or when the table cannot grow (status NoMemory); the table is then as it was.
  bool SetKeyMapEntry(Key key, KeyAction action, bool force = false);
  void ResetKeyMapEntry(Key key);
  void RemoveKeyMapEntry(Key key);

 private:
  bool Grow();

  KeyTableId base_ = KeyTableId::None;
  std::vector<KeyMapEntry> entries_;
  std::size_t capacity_ = 0;
  KeyMapStatus status_ = KeyMapStatus::Ok;
};

// The toggle states of the lock keys when the keyboard was started.
struct LockKeys {
  bool numLock = false;
  bool scrollLock = false;
  bool capsLock = false;
};

struct KeyboardState {
  KeyMapTable table;
  bool initialised = false;
  LockKeys locksAtStart;
  bool tableReplaced = false;     // for the on-screen keyboard, which clears it
  bool japaneseKeyboard = false;  // of the kind that has tables of its own
};
KeyboardState& Keyboard();

inline KeyMapTable& CurrentKeyMap() { return Keyboard().table; }
void SetCurrentKeyMap(KeyMapTable table);
// The built-in table for the terminal type and the PC keyboard.
KeyTableId GetKeyMapResourceId();
KeyTableId KeyMapResourceIdFor(TerminalType type);
// The Defaults of the terminal setup: the key map becomes the built-in table of the record's terminal type, and is
// marked changed so that it is saved with the settings.
void SaveKeyboardMapDefault(const SettingsRecord& record);
// Returns to that table, and forgets the named keys; false when the table could not be loaded (the key map is then
// empty).
bool ReloadKeyMapTable();

}  // namespace terminal
