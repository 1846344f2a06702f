/*
 * Reads the generated method table back from its bytes and compares the reference page with the
 * stored one. ReadEntries walks the fixed-size entries and checks their constant fields; names and
 * parameters lie elsewhere in the table and are reached by offset through NameAt and
 * ParameterCode.
 */
#include "terminal/automation/object/member_description.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/byte_reader.h"

namespace terminal::automation {
namespace {

struct TableEntry {
  std::string name;
  std::uint32_t parameters;
  std::uint16_t slot, call, count, optional, kind;
  std::uint32_t result;
};

std::string NameAt(base::ByteSpan table, std::uint32_t offset) {
  std::string name;
  // Offsets count from the end of the 12-byte header. The name ends at a zero byte, or at the end
  // of the table if none comes.
  for (size_t i = 12 + offset; i < table.size() && table[i] != 0; ++i) name += static_cast<char>(table[i]);
  return name;
}

std::vector<TableEntry> ReadEntries(base::ByteSpan table) {
  base::ByteReader in(table);
  EXPECT_EQ(in.U32(), 65000u);
  EXPECT_EQ(in.U32(), 1u);
  EXPECT_EQ(in.U32(), table.size() - 12);
  const std::uint32_t count = in.U32();
  std::vector<TableEntry> entries;
  // The reader's state ends the loop too, so a wrong count in a short table cannot keep it
  // running.
  for (std::uint32_t i = 0; i < count && in; ++i) {
    TableEntry entry;
    entry.name = NameAt(table, in.U32());
    entry.parameters = in.U32();
    entry.slot = in.U16();
    entry.call = in.U16();
    EXPECT_EQ(in.U16(), 0);
    entry.count = in.U16();
    entry.optional = in.U16();
    entry.kind = in.U16();
    EXPECT_EQ(in.U32(), 0u);
    entry.result = in.U32();
    EXPECT_EQ(in.U32(), 1u);
    in.Bytes(12);
    entries.push_back(entry);
  }
  EXPECT_TRUE(in);
  return entries;
}

std::uint32_t ParameterCode(base::ByteSpan table, const TableEntry& entry, int index) {
  // A parameter record takes 24 bytes, with the name's offset first and the type code after it:
  // index 3 starts 72 bytes into the list.
  base::ByteReader in(table.subspan(12 + entry.parameters + index * 24u));
  in.U32();
  return in.U32();
}

// A property can have two entries of the same name, so the kind is needed as well: 2 finds the
// read and 4 the write. The result refers into `entries`, which has to outlive it.
const TableEntry& Find(const std::vector<TableEntry>& entries, const std::string& name, std::uint16_t kind = 1) {
  for (const TableEntry& entry : entries)
    if (entry.name == name && entry.kind == kind) return entry;
  throw std::runtime_error("no entry " + name);
}

TEST(MethodTable, HoldsEveryEntryInSlotOrder) {
  const auto table = MethodTableResource();
  const auto entries = ReadEntries(table);
  ASSERT_EQ(entries.size(), 728u);
  int expected = 7;
  for (const TableEntry& entry : entries) {
    // Slots 354 and 355 have no entry. The 347 entries before them fill 7 to 353, and the other
    // 381 fill 356 to 736.
    if (expected == 354) expected = 356;
    EXPECT_EQ(entry.slot, expected++) << entry.name;
  }
  const TableEntry& find = Find(entries, "FindText");
  EXPECT_EQ(find.call, 22);
  EXPECT_EQ(find.count, 4);
  EXPECT_EQ(find.optional, 1);
  EXPECT_EQ(find.result, 0x80u);
  EXPECT_EQ(NameAt(table, base::ByteReader(base::ByteSpan(table).subspan(12 + find.parameters)).U32()), "SearchFor");
  EXPECT_EQ(ParameterCode(table, find, 0), 0x104u);
  EXPECT_EQ(ParameterCode(table, find, 3), 0x107u);

  const TableEntry& write = Find(entries, "SpacesPerTab", 4);
  EXPECT_EQ(write.count, 1);
  EXPECT_EQ(write.result, 5u);
  EXPECT_EQ(base::ByteReader(base::ByteSpan(table).subspan(12 + write.parameters)).U32(), 0u);
  EXPECT_EQ(ParameterCode(table, write, 0), 0x980u);
  // A property's write lies in the slot right after its read.
  EXPECT_EQ(Find(entries, "SpacesPerTab", 2).slot + 1, write.slot);

  const TableEntry& strings = Find(entries, "WaitForStrings");
  EXPECT_EQ(strings.call, 17);
  EXPECT_EQ(ParameterCode(table, strings, 0), 0x4004u);
  EXPECT_EQ(Find(entries, "Break").call, 17);
  EXPECT_EQ(Find(entries, "Break").parameters, 0u);
  EXPECT_EQ(ParameterCode(table, Find(entries, "ReadLine"), 2), 7u);
  EXPECT_EQ(Find(entries, "Wait").optional, 1);
}

TEST(ReferencePage, InTheDocumentsIsTheTablesOwn) {
  const char* root = std::getenv("SUITE_ROOT");
  ASSERT_NE(root, nullptr);
  // Opened as binary so that line ends are compared as they are stored.
  std::ifstream file(std::string(root) + "/docs/automation.md", std::ios::binary);
  std::stringstream stored;
  stored << file.rdbuf();
  // Should the table change, the page is made again with: build/win64/terminal/automation/object/describe_members
  // reference docs/automation.md
  EXPECT_EQ(stored.str(), ReferencePage());
}

}  // namespace
}  // namespace terminal::automation
