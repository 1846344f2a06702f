/*
 * Checks the member table that automation calls are looked up in, both as the whole list from
 * Members() and one slot at a time through MemberAtSlot(). Whole-table tests cover the run of
 * slots, the family sizes, the ids and the names, while tables of cases pin chosen slots to their
 * setting or command. The tests share no state and can run in any order.
 */
#include "hostsession/shell/automation/members.h"

#include <gtest/gtest.h>

#include <set>

namespace hostsession::automation {
namespace {

TEST(Members, EverySlotBetweenTheDispatchOperationsAndTheDestructorHasOneMember) {
  const auto members = Members();
  ASSERT_EQ(members.size(), size_t{kLastMemberSlot - kFirstMemberSlot + 1});
  // The member at index i must sit at the first slot plus i, so a gap, a repeat or a swap fails
  // even when the total is right.
  for (size_t i = 0; i < members.size(); ++i) EXPECT_EQ(members[i].slot, kFirstMemberSlot + int(i));
}

TEST(Members, TheFamiliesHaveTheirSizes) {
  int commands = 0, numberPairs = 0, textPairs = 0;
  for (const Member& member : Members()) {
    commands += member.kind == MemberKind::Command;
    // Only getters are counted, one for each pair. The 262 number and 75 text pairs fill 674
    // slots, as many as lie from 221 to 894.
    numberPairs += member.kind == MemberKind::NumberGetter;
    textPairs += member.kind == MemberKind::TextGetter;
  }
  EXPECT_EQ(commands, 205);
  EXPECT_EQ(numberPairs, 262);
  EXPECT_EQ(textPairs, 75);
}

TEST(Members, SettingPairsFollowEachOther) {
  struct Case {
    int slot;
    MemberKind kind;
    int setting;
  };
  // Settings have gaps, so a slot does not follow from its setting by arithmetic: slot 233 is
  // twelve slots, or six pairs, after setting 0 but holds setting 7.
  const Case cases[] = {
      {221, MemberKind::NumberGetter, 0},   {222, MemberKind::NumberSetter, 0},   {233, MemberKind::NumberGetter, 7},
      {893, MemberKind::NumberGetter, 480}, {894, MemberKind::NumberSetter, 480},
  };
  for (const Case& c : cases) {
    const Member* member = MemberAtSlot(c.slot);
    ASSERT_NE(member, nullptr) << c.slot;
    EXPECT_EQ(member->kind, c.kind) << c.slot;
    EXPECT_EQ(member->number, c.setting) << c.slot;
  }
  // A setter shares its getter's id; the next slot has an id of its own.
  EXPECT_TRUE(MemberAtSlot(234)->propertyPut && MemberAtSlot(234)->id == 233);
  // Ids counted one after another would give 234 to this slot, because the setter before it used
  // up none.
  EXPECT_NE(MemberAtSlot(235)->id, 234);
}

TEST(Members, CommandMembersTakeTheirParametersFromTheirWords) {
  struct Case {
    int slot;
    int command;
    std::vector<ValueType> parameters;
    ValueType result;
  };
  using V = ValueType;
  // Slots 217 and 218 both lead to command 165, so a command number does not identify one member.
  const Case cases[] = {
      {9, 157, {V::Text, V::Number, V::Number, V::Number, V::Number, V::Number, V::Number}, V::Number},
      {16, 1, {}, V::None},
      {37, 22, {}, V::None},
      {80, 65, std::vector(11, V::Number), V::None},
      {179, 172, {V::Number, V::Number, V::Number}, V::Text},
      {215, 238, {V::Text}, V::Number},
      {217, 165, {V::Number}, V::Number},
      {218, 165, {V::Number}, V::Number},
  };
  for (const Case& c : cases) {
    const Member* member = MemberAtSlot(c.slot);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->number, c.command) << c.slot;
    EXPECT_EQ(member->parameters, c.parameters) << c.slot;
    EXPECT_EQ(member->result, c.result) << c.slot;
  }
  // The flag stands apart from the result type: slot 9 is boolean although its result is listed as
  // a Number.
  EXPECT_TRUE(MemberAtSlot(9)->boolean);
  EXPECT_FALSE(MemberAtSlot(164)->boolean);
}

TEST(Members, IdsAvoidTheDirectCommandBitAndNamesAreUnique) {
  std::set<std::string> names;
  for (const Member& member : Members()) {
    // A direct call carries this bit in its id, as 0x60028005 does for command 5.
    EXPECT_EQ(member.id & 0x8000, 0);
    // Setters are left out because they answer to their getter's name; insert reports false for a
    // name already seen.
    if (!member.propertyPut) EXPECT_TRUE(names.insert(member.name).second) << member.name;
  }
  EXPECT_EQ(MemberAtSlot(6), nullptr);
  EXPECT_EQ(MemberAtSlot(895), nullptr);
}

}  // namespace
}  // namespace hostsession::automation
