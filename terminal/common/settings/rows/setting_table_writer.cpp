// Encodes the tables of the sources into their stored form.
#include <algorithm>
#include <cstdio>

#include "base/byte_writer.h"
#include "terminal/common/settings/rows/setting_table_rows.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/resources/setting_texts_ids.h"

namespace terminal {
namespace {

constexpr int kFirstFixedOffset = 4;  // an offset of 0 asks for the item to be placed at load
constexpr int kSizeWordBytes = 4;
constexpr std::size_t kWordsPerLine = 12;

// Gives out string ids in call order from kFirstSettingTextId on and files each text under its id.
// Equal texts are not shared, and a text added early shifts the ids given after it.
class TextIds {
 public:
  explicit TextIds(std::map<unsigned, std::string>& texts) : texts_(texts) {}

  unsigned One(std::string_view text) {
    if (text.empty()) return 0;
    texts_.emplace(next_, text);
    return next_++;
  }

  // A list ends at the first id that has no text.
  unsigned List(ValueNames names) {
    if (names.empty()) return 0;
    const unsigned first = next_;
    for (const std::string_view name : names) texts_.emplace(next_++, name);
    // Leaves one id without text as the end mark: two names at 1000 and 1001 leave 1002 unused,
    // and the next text gets 1003.
    ++next_;
    return first;
  }

