// The stored tables against the rows they come from, and the program's copy of them against both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "terminal/common/settings/rows/setting_table_rows.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/common/settings/settings.h"

namespace terminal {
namespace {

TEST(SettingTables, ProgramResourcesHoldTheRowsAsTheyAre) {
  const char* root = std::getenv("SUITE_ROOT");
  ASSERT_NE(root, nullptr);
  const std::string path = std::string(root) + "/terminal/program/setting_tables/setting_tables.rc";
  std::ifstream in(path, std::ios::binary);
  std::stringstream stored;
  // A file that cannot be opened leaves this text empty and so fails below as a difference. Binary
  // mode on both streams keeps line ends as they are.
  stored << in.rdbuf();
  const std::string expected = SettingTablesScript(EncodeSettingTables());
  if (stored.str() != expected) {
    std::ofstream("setting_tables.rc", std::ios::binary) << expected;
    FAIL() << path << " differs from the rows; the script they give is in setting_tables.rc of the test's folder";
  }
}

TEST(SettingTables, StoredSizesAreThoseOfTheLayout) {
  const StoredSettingTables tables = EncodeSettingTables();
  // These numbers are fixed, so a new row or keyword has to change them too. The keyword bytes are
  // 2 for the count, 5 for each of the 328 entries and 5310 for the keywords: 2 + 1640 + 5310 =
  // 6952.
  EXPECT_EQ(tables.items.size(), 663u * 60u);
  EXPECT_EQ(tables.keywords.size(), 6952u);
  EXPECT_EQ(tables.keywords[0] | tables.keywords[1] << 8, 328);
}

TEST(SettingTables, TableNumbersUseTwoBiasedBytes) {
  // 0x22 is 2 and 0xB6 is 150 above the bias of 32, and 2 * 223 + 150 = 596.
  const std::uint8_t bytes[] = {0x22, 0xB6};
  EXPECT_EQ(GetTableNumber(bytes), 596);
  const std::uint8_t lowest[] = {32, 32};
  EXPECT_EQ(GetTableNumber(lowest), 0);
}

TEST(SettingTables, LoadedItemsAreTheRows) {
  LoadSettingTable();
  // What the rows do not say themselves.
  const auto derived = (SettingFlags(SettingFlag::HasKeyword) | SettingFlag::HasHelp | SettingFlag::DisplayNames |
                        SettingFlag::Named | SettingFlag::Listed | SettingFlag::ReadableProperty |
                        SettingFlag::WritableProperty | SettingFlag::Changeable | SettingFlag::Unlockable)
                           .Bits();
  ASSERT_EQ(SettingCount(), SettingRows().size());
  for (const SettingRow& row : SettingRows()) {
    SCOPED_TRACE(static_cast<int>(row.id));
    const SettingItem& item = GetSettingItem(row.id);
    EXPECT_EQ(item.type, row.shape.type);
    EXPECT_EQ(item.size, row.shape.size);
    EXPECT_EQ(item.internalName, row.internalName);
    EXPECT_EQ(item.externalName, row.externalName);
    EXPECT_EQ(item.minimum, row.shape.minimum);
    EXPECT_EQ(item.maximum, row.shape.maximum);
    EXPECT_EQ(item.defaultValue, row.shape.defaultValue);
    EXPECT_EQ(item.defaultText, row.shape.defaultText);
    EXPECT_EQ(item.displayNames, row.shape.displayNames);
    EXPECT_EQ(item.flags.Bits() & ~derived, row.flags.Bits() & ~derived);
    // Booleans are skipped since they take their names from the first item; None is compared
    // because it keeps its own list.
    if (row.shape.type != SettingType::Boolean || row.id == SettingId::None) {
      EXPECT_TRUE(std::ranges::equal(item.valueNames, row.shape.valueNames));
    }
  }
  // Every truth value is named by the first item.
  EXPECT_EQ(GetSettingText(NameForm::Script, SettingId::Online, 1), "YES");
}

TEST(SettingTables, PlacesWhatHasNoFixedOffsetBehindTheFixedPart) {
  LoadSettingTable();
  // Baud is the first item placed at load, so it starts exactly where the fixed part ends.
  EXPECT_EQ(GetSettingItem(SettingId::Baud).offset, kRecordFixedPart);
  int end = 0;
  for (std::size_t n = 0; n < SettingCount(); ++n) {
    const SettingItem& item = GetSettingItem(SettingId(static_cast<int>(n)));
    // An item without a size takes up no room, so its offset proves nothing.
    if (item.size == 0) continue;
    SCOPED_TRACE(n);
    const bool perSession = item.flags.Has(SettingFlag::PerSession);
    EXPECT_EQ(item.offset < kRecordFixedPart, perSession);
    if (!perSession) EXPECT_EQ(item.offset % 4, 0);
    // The same overlap test as in NextFixedOffset, for bytes 752 to 755.
    EXPECT_FALSE(item.offset < kRecordSizeWord + 4 && item.offset + item.size > kRecordSizeWord);
    end = std::max(end, item.offset + item.size);
  }
  // The record ends with its last item, without padding behind it.
  EXPECT_EQ(end, SettingRecordSize());
  // The stored table has 0 as the order of each item, so these numbers come from loading.
  EXPECT_EQ(GetSettingItem(SettingId(344)).order, 1);
  EXPECT_EQ(GetSettingItem(SettingId(1)).order, 27);
}

TEST(SettingTables, KeywordsComeFromTheStoredTable) {
  LoadSettingTable();
  ASSERT_EQ(SettingKeywords().size(), 328u);
  EXPECT_EQ(GetSettingKeyword(SettingId(5)), "ALERT");
  // Setting 106 has neither a keyword nor an internal name, so its number is the last resort.
  EXPECT_EQ(GetSettingKeyword(SettingId(106)), "Mode 106");
  const SettingKeyword* baud = FindSettingKeyword("BAUD");
  ASSERT_NE(baud, nullptr);
  EXPECT_EQ(baud->id, SettingId::Baud);
  // 0x6F is every keyword flag but Ignored: 0x01 + 0x02 + 0x04 + 0x08 + 0x20 + 0x40.
  EXPECT_EQ(baud->flags.Bits(), 0x6Fu);
  // A setting with only a keyword that is not its preferred one has none for descriptions.
  EXPECT_TRUE(GetSettingItem(SettingId::Answerback).flags.Has(SettingFlag::HasKeyword));
  EXPECT_FALSE(GetSettingItem(SettingId::EventTrace).flags.Has(SettingFlag::HasKeyword));
}

// Each in a process of its own, since the table is loaded once.
class BrokenTables : public ::testing::TestWithParam<int> {};

TEST_P(BrokenTables, LeaveNoSettingsAndStoresRefuse) {
  // This style starts the test program anew for the child, which therefore begins with no table
  // loaded.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const StoredSettingTables tables = EncodeSettingTables();
  base::ByteSpan items = tables.items;
  base::ByteSpan keywords = tables.keywords;
  switch (GetParam()) {
    case 0:
      items = {};
      keywords = {};
      break;  // no resources
    case 1:
      items = items.first(items.size() - 1);
      break;  // not whole items
    case 2:
      // The 327 entries before the cut are whole but must be dropped too, and so must the items,
      // which are intact in this case.
      keywords = keywords.first(keywords.size() - 3);
      break;  // cut in an entry
  }
  // Exit status 0 stands for all checks passing in the child: nothing loaded, the text refused and
  // Online read as 0.
  EXPECT_EXIT(
      {
        LoadSettingTable({items, keywords, BuiltInSettingTables().programText});
        const bool empty = SettingCount() == 0 && SettingOrder().empty() && SettingKeywords().empty();
        const bool refused = PutSettingText(SettingId::Answerback, "x", CurrentSettings()) == SettingError::BadValue;
        PutSettingValue(SettingId::Online, 0, CurrentSettings());
        std::exit(empty && refused && GetSettingValueIn(SettingId::Online, CurrentSettings()) == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The values are the case labels of the switch above; a new case runs only if its number is added
// here.
INSTANTIATE_TEST_SUITE_P(Missing, BrokenTables, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace terminal
