/*
 * Decodes the stored keyword table into one table for the whole process and looks settings up in
 * it by keyword or by number. LoadSettingKeywords has to run first. Until then, and after a failed
 * load, FindSettingKeyword returns null and GetSettingKeyword falls back to the internal name or
 * the number.
 */
#include "terminal/common/settings/setting_keywords.h"

#include <deque>
#include <vector>

#include "base/byte_reader.h"
#include "terminal/common/settings/setting_resources.h"
#include "terminal/common/settings/setting_table.h"

namespace terminal {
namespace {

constexpr std::size_t kEntryHeaderBytes = 4;  // the number, the flag byte and the spare byte

// The texts are in a deque because adding at its end leaves earlier strings in place; a vector
// would move them and break the views in entries.
struct KeywordTable {
  std::vector<SettingKeyword> entries;
  std::deque<std::string> keywords;  // the texts that the entries point into
};

KeywordTable& TheKeywords() {
  static KeywordTable table;
  return table;
}

}  // namespace

bool LoadSettingKeywords(base::ByteSpan stored) {
  KeywordTable& table = TheKeywords();
  table = {};
  base::ByteReader in(stored);
  const unsigned count = in.U16();
  for (unsigned n = 0; n < count && in; ++n) {
    const std::size_t length = in.U8();
    base::ByteReader entry(in.Bytes(length));
    const base::ByteSpan number = entry.Bytes(2);
    const int flagByte = entry.U8() - kKeywordByteBias;
    entry.U8();  // spare; nothing reads it
    const std::string_view keyword = entry.Text(entry.Remaining());
    // A byte below the bias would decode to a negative number or flag. Testing entry first keeps
    // number from being read when it came up short.
    if (!entry || length < kEntryHeaderBytes || flagByte < 0 || number[0] < kKeywordByteBias ||
        number[1] < kKeywordByteBias) {
      in.Fail();
      break;
    }
    table.keywords.emplace_back(keyword);
    table.entries.push_back({table.keywords.back(), SettingId(GetTableNumber(number.data())),
                             KeywordFlags::FromBits(static_cast<unsigned>(flagByte))});
  }
  if (in) return true;
  // Entries read before the failure go too, so the table is either whole or empty.
  table = {};
  return false;
}

std::span<const SettingKeyword> SettingKeywords() { return TheKeywords().entries; }

const SettingKeyword* FindSettingKeyword(std::string_view keyword) {
  for (const SettingKeyword& entry : SettingKeywords()) {
    // The comparison is exact, letter case included.
    if (entry.keyword == keyword) return &entry;
  }
  return nullptr;
}

std::string GetSettingKeyword(SettingId id) {
  std::string_view found;
  for (const SettingKeyword& entry : SettingKeywords()) {
    if (entry.id != id) continue;
    found = entry.keyword;
    if (entry.flags.Has(KeywordFlag::Preferred)) break;
  }
  if (found.empty()) found = GetSettingItem(id).internalName;
  return found.empty() ? "Mode " + std::to_string(static_cast<int>(id)) : std::string(found);
}

}  // namespace terminal