 private:
  std::map<unsigned, std::string>& texts_;
  unsigned next_ = kFirstSettingTextId;
};

bool HasPreferredKeyword(SettingId id) {
  return std::ranges::any_of(SetKeywordRows(), [id](const SettingKeyword& entry) {
    return entry.id == id && entry.flags.Has(KeywordFlag::Preferred);
  });
}

// These types store their value names in the same word where those of HasDefaultText store a
// default text, so no type may be in both.
bool HasNameList(SettingType type) {
  return type == SettingType::Boolean || type == SettingType::Enumeration || type == SettingType::Byte ||
         type == SettingType::Short;
}

bool HasDefaultText(SettingType type) {
  return type == SettingType::Text || type == SettingType::CountedText || type == SettingType::File ||
         type == SettingType::Folder;
}

SettingFlags StoredFlags(const SettingRow& row) {
  // The three bits set below follow from the row's other columns and the keyword rows, whatever
  // the row's own flags say.
  SettingFlags flags = row.flags;
  flags.Set(SettingFlag::HasKeyword, HasPreferredKeyword(row.id));
  flags.Set(SettingFlag::HasHelp, !row.internalName.empty());
  flags.Set(SettingFlag::DisplayNames, row.shape.displayNames != 0);
  return flags;
}

// Per-session items lie one after another in the fixed part of a record, around its size word.
int NextFixedOffset(int offset, int size) {
  // With the size word at 752 to 755, 8 bytes at 748 would run into it and move to 756, while 4
  // bytes at 748 end just before it and stay.
  const bool overlapsSizeWord = offset < kRecordSizeWord + kSizeWordBytes && offset + size > kRecordSizeWord;
  return overlapsSizeWord ? kRecordSizeWord + kSizeWordBytes : offset;
}

// The order of the writes is the stored layout and adds up to kSettingItemBytes: 16 bytes of ids,
// 4 for type, reserved byte and size, 24 of name, 12 of 16-bit numbers and 4 of flags.
void WriteItem(base::ByteWriter& out, const SettingRow& row, TextIds& ids, int& fixedOffset) {
  const SettingShape& shape = row.shape;
  const bool named = !row.externalName.empty();
  out.U32(ids.One(row.externalName));
  out.U32(named ? IDS_SETTING_DESCRIPTIONS + static_cast<unsigned>(row.id) : 0);
  if (HasNameList(shape.type)) {
    out.U32(ids.List(shape.valueNames));
  } else {
    out.U32(HasDefaultText(shape.type) ? ids.One(shape.defaultText) : 0);
  }
  out.U32(shape.displayNames);
  out.U8(static_cast<std::uint8_t>(shape.type)).U8(0).I16(static_cast<std::int16_t>(shape.size));
  out.FixedText(row.internalName, kInternalNameBytes);
  out.I16(static_cast<std::int16_t>(shape.maximum));
  out.I16(static_cast<std::int16_t>(shape.minimum));
  out.I16(static_cast<std::int16_t>(shape.defaultValue));
  int offset = 0;
  // Only per-session items with a size advance fixedOffset, so a new or resized one moves those
  // behind it. The others keep 0 and are placed at load.
  if (row.flags.Has(SettingFlag::PerSession) && shape.size > 0) {
    offset = NextFixedOffset(fixedOffset, shape.size);
    fixedOffset = offset + shape.size;
  }
  out.I16(static_cast<std::int16_t>(offset));
  out.I16(0).I16(0);  // order, filled at load; function-key mark
  out.U32(StoredFlags(row).Bits());
}

base::ByteVector EncodeKeywords() {
  base::ByteWriter out;
  out.U16(static_cast<std::uint16_t>(SetKeywordRows().size()));
  for (const SettingKeyword& entry : SetKeywordRows()) {
    const int number = static_cast<int>(entry.id);
    // The length counts the four bytes after it and the keyword, not itself: BAUD gives 8. A
    // keyword longer than 251 bytes would not fit.
    out.U8(static_cast<std::uint8_t>(4 + entry.keyword.size()));
    // Number 596 is 2 * 223 + 150 and is stored as 34 and 182. The remainder is at most 222, so
    // with the bias it still fits a byte.
    out.U8(static_cast<std::uint8_t>(number / kTableNumberBase + kKeywordByteBias));
    out.U8(static_cast<std::uint8_t>(number % kTableNumberBase + kKeywordByteBias));
    out.U8(static_cast<std::uint8_t>(entry.flags.Bits() + kKeywordByteBias));
    out.U8(kKeywordByteBias);  // spare
    out.Text(entry.keyword);
  }
  return out.Take();
}

// As 16-bit words, which the resource compiler stores low byte first; the tables have an even number of bytes.
void WriteWords(std::string& script, unsigned name, unsigned type, base::ByteSpan bytes) {
  script += std::to_string(name) + " " + std::to_string(type) + "\nBEGIN\n";
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    const unsigned high = at + 1 < bytes.size() ? bytes[at + 1] : 0;
    char word[8];
    std::snprintf(word, sizeof word, "0x%04X", bytes[at] | high << 8);
    script += (at / 2 % kWordsPerLine == 0 ? "  " : " ") + std::string(word) + (at + 2 < bytes.size() ? "," : "");
    if ((at / 2 + 1) % kWordsPerLine == 0 || at + 2 >= bytes.size()) script += '\n';
  }
  script += "END\n\n";
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    if (c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

StoredSettingTables EncodeSettingTables() {
  StoredSettingTables tables;
  TextIds ids(tables.programTexts);
  base::ByteWriter out;
  int fixedOffset = kFirstFixedOffset;
  // String ids and offsets run on from row to row, and an item has no field for its setting's
  // number, so the order of the rows is part of the result.
  for (const SettingRow& row : SettingRows()) WriteItem(out, row, ids, fixedOffset);
  tables.items = out.Take();
  tables.keywords = EncodeKeywords();
  return tables;
}

std::string SettingTablesScript(const StoredSettingTables& tables) {
  std::string script =
      "// The setting item table and the SET keyword table, and the texts that the item table names. Written by the\n"
      "// settings store's tests from the rows of the sources: change the rows, not this file.\n\n";
  WriteWords(script, kSettingItemsResourceName, kSettingItemsResourceType, tables.items);
  WriteWords(script, kSetKeywordsResourceName, kSetKeywordsResourceType, tables.keywords);
  script += "STRINGTABLE\nBEGIN\n";
  // The map yields its ids in ascending order, so the same rows give the same script, which the
  // test compares byte for byte.
  for (const auto& [id, text] : tables.programTexts) script += "  " + std::to_string(id) + ", " + Quoted(text) + "\n";
  script += "END\n";
  return script;
}

const SettingTableSource& BuiltInSettingTables() {
  // Both are static because the source's spans point into tables and the lambda reads it on later
  // calls; tables has to be built first.
  static const StoredSettingTables tables = EncodeSettingTables();
  static const SettingTableSource source{tables.items, tables.keywords, [](unsigned id) {
                                           const auto found = tables.programTexts.find(id);
                                           return found == tables.programTexts.end() ? std::string() : found->second;
                                         }};
  return source;
}

void LoadSettingTable() { LoadSettingTable(BuiltInSettingTables()); }

}  // namespace terminal
