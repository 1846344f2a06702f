// What an item ID of the FTP namespace says about its item: a site, a remote folder or a remote file.
#pragma once

#include "ftp/common/item_format/item_record.h"
#include "ftp/common/item_id_list.h"

namespace ftp {

// The size of a folder that is still being named.
inline constexpr uint64_t kPlaceholderSize = ~uint64_t{0};

struct CFtpItemData {
  void Clear(ItemKind newKind = ItemKind::None);
  bool Serialize(CBufferCursor& cursor);
  // After a failure the kind is None.
  bool FromBuffer(const void* bytes, int length);
  bool FromItemId(LPCITEMIDLIST item);
  // Reads the last item.
  bool FromItemIdList(LPCITEMIDLIST list);
  // A list of this one item; null when the record is too large for an item ID.
  TaskIdList ToItemIdList() const;

  bool IsFolder() const { return kind == ItemKind::Folder || kind == ItemKind::Site; }
  SFGAOF GetShellAttributes() const;
  std::string GetTypeName() const;
  // At most 259 characters, and without what follows the last ";".
  std::string GetNameNoVersion() const;
  const char* GetTimeText();
  bool GetFileTime(FILETIME& fileTime) const;
  bool GetSize(uint64_t& bytes) const;

  CFtpString name;
  CFtpString path;  // of the remote folder that holds the item
  CFtpString attributes;
  CFtpString timeText;
  SYSTEMTIME time{};
  CFtpString sizeText;
  uint64_t size = 0;
  uint8_t flags = 0;
  ItemKind kind = ItemKind::None;
};

// The record of one item without a copy of its texts, for sorting; of kind None for a foreign item.
ItemRecord ViewItem(LPCITEMIDLIST item);
// An item that has nothing but a kind and a name.
TaskIdList MakeItemId(ItemKind kind, std::string_view name);

}  // namespace ftp
