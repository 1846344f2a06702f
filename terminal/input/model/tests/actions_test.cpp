#include <gtest/gtest.h>

#include "terminal/common/settings/settings.h"
#include "terminal/input/model/action_text.h"
#include "terminal/input/model/command_table.h"

namespace terminal {
namespace {

using Kind = ActionItem::Kind;

class Actions : public testing::Test {
  void SetUp() override { LoadSettingTable(); }
};

TEST_F(Actions, StoredForm) {
  const base::ByteVector text{0x0D, 0, 6, 0, 9, 0, 0x17, 6, 0, 'D', 'a', 'b', 'c'};
  EXPECT_EQ(ActionToBinary(*MakeAction({ActionItem::Of(Kind::Text, "abc")})), text);
  EXPECT_EQ(ActionToBinary({}), (base::ByteVector{9, 0, 6, 0, 5, 0, 18, 230, 0}));
  EXPECT_EQ(ActionFromBinary(ActionToBinary({})), KeyAction{CommandId::Nothing});

  const base::ByteVector kDamaged[] = {
      {9, 0, 7, 0, 5, 0, 18, 230, 0},                       // another type
      {14, 0, 6, 0, 5, 0, 18, 73, 0, 5, 0, 18, 112, 0},     // a script command without its text
      {7, 0, 6, 0, 0, 0, 99},                               // an element that would not advance
      {10, 0, 6, 0, 6, 0, 0x17, 9, 0, 'D'},                 // data past the end of its element
      {13, 0, 6, 0, 9, 0, 0x17, 6, 0, 'X', 'a', 'b', 'c'},  // no data element
      {20, 0, 6, 0, 5, 0, 18, 230, 0},                      // cut short
  };
  for (const base::ByteVector& bytes : kDamaged) EXPECT_FALSE(ActionFromBinary(bytes));
}

TEST_F(Actions, EveryKindOfItemSurvivesBothForms) {
  const KeyAction action =
      *MakeAction({ActionItem::Of(CommandId::EditCopy), ActionItem::Of(Kind::Text, "a\r\"^\\$1\xE4"),
                   ActionItem::Of(Kind::Text, "b"), ActionItem::Of(Kind::BasicScript, "c:\\a\"b.nbs"),
                   ActionItem::Of(Kind::YclScript, "x", "y z"), ActionItem::Of(Kind::YclCommand, "DISPLAY \"^M\""),
                   ActionItem::Of(Kind::BasicCommand, "Beep"), ActionItem::Of(CommandId::ToggleConnection)});
  EXPECT_EQ(ActionFromBinary(ActionToBinary(action)), action);
  EXPECT_EQ(ParseActionList(ActionToText(action)), action);
}

TEST_F(Actions, TextForm) {
  EXPECT_EQ(ActionToText(*ParseActionList("editcopy 'ab'")), "EditCopy \"ab\" ");
  EXPECT_EQ(ParseActionList("\"^M^(27)x''\"")->Items()[0].text, "\r\033x''");
  size_t position = 0;
  EXPECT_FALSE(ParseActionList("VtUp NBScript \"a\" 7", &position));
  EXPECT_EQ(position, 5u);
  EXPECT_FALSE(ParseActionList("\"^(27\""));
  EXPECT_FALSE(ParseActionList("\"^(300)\""));  // no byte has that number
  EXPECT_EQ(ParseActionList("\"^(255)\"")->Items()[0].text, "\xFF");
}

TEST_F(Actions, ACopyIsIndependent) {
  KeyAction original = *ParseActionList("'a'");
  const KeyAction copy = original;
  ASSERT_TRUE(original.Append(ActionItem::Of(CommandId::Return)));
  EXPECT_EQ(copy.Items().size(), 1u);
}

TEST_F(Actions, LinkedCommandsFollowWithinTheirPermissions) {
  SetCommandState(CommandId::PreferencesSetup, false, true);
  EXPECT_FALSE(IsCommandAvailable(CommandId::ConnectPreferences));
  EXPECT_TRUE(FindCommandDescriptor(CommandId::PreferencesSetup).restricted);
  EXPECT_FALSE(FindCommandDescriptor(CommandId::ConnectPreferences).restricted);
  EXPECT_EQ(CountChangedSettings(), Restrictions::ByUser);

  SetCommandState(CommandId::PhoneDirectory, false, false);
  SetSettingInternal(SettingId::EnableYcl, false);
  SetCommandState(CommandId::PhoneDirectory, true, false);
  EXPECT_TRUE(IsCommandAvailable(CommandId::PhoneDirectory));
  EXPECT_FALSE(IsCommandAvailable(CommandId::ConnectionDial));
}

}  // namespace
}  // namespace terminal
