#include "terminal/common/settings/setting_table.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "terminal/common/settings/setting_keywords.h"
#include "terminal/common/settings/settings.h"
#include "terminal/resources/setting_texts_ids.h"

namespace terminal {
namespace {

using Id = SettingId;

// Permissions come before what they permit, the terminal type before its modes, character sets before fonts.
constexpr SettingId kLeadingSettings[] = {Id::None,
                                          Id::ProfileUnlocked,
                                          Id::EnableYcl,
                                          Id::EnableBasic,
                                          Id::HostForDefaultSettings,
                                          Id::TerminalType,
                                          Id::TerminalClass,
                                          Id::TerminalId,
                                          Id::EnableSavePasswords,
                                          Id::NationalReplacementSet,
                                          Id::InSingleShift2,
                                          Id::G0,
                                          Id::G1,
                                          Id::G2,
                                          Id::G3,
                                          Id::GL,
                                          Id::GR,
                                          Id::WindowsCharSet,
                                          Id::WindowsCharsetCode,
                                          Id::FontCharSet,
                                          Id::FontName,
                                          Id::FontWeight,
                                          Id::FontItalic,
                                          Id::PrinterFontCharSet,
                                          Id::FontCharsetCode,
                                          Id::DoubleByteInUse,
                                          Id::PreferredSupplementalSet};

constexpr std::string_view kNameMarks = "*#%(";

SettingFlags FlagsOfName(std::string_view name) {
  if (name.empty()) return {};
  const SettingFlags named = SettingFlag::Named;
  const SettingFlags property = SettingFlag::ReadableProperty | SettingFlag::WritableProperty;
  switch (name.front()) {
    case '*':
      return named | SettingFlag::Listed;
    case '#':
      return named | property;
    case '%':
      return named | SettingFlag::ReadableProperty;
    case '(':
      return named;
    default:
      return named | property | SettingFlag::Listed;
  }
}

SettingItem MakeItem(const SettingRow& row) {
  SettingItem item{row.shape, row.id, row.internalName, row.externalName, row.flags};
  item.flags.Set(SettingFlag::Changeable | SettingFlag::Unlockable);
  item.flags.Set(SettingFlag::HasHelp, !row.internalName.empty());
  // The connection's settings are listed one by one instead.
  if (row.id != Id::ConnectionSettings) item.flags.Set(FlagsOfName(row.externalName));
  return item;
}

struct Table {
  Table() {
    for (const SettingRow& row : SettingRows()) {
      items[static_cast<std::size_t>(row.id)] = MakeItem(row);
      if (std::ranges::count(kLeadingSettings, row.id) == 0) order.push_back(row.id);
    }
    for (const SettingKeyword& entry : SettingKeywords()) {
      if (!entry.flags.Has(KeywordFlag::Preferred | KeywordFlag::Settable)) continue;
      items[static_cast<std::size_t>(entry.id)].flags.Set(SettingFlag::HasKeyword);
    }
    builtIn.holdsGlobals = true;
  }

  std::array<SettingItem, kSettingCount> items;
  std::vector<SettingId> order{std::begin(kLeadingSettings), std::end(kLeadingSettings)};
  SettingsRecord builtIn;
  std::unique_ptr<SettingsRecord> site;
  std::unique_ptr<SettingsRecord> saved;
  bool loaded = false;
};

Table& TheTable() {
  static Table table;
  return table;
}

void StoreTableDefault(const SettingItem& item, SettingsRecord& record) {
  if (item.size == 0 || item.flags.Has(SettingFlag::ConnectionItem)) return;
  if (IsTextSetting(item.id)) {
    PutSettingText(item.id, item.defaultText, record);
  } else {
    PutSettingValue(item.id, item.defaultValue, record);
  }
}

}  // namespace

std::string_view SettingItem::PlainName() const {
  std::string_view name = externalName;
  if (name.starts_with('(')) name.remove_suffix(1);
  return name.substr(name.find_first_of(kNameMarks) == 0 ? 1 : 0);
}

unsigned SettingItem::DescriptionId() const {
  return externalName.empty() ? 0 : IDS_SETTING_DESCRIPTIONS + static_cast<unsigned>(id);
}

void LoadSettingTable(void (*storeSystemDefaults)(SettingsRecord&)) {
  Table& table = TheTable();
  if (std::exchange(table.loaded, true)) return;
  for (const SettingId id : table.order) StoreTableDefault(GetSettingItem(id), table.builtIn);
  if (storeSystemDefaults) storeSystemDefaults(table.builtIn);
  ApplyHostDefaults(GetSettingAs<DefaultHost>(Id::HostForDefaultSettings), table.builtIn);
  CurrentSettings() = table.builtIn;
  CurrentSettings().holdsGlobals = false;
}

SettingItem& GetSettingItem(SettingId id) {
  if (IsSettingNumber(static_cast<int>(id))) return TheTable().items[static_cast<std::size_t>(id)];
  // Handed out afresh each time, so that nothing a caller sets in it stays.
  static SettingItem outside;
  outside = {};
  outside.id = id;
  return outside;
}

std::span<const SettingId> SettingOrder() { return TheTable().order; }

bool IsTextSetting(SettingId id) {
  const SettingType type = GetSettingItem(id).type;
  return type == SettingType::Text || type == SettingType::CountedText || type == SettingType::File ||
         type == SettingType::Folder;
}

bool IsSettingModifiable(SettingId id) { return GetSettingItem(id).flags.Has(SettingFlag::Changeable); }

SettingId FindSettingByName(std::string_view name) {
  if (name.empty()) return Id::None;
  for (const SettingItem& item : TheTable().items) {
    const std::string_view stored = item.externalName;
    const bool marked = stored.find_first_of(kNameMarks) == 0;
    if (base::EqualsIgnoringCase(stored, name) || (marked && base::EqualsIgnoringCase(stored.substr(1), name)))
      return item.id;
  }
  return Id::None;
}

SettingsRecord& GetDefaultRecord(DefaultSet set) {
  Table& table = TheTable();
  return set == DefaultSet::Site && table.site ? *table.site : table.builtIn;
}

std::unique_ptr<SettingsRecord>& SiteDefaultsRecord() { return TheTable().site; }

std::unique_ptr<SettingsRecord>& SavedSettingsRecord() { return TheTable().saved; }

void ApplyHostDefaults(DefaultHost host, SettingsRecord& record) {
  const bool vms = host == DefaultHost::OpenVms;
  PutSettingValue(Id::TerminalId, vms ? TerminalId::Vt420 : TerminalId::Vt320, record);
  PutSettingValue(Id::VtBackspaceSends, vms ? BackspaceSends::Delete : BackspaceSends::Backspace, record);
  PutSettingText(Id::ZyvStartupCommand, vms ? "RUN VAXPEER2" : "unxpeer2", record);
  PutSettingValue(Id::ZyvHostSystem, vms ? HostSystem::Vms : HostSystem::Unix, record);
  PutSettingValue(Id::ZyvFrameSize, vms ? 512 : 128, record);
  PutSettingValue(Id::ReadTabAsSpaces, vms, record);
  PutSettingText(Id::ZyvPreset, vms ? "To OpenVMS" : "To UNIX", record);
  if (IsCurrent(record)) ApplyHostDefaults(host, TheTable().builtIn);
}

}  // namespace terminal
