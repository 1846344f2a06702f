// The setting item table as the running program sees it, the order in which settings are applied, and the records
// that hold the defaults.
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "terminal/common/settings/setting_resources.h"
#include "terminal/common/settings/setting_rows.h"
#include "terminal/common/settings/setting_values.h"
#include "terminal/common/settings/settings_record.h"

namespace terminal {

struct SettingItem : SettingShape {
  SettingId id = SettingId::None;
  std::string_view internalName;
  std::string_view externalName;
  SettingFlags flags;
  unsigned descriptionId = 0;  // of the language library; 0: none
  // Where a full record would keep the value: inside its fixed part for a per-session item, behind it for the others.
  int offset = 0;
  int order = 0;  // the position in SettingOrder
  int functionKeyMark = 0;

  // The external name without the marks around it.
  std::string_view PlainName() const;
  // The language library's description of a setting that has an external name; 0 for the others.
  unsigned DescriptionId() const { return descriptionId; }
};

// Reads the stored tables, places the items, and builds the built-in defaults and gives the session their values.
// `storeSystemDefaults` stores the defaults that depend on the machine into the record it is given. Tables that are
// missing or cut short leave no settings at all. A second call does nothing.
void LoadSettingTable(const SettingTableSource& source, void (*storeSystemDefaults)(SettingsRecord&) = nullptr);
// From the tables as the sources describe them, for programs that carry no copy of their own; the setting rows'
// library has it.
void LoadSettingTable();
// The size of a full record: its fixed part and the items placed behind it.
int SettingRecordSize();
std::size_t SettingCount();

// A number outside the table gives an item that holds no value.
SettingItem& GetSettingItem(SettingId id);
// Every setting, those that others depend on first.
std::span<const SettingId> SettingOrder();
bool IsTextSetting(SettingId id);
bool IsSettingModifiable(SettingId id);
// By external name, ignoring case, with or without its first mark. SettingId::None when there is none.
SettingId FindSettingByName(std::string_view name);

enum class DefaultSet { Site = 0, BuiltIn = 1 };
// The site's defaults are the built-in ones unless a site-defaults document was loaded.
SettingsRecord& GetDefaultRecord(DefaultSet set);
std::unique_ptr<SettingsRecord>& SiteDefaultsRecord();
// The settings as last written to or read from a session document.
std::unique_ptr<SettingsRecord>& SavedSettingsRecord();

// Stores the defaults that suit a kind of host; for the current record also into the built-in defaults.
void ApplyHostDefaults(DefaultHost host, SettingsRecord& record);

}  // namespace terminal
