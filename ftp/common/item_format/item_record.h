// The bytes inside an item ID of the FTP namespace, read without copying them.
#pragma once

#include <array>
#include <optional>

#include "base/byte_reader.h"

namespace ftp {

inline constexpr uint32_t kItemMagic = 0x89ABCDEF;

// Every other value is a file too.
enum class ItemKind : uint32_t { None = 0, File = 1, Folder = 2, Site = 3, AddSite = 4 };

enum ItemFlag : uint8_t { kHasSystemTime = 0x01, kHasNumericSize = 0x10 };

// The texts point into the bytes that were read.
struct ItemRecord {
  std::string_view name;
  std::string_view path;
  std::string_view attributes;
  uint8_t flags = 0;
  std::array<uint16_t, 8> time{};  // the fields of a SYSTEMTIME
  std::string_view timeText;
  uint64_t size = 0;
  std::string_view sizeText;
  ItemKind kind = ItemKind::None;
};

std::optional<ItemRecord> ReadItemRecord(base::ByteReader& in);

}  // namespace ftp
