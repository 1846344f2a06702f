// What the setting store asks of the layers above it.
#pragma once

#include <string>
#include <string_view>

#include "terminal/common/hook.h"
#include "terminal/common/settings/settings.h"

namespace terminal {

struct SettingHooks {
  // The change handlers.
  Hook<void(SettingId, int value, int oldValue, SettingsRecord&, StoreFlags)> ApplySettingChange;
  Hook<void(SettingId, std::string_view text, SettingsRecord&, StoreFlags)> SetSettingSpecial;
  // Gives a record a font that can show its host character set.
  Hook<void(SettingsRecord&)> MatchFontToHostCharset;

  Hook<void(SettingId, int rejectedValue)> ReportValueOutOfRange;
  Hook<void(int code)> ReportError;
  Hook<std::string(unsigned id)> LoadLangString;
  // Whether a new list of extensions for one kind of transfer clashes with itself or the other lists.
  Hook<bool(SettingId, std::string_view list)> RefusesExtensionList;
};

SettingHooks& SettingStoreHooks();

}  // namespace terminal
