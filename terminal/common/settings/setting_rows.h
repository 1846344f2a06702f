// The fixed description of a setting: its names, its type, its limits, its default and its flags.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "terminal/common/flags.h"
#include "terminal/common/settings/setting_id.h"

namespace terminal {

enum class SettingType : std::uint8_t {
  Boolean = 0,
  Enumeration = 1,
  Byte = 2,
  Short = 3,
  Character = 4,
  Long = 5,
  Text = 6,
  CountedText = 7,  // may hold zero bytes
  Seconds = 8,
  File = 9,
  Folder = 10,
};

enum class SettingFlag : std::uint32_t {
  // Stored with the table.
  ConnectionBound = 0x400,  // a change is applied to the connection at once
  InDocument = 0x800,       // belongs to the terminal section of session documents
  Saved = 0x1000,
  Registry = 0x2000,
  HasKeyword = 0x4000,        // scripts name it by a preferred keyword
  DisplayNames = 0x80000,     // the screen names the values from the language library
  HardReset = 0x100000,       // a hard terminal reset restores it
  ConnectionItem = 0x200000,  // the communications library holds the value
  PerSession = 0x1000000,     // every record holds the value
  HasHelp = 0x20000000,
  InverseKeyword = 0x40000000,

  // Worked out from the external name when the table is loaded.
  Named = 0x2000000,
  Listed = 0x4000000,
  ReadableProperty = 0x8000000,
  WritableProperty = 0x10000000,

  // Changed while the program runs.
  Changeable = 0x400000,  // clear: locked by a restriction
  Unlockable = 0x800000,  // clear: locked by the site defaults
  // Set the first time the change handler found nothing to do for the setting; the setters then skip it.
  NoChangeHandler = 0x80000000,
};
TERMINAL_FLAGS(SettingFlags, SettingFlag);

using ValueNames = std::span<const std::string_view>;

struct SettingShape {
  SettingType type = SettingType::Boolean;
  int size = 0;  // in bytes; a text has one less for its characters; 0: the setting holds no value
  int minimum = 0;
  int maximum = 0;
  int defaultValue = 0;
  std::string_view defaultText = {};
  ValueNames valueNames = {};  // as scripts spell them
  unsigned displayNames = 0;   // the language library's text for value 0, when the screen shows other names
};

struct SettingRow {
  SettingId id;
  std::string_view internalName;
  // A first character that is no letter tells how the setting shows: "*" only in lists, "#" only as a property, "%" as
  // a read-only property, "(" nowhere.
  std::string_view externalName;
  SettingShape shape;
  SettingFlags flags;
};

}  // namespace terminal
