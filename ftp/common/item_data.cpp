#include "ftp/common/item_data.h"

#include <shellapi.h>

#include <map>
#include <mutex>

#include "base/path.h"
#include "base/text.h"

namespace ftp {
namespace {

constexpr size_t kCountSize = sizeof(USHORT);
constexpr SFGAOF kFileAttributes =
    SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_DROPTARGET | SFGAO_CANDELETE | SFGAO_CANRENAME | SFGAO_CANCOPY;

base::ByteSpan PayloadOf(LPCITEMIDLIST item) {
  if (!item || item->mkid.cb <= kCountSize) return {};
  return {item->mkid.abID, item->mkid.cb - kCountSize};
}

bool Read(CFtpItemData& item, CBufferCursor& cursor) {
  base::ByteReader in{{cursor.position, cursor.count}};
  const auto record = ReadItemRecord(in);
  if (!record) return false;
  item.name = record->name;
  item.path = record->path;
  item.attributes = record->attributes;
  item.flags = record->flags;
  item.time = std::bit_cast<SYSTEMTIME>(record->time);
  item.timeText = record->timeText;
  item.size = record->size;
  item.sizeText = record->sizeText;
  item.kind = record->kind;
  cursor.position += in.Position();
  cursor.count = in.Remaining();
  return true;
}

// The shell is slow to answer, and its answer depends only on the extension.
std::string ShellTypeName(const std::string& name, bool folder) {
  static std::mutex lock;
  static std::map<std::string, std::string> known;
  const std::string sample = folder ? "folder" : "file" + base::ToLower(base::ExtensionOf(name));
  const std::lock_guard held{lock};
  const auto [entry, isNew] = known.try_emplace(sample);
  SHFILEINFOA info{};
  if (isNew && SHGetFileInfoA(sample.c_str(), folder ? FILE_ATTRIBUTE_DIRECTORY : 0, &info, sizeof info,
                              SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES))
    entry->second = info.szTypeName;
  return entry->second;
}

}  // namespace

void CFtpItemData::Clear(ItemKind newKind) { *this = {.kind = newKind}; }

bool CFtpItemData::Serialize(CBufferCursor& cursor) {
  if (cursor.mode == CBufferCursor::Mode::Read) return Read(*this, cursor);
  const auto number = [&](auto value) { return FtpSerializeBytes(cursor, &value, sizeof value); };
  return number(kItemMagic) && name.Serialize(cursor) && path.Serialize(cursor) && attributes.Serialize(cursor) &&
         number(flags) && (flags & kHasSystemTime ? number(time) : timeText.Serialize(cursor)) &&
         (flags & kHasNumericSize ? number(size) : sizeText.Serialize(cursor)) && number(kind);
}

bool CFtpItemData::FromBuffer(const void* bytes, int length) {
  Clear();
  if (!bytes || length <= 0) return false;
  CBufferCursor cursor{static_cast<uint8_t*>(const_cast<void*>(bytes)), static_cast<size_t>(length),
                       CBufferCursor::Mode::Read};
  return Serialize(cursor);
}

bool CFtpItemData::FromItemId(LPCITEMIDLIST item) {
  const base::ByteSpan payload = PayloadOf(item);
  return FromBuffer(payload.data(), static_cast<int>(payload.size()));
}

bool CFtpItemData::FromItemIdList(LPCITEMIDLIST list) { return FromItemId(LastItemId(list)); }

TaskIdList CFtpItemData::ToItemIdList() const {
  auto& record = const_cast<CFtpItemData&>(*this);  // only reading changes it
  CBufferCursor measure;
  record.Serialize(measure);
  if (measure.count > USHRT_MAX - kCountSize) return nullptr;
  TaskIdList list{static_cast<LPITEMIDLIST>(CoTaskMemAlloc(measure.count + 2 * kCountSize))};
  if (!list) return nullptr;
  list->mkid.cb = static_cast<USHORT>(measure.count + kCountSize);
  CBufferCursor cursor{list->mkid.abID, measure.count + kCountSize, CBufferCursor::Mode::Write};
  USHORT terminator = 0;
  record.Serialize(cursor);
  FtpSerializeBytes(cursor, &terminator, sizeof terminator);
  return list;
}

SFGAOF CFtpItemData::GetShellAttributes() const {
  return IsFolder() ? kFileAttributes | SFGAO_FOLDER | SFGAO_HASSUBFOLDER : kFileAttributes;
}

std::string CFtpItemData::GetTypeName() const {
  if (kind == ItemKind::Site || kind == ItemKind::AddSite) return {};
  return ShellTypeName(GetNameNoVersion(), kind == ItemKind::Folder);
}

std::string CFtpItemData::GetNameNoVersion() const {
  const std::string_view bounded = name.View().substr(0, FtpWholeCharacters(name.View(), MAX_PATH - 1));
  return std::string{bounded.substr(0, bounded.rfind(';'))};
}

const char* CFtpItemData::GetTimeText() {
  if (flags & kHasSystemTime) {
    char date[64] = "";
    char clock[64] = "";
    GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, sizeof date);
    GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, clock, sizeof clock);
    FtpStringFormat(timeText, "%s %s", date, clock);
  }
  return timeText.Text();
}

bool CFtpItemData::GetFileTime(FILETIME& fileTime) const {
  return (flags & kHasSystemTime) && SystemTimeToFileTime(&time, &fileTime);
}

bool CFtpItemData::GetSize(uint64_t& bytes) const {
  if (flags & kHasNumericSize) bytes = size;
  return flags & kHasNumericSize;
}

ItemRecord ViewItem(LPCITEMIDLIST item) {
  base::ByteReader in{PayloadOf(item)};
  return ReadItemRecord(in).value_or(ItemRecord{});
}

TaskIdList MakeItemId(ItemKind kind, std::string_view name) {
  return CFtpItemData{.name = CFtpString{name}, .kind = kind}.ToItemIdList();
}

}  // namespace ftp
