// Reading and changing settings. A store clamps the value, marks the settings document as modified, feeds the event
// trace and the script recorder, and runs the change handler.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "terminal/common/flags.h"
#include "terminal/common/settings/setting_table.h"

namespace terminal {

enum class StoreFlag : unsigned {
  Internal = 0x01,         // no range check, no change handler, no modified mark
  Unmarked = 0x04,         // no modified mark
  DocumentOnly = 0x08,     // a copy takes only the settings that documents hold
  Quiet = 0x10,            // a value out of range is clamped without a message
  KeepLocked = 0x100,      // a setting that is not changeable stays as it is
  KeepSiteLocked = 0x200,  // a setting that the site defaults lock stays as it is
};
TERMINAL_FLAGS(StoreFlags, StoreFlag);

// The numbers are those that automation clients see.
enum class SettingError { None = 0, BadValue = 10011, FileNotFound = 10040 };

enum class NameForm { Script, Display };

// A number, a truth value, a character or an enumerator, on its way into a setting.
struct SettingValue {
  template <class T>
  requires std::is_integral_v<T> || std::is_enum_v<T>
  constexpr SettingValue(T value) : number(static_cast<int>(value)) {}
  int number;
};

// Reading. A text setting has the number 0.
int GetSettingValueIn(SettingId id, const SettingsRecord& record);
inline int GetSetting(SettingId id) { return GetSettingValueIn(id, CurrentSettings()); }
inline bool IsSettingOn(SettingId id) { return GetSetting(id) != 0; }
template <class Enumeration>
Enumeration GetSettingAs(SettingId id) {
  return static_cast<Enumeration>(GetSetting(id));
}
// The value of a setting of any type as text.
std::string GetSettingTextIn(SettingId id, const SettingsRecord& record, NameForm form = NameForm::Script);
inline std::string GetSettingString(SettingId id) { return GetSettingTextIn(id, CurrentSettings()); }

// The name of one value of a truth value or an enumeration, or the n-th value offered for a number; empty when it has
// none.
std::string GetSettingText(NameForm form, SettingId id, int value);
// A value as text. A text setting gives the session's text in script form and its default text in display form; a
// character setting gives the session's character.
std::string FormatSettingValue(NameForm form, SettingId id, int value);
// As FormatSettingValue, with the texts of the given record; a character setting gives the record's character for the
// value 0 and its default character for any other.
std::string FormatSettingValueIn(NameForm form, SettingId id, int value, const SettingsRecord& record);

int GetSettingMinimum(SettingId id);
int GetSettingMaximum(SettingId id);
int GetSettingSize(SettingId id);
int GetSettingDefault(SettingId id, DefaultSet set = DefaultSet::BuiltIn);
std::string GetSettingDefaultText(SettingId id, DefaultSet set = DefaultSet::BuiltIn, NameForm form = NameForm::Script);
// The site-defaults document's name without folder and extension; empty when none is in force.
std::string GetSiteDefaultsName();

// Storing into any record. A text is cut to the setting's size.
void PutSettingValue(SettingId id, SettingValue value, SettingsRecord& record, StoreFlags flags = {});
SettingError PutSettingText(SettingId id, std::string_view text, SettingsRecord& record, StoreFlags flags = {});
// As PutSettingValue; a new host character set also brings a font that can show it.
void SetSettingValueIn(SettingId id, SettingValue value, SettingsRecord& record);

// Storing into the session.
void SetSetting(SettingId id, SettingValue value);
inline void SetSettingOn(SettingId id) { SetSetting(id, true); }
inline void SetSettingOff(SettingId id) { SetSetting(id, false); }
inline void ToggleSetting(SettingId id) { SetSetting(id, !IsSettingOn(id)); }
inline void SetSettingInternal(SettingId id, SettingValue value) {
  PutSettingValue(id, value, CurrentSettings(), StoreFlag::Internal);
}
inline SettingError SetSettingText(SettingId id, std::string_view text) {
  return PutSettingText(id, text, CurrentSettings());
}
// Into a record without range check, change handler or modified mark.
inline SettingError SetSettingTextIn(SettingId id, std::string_view text, SettingsRecord& record) {
  return PutSettingText(id, text, record, StoreFlag::Internal);
}
// A counted text, whose first byte is the length of what follows: into the session as SetSettingText, into a record
// as SetSettingTextIn.
SettingError SetSettingCounted(SettingId id, std::string_view counted);
SettingError SetSettingCountedIn(SettingId id, std::string_view counted, SettingsRecord& record);
// Runs the change handler of a number again, with the session's value as both the new and the old one.
void ReapplySetting(SettingId id);

// Comparing. Settings that are not per-session count as equal in any two records.
bool SettingsEqual(SettingId id, const SettingsRecord& a, const SettingsRecord& b);
bool SettingIsDefault(SettingId id, const SettingsRecord& record, DefaultSet set);
inline bool SettingIsFactoryDefault(SettingId id) {
  return SettingIsDefault(id, CurrentSettings(), DefaultSet::BuiltIn);
}
bool SettingTextEquals(SettingId id, std::string_view text, const SettingsRecord& record = CurrentSettings());

// Copying and resetting, through the setters and in the order of SettingOrder.
void CopySetting(SettingId id, SettingsRecord& to, const SettingsRecord& from, StoreFlags flags = {});
void CopySettingsRecord(SettingsRecord& to, const SettingsRecord& from, StoreFlags flags = {});
void ResetSettingToDefault(SettingId id, SettingsRecord& record, DefaultSet set = DefaultSet::Site,
                           StoreFlags flags = {});
// Every per-session setting. Only the current record runs the change handlers.
void ResetSettings(SettingsRecord& record, DefaultSet set, StoreFlags flags = {});

}  // namespace terminal
