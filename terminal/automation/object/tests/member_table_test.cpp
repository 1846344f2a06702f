/*
 * Pins the layout of the automation member table. The first test walks the rows in order and
 * counts slots along with them, so a row added, dropped or moved shows up as a shifted number. The
 * others look rows up by name, dispatch identifier and member to check that these lookups agree
 * and that signatures keep their shape.
 */
#include "terminal/automation/object/member_table.h"

#include <gtest/gtest.h>

#include <set>

#include "base/text.h"

namespace terminal::automation {
namespace {

TEST(MemberTable, SlotsAscendWithOneGapAndPropertiesTakeTwo) {
  const auto rows = MemberRows();
  // Slots 7 to 736 less the two skipped make 728; 301 of these are the second slots of properties,
  // which leaves 427 rows.
  ASSERT_EQ(rows.size(), 728 - 301);
  EXPECT_EQ(rows.front().slot, 7);
  int expected = 7;
  for (const MemberRow& row : rows) {
    // Slots 354 and 355 stay unused. The count must land on 354 exactly: a property at 353 would
    // carry it to 355 and fail the next row.
    if (expected == 354) expected = 356;
    EXPECT_EQ(row.slot, expected) << row.name;
    // Access is not looked at, so a read-only property takes two slots as well.
    expected += row.kind == MemberKind::Property ? 2 : 1;
  }
  EXPECT_EQ(expected, 737);
  EXPECT_EQ(RowOf(Member::ZmodemSendFile).slot, 99);
  EXPECT_EQ(RowOf(Member::AllowScriptInterrupt).slot, 100);
  EXPECT_EQ(RowOf(Member::SettingsAuthor).slot, 356);
  EXPECT_EQ(RowOf(Member::Activate).slot, 556);
  EXPECT_EQ(RowOf(Member::GetPropertyInformation).slot, 580);
  EXPECT_EQ(RowOf(Member::WebSecurity).slot, 735);
}

TEST(MemberTable, NamesAreUniqueAndFoundIgnoringCase) {
  std::set<std::string> names;
  for (const MemberRow& row : MemberRows()) {
    EXPECT_TRUE(names.insert(base::ToLower(row.name)).second) << row.name;
    EXPECT_EQ(FindMember(base::ToUpper(row.name)), row.member);
    // Fails if two members share a dispatch identifier, since only one of them could come back.
    EXPECT_EQ(MemberOfDispatchId(DispatchIdOf(row.member)), row.member);
  }
  EXPECT_FALSE(FindMember("NoSuchMember"));
  EXPECT_FALSE(MemberOfDispatchId(0));
}

TEST(MemberTable, OptionalParametersComeLast) {
  struct Case {
    Member member;
    int parameters;
    int optional;
  };
  // Wait and WaitForSilence have one more Variant than may be left out.
  const Case cases[] = {{Member::FindText, 4, 1},       {Member::ReadLine, 3, 3},       {Member::Wait, 2, 1},
                        {Member::WaitForSilence, 3, 2}, {Member::Dial, 10, 9},          {Member::Break, 0, 0},
                        {Member::WaitForStrings, 3, 2}, {Member::ConnectTemplate, 2, 1}};
  for (const Case& c : cases) {
    const MemberRow& row = RowOf(c.member);
    EXPECT_EQ(row.parameters.size(), c.parameters) << row.name;
    EXPECT_EQ(row.OptionalCount(), c.optional) << row.name;
  }
  EXPECT_EQ(RowOf(Member::VersionString).type, ValueType::String);
  EXPECT_EQ(RowOf(Member::VersionString).access, Access::ReadOnly);
  EXPECT_EQ(RowOf(Member::WindowHandle).type, ValueType::Long);
  EXPECT_EQ(RowOf(Member::GetToolbar).type, ValueType::Variant);
  EXPECT_EQ(RowOf(Member::FindText).type, ValueType::Integer);
}

}  // namespace
}  // namespace terminal::automation
