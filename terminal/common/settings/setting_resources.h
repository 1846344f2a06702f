// The stored form of the setting item table and of the SET keyword table: custom resources of the program, which the
// setting store decodes once at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/bytes.h"

namespace terminal {

// Resource types and names, as numbers.
constexpr unsigned kSettingItemsResourceType = 260;
constexpr unsigned kSettingItemsResourceName = 256;
constexpr unsigned kSetKeywordsResourceType = 268;
constexpr unsigned kSetKeywordsResourceName = 258;

// One item of the table, little-endian: four string ids (external name, description, value names, display names), the
// type, a reserved byte, the size, the internal name, maximum, minimum, default, offset, order, function-key mark and
// the flags.
constexpr std::size_t kSettingItemBytes = 60;
constexpr std::size_t kInternalNameBytes = 24;

// Items without a fixed place in a record are placed behind its fixed part, on multiples of 4.
constexpr int kRecordFixedPart = 11240;
constexpr int kPlacedAlignment = 4;
// The record's size word lies here; no item uses its four bytes.
constexpr int kRecordSizeWord = 752;

// A keyword entry: a length byte, the setting's number in two bytes, the flag byte and a spare byte, both stored plus
// 32, and the keyword.
constexpr int kKeywordByteBias = 32;
constexpr int kTableNumberBase = 223;

// Numbers in keyword tables: two bytes, each at least 32.
inline int GetTableNumber(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>((bytes[0] - kKeywordByteBias) * kTableNumberBase + (bytes[1] - kKeywordByteBias));
}

// Where the table comes from. A text id that the program's string table lacks gives an empty text.
struct SettingTableSource {
  base::ByteSpan items;
  base::ByteSpan keywords;
  std::function<std::string(unsigned id)> programText;
};

}  // namespace terminal
