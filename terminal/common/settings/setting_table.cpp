#include "terminal/common/settings/setting_table.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "base/byte_reader.h"
#include "base/text.h"
#include "terminal/common/settings/setting_keywords.h"
#include "terminal/common/settings/setting_resources.h"
#include "terminal/common/settings/settings.h"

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
constexpr size_t kMostPropertyName = 45;  // characters of a property name that a search compares
// The names that a drop-down list offers for a number.
constexpr std::size_t kMostOfferedValues = 64;

bool IsTextType(SettingType type) {
  return type == SettingType::Text || type == SettingType::CountedText || type == SettingType::File ||
         type == SettingType::Folder;
}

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

struct Table {
  std::vector<SettingItem> items;
  std::deque<std::string> texts;  // the names and texts that the items point into
  std::deque<std::vector<std::string_view>> nameLists;
  std::vector<SettingId> order;
  int recordSize = 0;
  SettingsRecord builtIn;
  std::unique_ptr<SettingsRecord> site;
  std::unique_ptr<SettingsRecord> saved;
  bool loaded = false;
  // The name that FindSettingByName found last, as the item stores it, and its setting; cleared by a miss.
  struct {
    std::string name;
    SettingId id = SettingId::None;
  } lastFound;
};

Table& TheTable() {
  static Table table;
  return table;
}

class TableReader {
 public:
  TableReader(Table& table, const SettingTableSource& source) : table_(table), source_(source) {}

  // A table that is cut short, or not a whole number of items, gives no items at all.
  bool Read() {
    if (source_.items.size() % kSettingItemBytes != 0) return false;
    base::ByteReader in(source_.items);
    const std::size_t count = source_.items.size() / kSettingItemBytes;
    table_.items.resize(count);
    for (std::size_t n = 0; n < count; ++n) table_.items[n] = ReadItem(in, SettingId(static_cast<int>(n)));
    if (!in) return false;
    // Every truth value is named as the first item's values are.
    for (SettingItem& item : table_.items) {
      if (item.type == SettingType::Boolean) item.valueNames = table_.items.front().valueNames;
    }
    return true;
  }

 private:
  std::string_view Keep(std::string text) { return table_.texts.emplace_back(std::move(text)); }

  std::string_view ProgramText(unsigned id) { return id == 0 ? std::string_view() : Keep(source_.programText(id)); }

  ValueNames NameList(unsigned first, std::size_t most) {
    if (first == 0) return {};
    std::vector<std::string_view>& names = table_.nameLists.emplace_back();
    for (unsigned id = first; names.size() < most; ++id) {
      std::string name = source_.programText(id);
      if (name.empty()) break;
      names.push_back(Keep(std::move(name)));
    }
    return names;
  }

  SettingItem ReadItem(base::ByteReader& in, SettingId id) {
    SettingItem item;
    item.id = id;
    const unsigned externalName = in.U32();
    item.descriptionId = in.U32();
    const unsigned valueNames = in.U32();
    const unsigned displayNames = in.U32();
    item.type = static_cast<SettingType>(in.U8());
    in.U8();  // reserved
    item.size = in.I16();
    item.internalName = Keep(std::string(in.FixedText(kInternalNameBytes)));
    item.maximum = in.I16();
    item.minimum = in.I16();
    item.defaultValue = in.I16();
    item.offset = in.I16();
    in.I16();  // the order, given at load
    item.functionKeyMark = in.I16();
    item.flags = SettingFlags::FromBits(in.U32());
    if (!in) return {};
    item.externalName = ProgramText(externalName);
    if (item.flags.Has(SettingFlag::DisplayNames)) item.displayNames = displayNames;
    if (IsTextType(item.type)) {
      item.defaultText = ProgramText(valueNames);
    } else if (item.type == SettingType::Enumeration) {
      item.valueNames = NameList(valueNames, static_cast<std::size_t>(std::max(item.maximum, 0)) + 1);
    } else {
      item.valueNames = NameList(valueNames, kMostOfferedValues);
    }
    item.flags.Set(SettingFlag::Changeable | SettingFlag::Unlockable);
    // The connection's settings are listed one by one instead.
    if (id != Id::ConnectionSettings) item.flags.Set(FlagsOfName(item.externalName));
    return item;
  }

  Table& table_;
  const SettingTableSource& source_;
};

// Items without a fixed offset go behind the fixed part of a record.
void PlaceItems(Table& table) {
  int running = kRecordFixedPart;
  for (SettingItem& item : table.items) {
    if (item.offset != 0 || item.size <= 0) continue;
    running = (running + kPlacedAlignment - 1) / kPlacedAlignment * kPlacedAlignment;
    item.offset = running;
    running += item.size;
  }
  table.recordSize = running;
}

void BuildOrder(Table& table) {
  const auto count = static_cast<int>(table.items.size());
  for (const SettingId id : kLeadingSettings) {
    if (static_cast<int>(id) < count) table.order.push_back(id);
  }
  for (int n = 1; n < count; ++n) {
    if (std::ranges::count(kLeadingSettings, SettingId(n)) == 0) table.order.push_back(SettingId(n));
  }
  for (std::size_t position = 0; position < table.order.size(); ++position) {
    table.items[static_cast<std::size_t>(table.order[position])].order = static_cast<int>(position);
  }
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

int SettingRecordSize() { return TheTable().recordSize; }

std::size_t SettingCount() { return TheTable().items.size(); }

void LoadSettingTable(const SettingTableSource& source, void (*storeSystemDefaults)(SettingsRecord&)) {
  Table& table = TheTable();
  if (std::exchange(table.loaded, true)) return;
  if (!TableReader(table, source).Read() || !LoadSettingKeywords(source.keywords)) {
    table.items.clear();
    return;
  }
  PlaceItems(table);
  BuildOrder(table);
  table.builtIn.holdsGlobals = true;
  for (const SettingId id : table.order) StoreTableDefault(GetSettingItem(id), table.builtIn);
  if (storeSystemDefaults) storeSystemDefaults(table.builtIn);
  ApplyHostDefaults(GetSettingAs<DefaultHost>(Id::HostForDefaultSettings), table.builtIn);
  CurrentSettings() = table.builtIn;
  CurrentSettings().holdsGlobals = false;
}

SettingItem& GetSettingItem(SettingId id) {
  std::vector<SettingItem>& items = TheTable().items;
  if (IsSettingNumber(static_cast<int>(id)) && static_cast<std::size_t>(id) < items.size())
    return items[static_cast<std::size_t>(id)];
  // Handed out afresh each time, so that nothing a caller sets in it stays.
  static SettingItem outside;
  outside = {};
  outside.id = id;
  return outside;
}

std::span<const SettingId> SettingOrder() { return TheTable().order; }

bool IsTextSetting(SettingId id) { return IsTextType(GetSettingItem(id).type); }

bool IsSettingModifiable(SettingId id) { return GetSettingItem(id).flags.Has(SettingFlag::Changeable); }

SettingId FindSettingByName(std::string_view name) {
  if (name.empty()) return Id::None;
  auto& last = TheTable().lastFound;
  if (last.id != Id::None && base::EqualsIgnoringCase(last.name, name)) return last.id;
  for (const SettingItem& item : TheTable().items) {
    const std::string_view stored = item.externalName.substr(0, kMostPropertyName);
    const bool marked = stored.find_first_of(kNameMarks) == 0;
    if (base::EqualsIgnoringCase(stored, name) || (marked && base::EqualsIgnoringCase(stored.substr(1), name))) {
      last = {std::string{stored}, item.id};
      return item.id;
    }
  }
  last = {};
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
