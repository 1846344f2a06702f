/*
 * Turns listing entries and remote paths into shell item IDs, and ID lists back into paths. Each
 * ID made from an entry carries the directory that it was found in, so a list can be resolved from
 * the ID itself, and the levels before it matter just where that path is empty. The site's item
 * stands for the session's home directory in both directions, so IdListOfDirectory and ItemOfList
 * must agree on it. The comparison and the column texts read the same records.
 */
#include "ftp/companions/vFtpCom/shell/remote_ids.h"

#include <algorithm>

#include "base/text.h"
#include "protocols/ftp/file_names.h"

namespace ftp {
namespace {

constexpr char kLinkMark = 'l';

// Gives -1, 0 or 1 without subtracting the values, which would wrap for unsigned sizes: for 3 and
// 5 it is 0 - 1 = -1.
template <class T>
int Order(const T& a, const T& b) {
  return (b < a) - (a < b);
}

// The parts run from year to minute so that the tuple compares by date. The text comes last and
// decides between items whose numbers are equal.
auto SortableTime(const ItemRecord& item) {
  auto time = std::bit_cast<SYSTEMTIME>(item.time);
  return std::tuple{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, item.timeText};
}

// Looking at a.kind is enough, because CompareItems calls this when both items are folders or
// neither is. Zero means undecided and leaves the order to the names.
int CompareColumn(RemoteColumn column, const ItemRecord& a, const ItemRecord& b) {
  switch (column) {
    case RemoteColumn::Size:
      return a.kind == ItemKind::Folder ? 0 : Order(a.size, b.size);
    case RemoteColumn::Type:
      return a.kind == ItemKind::Folder ? 0 : base::CompareIgnoringCase(FileTypeOf(a.name), FileTypeOf(b.name));
    case RemoteColumn::Modified:
      return Order(SortableTime(a), SortableTime(b));
    case RemoteColumn::Attributes:
      return a.attributes.compare(b.attributes);
    default:
      return 0;
  }
}

}  // namespace

TaskIdList IdOfEntry(const std::string& directory, const ListingEntry& entry, bool folder) {
  CFtpItemData item{.kind = folder ? ItemKind::Folder : ItemKind::File};
  item.name = entry.name;
  item.path = directory;
  item.attributes = entry.attributes;
  if (const auto& time = entry.time) {
    const auto word = [](int number) { return static_cast<WORD>(number); };
    item.flags |= kHasSystemTime;
    // The third field of SYSTEMTIME is the day of the week, which is left at zero. The casts are
    // needed because braces do not allow an int to narrow to a WORD.
    item.time = {word(time->year), word(time->month), 0, word(time->day), word(time->hour), word(time->minute)};
  } else {
    item.timeText = entry.timeText;
  }
  // The largest number marks a folder that does not exist yet.
  if (entry.size && entry.size != kPlaceholderSize) {
    item.flags |= kHasNumericSize;
    item.size = *entry.size;
  } else {
    item.sizeText = entry.sizeText;
  }
  return item.ToItemIdList();
}

CItemIdList IdListOfDirectory(const Session& session, const std::string& directory) {
  CItemIdList list{GetNamespaceRootIdList()};
  list.Append(MakeItemId(ItemKind::Site, session.site.name.View()).get());
  const auto levels = SplitRemotePath(directory);
  // Outside the home directory the levels begin at the root, whose name is its whole path.
  const auto home = std::ranges::find(levels, session.Home(), &PathLevel::path);
  std::string parent = home == levels.end() ? "" : home->path;
  for (auto level = home == levels.end() ? levels.begin() : home + 1; level != levels.end(); ++level) {
    list.Append(IdOfEntry(parent, {.name = level->name}, true).get());
    parent = level->path;
  }
  return list;
}

bool NamesFolder(LPCITEMIDLIST list) {
  const ItemKind kind = ViewItem(LastItemId(list)).kind;
  return kind == ItemKind::Folder || kind == ItemKind::Site;
}

bool IsAbsoluteList(LPCITEMIDLIST list) {
  for (; !IsEndOfList(list); list = NextItemId(list)) {
    if (ViewItem(list).kind == ItemKind::Site) return true;
  }
  return false;
}

RemoteItem ItemOfList(const Session& session, LPCITEMIDLIST list) {
  RemoteItem item{session.Home(), "", true};
  for (; !IsEndOfList(list); list = NextItemId(list)) {
    const ItemRecord record = ViewItem(list);
    if (record.kind == ItemKind::None || record.kind == ItemKind::Site) continue;
    // Kept for a record without a path of its own: it then lies in the item before it, or in the
    // home directory if there is none.
    const std::string above = item.name.empty() ? item.directory : item.Path();
    item = {record.path.empty() ? above : std::string{record.path}, std::string{record.name},
            record.kind == ItemKind::Folder, record.attributes.starts_with(kLinkMark)};
  }
  return item;
}

std::string DirectoryOfList(const Session& session, LPCITEMIDLIST absolute) {
  const RemoteItem item = ItemOfList(session, absolute);
  return item.name.empty() ? item.directory : item.Path();
}

int CompareItems(RemoteColumn column, LPCITEMIDLIST first, LPCITEMIDLIST second) {
  const ItemRecord a = ViewItem(first);
  const ItemRecord b = ViewItem(second);
  // An item of no kind sorts before the others, since false comes before true; the next line puts
  // folders first in the same way.
  int order = Order(a.kind != ItemKind::None, b.kind != ItemKind::None);
  if (order == 0) order = Order(a.kind != ItemKind::Folder, b.kind != ItemKind::Folder);
  if (order == 0) order = CompareColumn(column, a, b);
  if (order == 0) order = base::CompareIgnoringCase(a.name, b.name);
  // Names that differ just in case, such as "A" and "a", still get an order, so zero is left for
  // items with identical names.
  return order != 0 ? order : a.name.compare(b.name);
}

std::string ColumnText(RemoteColumn column, CFtpItemData& item) {
  uint64_t size = 0;
  switch (column) {
    case RemoteColumn::Size:
      // A folder shows no size, and a file without a numeric size shows the text that the server
      // sent.
      return item.IsFolder() ? "" : item.GetSize(size) ? GroupedNumber(size) : item.sizeText.String();
    case RemoteColumn::Type:
      return item.GetTypeName();
    case RemoteColumn::Modified:
      return item.GetTimeText();
    case RemoteColumn::Attributes:
      return item.attributes.String();
    default:
      return item.name.String();
  }
}

}  // namespace ftp
