/*
 * Answers questions about settings: their values and texts in a record, the names of values,
 * ranges, defaults, and whether two values agree. A value comes from the given record if
 * LiesInside accepts the item, else from the global store. For items flagged ConnectionItem, the
 * connection's store, when there is one, can answer for ranges, sizes, defaults and enumeration
 * names in place of the item table. Numbers become text in FormatNumber, which sends booleans and
 * enumerations on to GetSettingText.
 */
#include "base/path.h"
#include "terminal/common/settings/global_store.h"
#include "terminal/common/settings/record_access.h"
#include "terminal/common/settings/setting_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/text.h"

namespace terminal {
namespace {

ConnectionSettingStore* ConnectionOf(SettingId id) {
  return GetSettingItem(id).flags.Has(SettingFlag::ConnectionItem) ? SettingStores().connection : nullptr;
}

bool IsDesignation(SettingId id) { return id >= SettingId::G0 && id <= SettingId::G3; }

std::string FormatNumber(NameForm form, SettingId id, int value) {
  switch (GetSettingItem(id).type) {
    case SettingType::Boolean:
      return GetSettingText(form, id, value);
    // A designation is narrowed to a signed byte first, so 255 and -1 both become index 0, and 0
    // becomes index 1. GetSettingText would give nothing for a negative index.
    case SettingType::Enumeration:
      // The names of the designations begin with that of -1, the national set.
      return GetSettingText(form, id, IsDesignation(id) ? static_cast<std::int8_t>(value) + 1 : value);
    case SettingType::Character:
      // A zero character means none, so it yields an empty text instead of one that holds a NUL.
      return value == 0 ? std::string() : std::string(1, static_cast<char>(value));
    case SettingType::Seconds:
      return value < 0 ? std::string() : FormatElapsed(value);
    default:
      return std::to_string(value);
  }
}

}  // namespace

int GetSettingValueIn(SettingId id, const SettingsRecord& record) {
  return LiesInside(GetSettingItem(id), record) ? record.Number(id) : GetGlobalValue(id);
}

std::string GetSettingTextIn(SettingId id, const SettingsRecord& record, NameForm form) {
  if (!IsTextSetting(id)) return FormatNumber(form, id, GetSettingValueIn(id, record));
  return LiesInside(GetSettingItem(id), record) ? record.Text(id) : GetGlobalText(id);
}

std::string GetSettingText(NameForm form, SettingId id, int value) {
  const SettingItem& item = GetSettingItem(id);
  // Has to come before the cast to size_t and the sum with displayNames, which both need a value
  // of at least 0.
  if (value < 0) return {};
  if (ConnectionSettingStore* connection = ConnectionOf(id); connection && item.type == SettingType::Enumeration) {
    return connection->ValueName(id, value);
  }
  // Display names are consecutive strings: with displayNames 5000, value 2 loads string 5002. The
  // script form uses them only when the item has no value names.
  if (item.displayNames != 0 && value <= item.maximum && (form == NameForm::Display || item.valueNames.empty())) {
    return SettingStoreHooks().LoadLangString(item.displayNames + static_cast<unsigned>(value));
  }
  const ValueNames names = item.valueNames;
  const auto index = static_cast<std::size_t>(value);
  return index < names.size() ? std::string(names[index]) : std::string();
}

std::string FormatSettingValue(NameForm form, SettingId id, int value) {
  if (GetSettingItem(id).type == SettingType::Character) return GetSettingTextIn(id, CurrentSettings());
  return FormatSettingValueIn(form, id, value, CurrentSettings());
}

std::string FormatSettingValueIn(NameForm form, SettingId id, int value, const SettingsRecord& record) {
  const SettingItem& item = GetSettingItem(id);
  if (IsTextSetting(id)) return form == NameForm::Script ? GetSettingTextIn(id, record) : GetSettingDefaultText(id);
  if (item.type == SettingType::Character) {
    return value == 0 ? GetSettingTextIn(id, record) : FormatNumber(form, id, item.defaultValue);
  }
  return FormatNumber(form, id, value);
}

int GetSettingMinimum(SettingId id) {
  ConnectionSettingStore* connection = ConnectionOf(id);
  return connection ? connection->Minimum(id) : GetSettingItem(id).minimum;
}

int GetSettingMaximum(SettingId id) {
  ConnectionSettingStore* connection = ConnectionOf(id);
  return connection ? connection->Maximum(id) : GetSettingItem(id).maximum;
}

int GetSettingSize(SettingId id) {
  ConnectionSettingStore* connection = ConnectionOf(id);
  return connection ? connection->Size(id) : GetSettingItem(id).size;
}

int GetSettingDefault(SettingId id, DefaultSet set) {
  const SettingItem& item = GetSettingItem(id);
  // Only the per-session branch uses the set. It comes first, so a per-session setting never asks
  // the connection for its default number.
  if (item.flags.Has(SettingFlag::PerSession)) return GetDefaultRecord(set).Number(id);
  ConnectionSettingStore* connection = ConnectionOf(id);
  return connection ? connection->Default(id) : item.defaultValue;
}

std::string GetSettingDefaultText(SettingId id, DefaultSet set, NameForm form) {
  if (!IsTextSetting(id)) return FormatNumber(form, id, GetSettingDefault(id, set));
  // ConnectionType asks the connection's store whether or not its item carries the ConnectionItem
  // flag.
  ConnectionSettingStore* connection = id == SettingId::ConnectionType ? SettingStores().connection : ConnectionOf(id);
  return connection ? connection->DefaultText(id) : GetDefaultRecord(set).Text(id);
}

std::string GetSiteDefaultsName() {
  if (!SiteDefaultsRecord()) return {};
  std::string_view path = SiteDefaultsRecord()->Text(SettingId::SiteDefaults);
  if (path.ends_with('\\')) path.remove_suffix(1);
  return std::string(base::StemOf(path));
}

bool SettingsEqual(SettingId id, const SettingsRecord& a, const SettingsRecord& b) {
  // Other settings count as equal even when the two records hold global values that differ.
  if (!GetSettingItem(id).flags.Has(SettingFlag::PerSession)) return true;
  return a.Number(id) == b.Number(id) && a.Text(id) == b.Text(id);
}

bool SettingIsDefault(SettingId id, const SettingsRecord& record, DefaultSet set) {
  if (ConnectionSettingStore* connection = ConnectionOf(id)) {
    // The store may give no answer, and then the comparison below decides.
    if (const auto answer = connection->IsDefault(id)) return *answer;
  }
  if (IsTextSetting(id)) return GetSettingTextIn(id, record) == GetSettingDefaultText(id, set);
  return GetSettingValueIn(id, record) == GetSettingDefault(id, set);
}

bool SettingTextEquals(SettingId id, std::string_view text, const SettingsRecord& record) {
  // FormatNumber gives an empty text for character 0, so a single NUL has to match it. The
  // explicit length keeps the literal from being taken as empty.
  if (GetSettingItem(id).type == SettingType::Character && text == std::string_view("\0", 1)) text = {};
  return GetSettingTextIn(id, record) == text;
}

}  // namespace terminal
