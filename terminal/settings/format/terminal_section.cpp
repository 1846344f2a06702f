#include "terminal/common/scrambler.h"
#include "terminal/common/settings/settings.h"
#include "terminal/settings/format/section_contents.h"

namespace terminal {
namespace {

constexpr std::string_view kSchemeName = "no scheme name";

bool IsWide(SettingType type) { return type == SettingType::Long || type == SettingType::Seconds; }

// A counted text keeps its length byte in front of it.
bool ReadText(base::ByteReader& in, const SettingItem& item, SettingsRecord& record) {
  const bool perSession = item.flags.Has(SettingFlag::PerSession);
  if (item.type == SettingType::CountedText) {
    const std::size_t length = base::ByteReader(in).U8();
    const std::string_view counted = in.Text(1 + length);
    if (!in || length >= static_cast<size_t>(item.size)) return false;
    if (perSession) SetSettingCountedIn(item.id, counted, record);
    return true;
  }
  const std::string_view text = in.FixedText(in.Remaining());
  if (!in || text.size() >= static_cast<size_t>(item.size)) return false;
  if (perSession) SetSettingTextIn(item.id, text, record);
  return true;
}

bool ReadSetting(base::ByteReader in, SettingsRecord& record) {
  const int number = in.I16();
  // A later version may have settings that this one does not know.
  if (!in || !IsSettingNumber(number)) return static_cast<bool>(in);
  const SettingItem& item = GetSettingItem(SettingId(number));
  if (item.size == 0) return true;
  if (IsTextSetting(item.id)) return ReadText(in, item, record);
  const int value = IsWide(item.type) ? in.I32() : in.I16();
  if (in && item.flags.Has(SettingFlag::PerSession)) PutSettingValue(item.id, value, record, StoreFlag::Internal);
  return static_cast<bool>(in);
}

bool IsWritten(const SettingItem& item, const SettingsRecord& record) {
  const bool wanted = item.id == SettingId::FtpPassword
                          ? record.IsOn(SettingId::SavePasswords)
                          : item.flags.Has(SettingFlag::InDocument | SettingFlag::PerSession);
  return wanted && !SettingIsDefault(item.id, record, DefaultSet::BuiltIn);
}

base::ByteVector SettingBytes(const SettingItem& item, const SettingsRecord& record) {
  base::ByteWriter out;
  out.I16(static_cast<std::int16_t>(item.id));
  const std::string& text = record.Text(item.id);
  if (item.id == SettingId::FtpPassword) {
    const std::string scrambled = ScrambleSessionPassword(UnscrambleSessionPassword(text));
    return out.CString(scrambled.size() < static_cast<size_t>(item.size) ? scrambled : "").Take();
  }
  if (item.type == SettingType::CountedText) return out.U8(static_cast<std::uint8_t>(text.size())).Text(text).Take();
  if (IsTextSetting(item.id)) return out.CString(text).Take();
  if (IsWide(item.type)) return out.I32(record.Number(item.id)).Take();
  return out.I16(static_cast<std::int16_t>(record.Number(item.id))).Take();
}

}  // namespace

DocumentError ReadContents(const Section& section, SettingsRecord& record) {
  ResetSettings(record, DefaultSet::BuiltIn);
  ItemReader items(section);
  while (const auto item = items.ReadSectionItem()) {
    if (item->id != ItemId::Setting || item->data.empty()) continue;
    if (!ReadSetting(base::ByteReader(item->data), record)) items.Fail();
  }
  return items.Error();
}

void WriteContents(DocumentWriter& out, const SettingsRecord& record) {
  out.WriteSectionHeader(SectionKind::Terminal);
  out.WriteNameItem(kSchemeName);
  for (const SettingId id : SettingOrder()) {
    const SettingItem& item = GetSettingItem(id);
    if (IsWritten(item, record)) out.WriteSectionItem(ItemId::Setting, SettingBytes(item, record));
  }
  out.WriteEndItem();
  out.WriteSectionEnd();
}

}  // namespace terminal
