// One full set of setting values.
#pragma once

#include <array>
#include <string>

#include "terminal/common/settings/setting_id.h"

namespace terminal {

// The values are read here directly; they are changed through the operations of settings.h.
struct SettingsRecord {
  int Number(SettingId id) const { return numbers[static_cast<std::size_t>(id)]; }
  bool IsOn(SettingId id) const { return Number(id) != 0; }
  template <class Enumeration>
  Enumeration As(SettingId id) const {
    return static_cast<Enumeration>(Number(id));
  }
  const std::string& Text(SettingId id) const { return texts[static_cast<std::size_t>(id)]; }

  bool operator==(const SettingsRecord&) const = default;

  std::array<int, kSettingCount> numbers{};
  std::array<std::string, kSettingCount> texts{};
  // Whether the record has values of its own for the settings that otherwise live in the registry or the connection.
  bool holdsGlobals = false;
  int parityCode = 0;                 // of the connection, as the communications library numbers it
  std::string alternateKeyboardName;  // beside TerminalKeyboardName, for the key-map editor
};

namespace detail {
inline SettingsRecord currentSettings;
}

// The settings of the running session.
inline SettingsRecord& CurrentSettings() { return detail::currentSettings; }
inline bool IsCurrent(const SettingsRecord& record) { return &record == &CurrentSettings(); }

}  // namespace terminal
