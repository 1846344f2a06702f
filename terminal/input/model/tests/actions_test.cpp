/*
 * Checks that an action, a list of commands, texts and scripts, comes through its two written
 * forms unchanged: the binary record and the text list. The hand-built byte arrays pin down the
 * record's layout, nested elements whose lengths count their own heads, and show which damage
 * rejects the whole action and which costs a single item. The last two tests check that a copied
 * action shares nothing with its original and that switching a command carries over to the
 * commands linked to it.
 */
#include <gtest/gtest.h>

#include "base/byte_writer.h"
#include "terminal/common/settings/settings.h"
#include "terminal/input/model/action_text.h"
#include "terminal/input/model/command_table.h"

namespace terminal {
namespace {

using Kind = ActionItem::Kind;

// The setting table is loaded before each test, ahead of the calls that read or change settings
// and command states.
class Actions : public testing::Test {
  void SetUp() override { LoadSettingTable(); }
};

TEST_F(Actions, StoredForm) {
  // 13 bytes in all: 4 for the total length and the type 6, then a text element of 9 bytes, which
  // is 3 of head and 6 of data. The data element inside is again 3 of head and the 3 letters.
  const base::ByteVector text{0x0D, 0, 6, 0, 9, 0, 0x17, 6, 0, 'D', 'a', 'b', 'c'};
  EXPECT_EQ(ActionToBinary(*MakeAction({ActionItem::Of(Kind::Text, "abc")})), text);
  // An empty action is written as one command element, and that element reads back as Nothing.
  EXPECT_EQ(ActionToBinary({}), (base::ByteVector{9, 0, 6, 0, 5, 0, 18, 230, 0}));
  EXPECT_EQ(ActionFromBinary(ActionToBinary({})), KeyAction{CommandId::Nothing});

  // Each array breaks one rule and must be refused as a whole. In the third, the element has 6
  // bytes, which leaves 3 after its head, but the data inside claims 9.
  const base::ByteVector kDamaged[] = {
      {9, 0, 7, 0, 5, 0, 18, 230, 0},                       // another type
      {14, 0, 6, 0, 5, 0, 18, 73, 0, 5, 0, 18, 112, 0},     // a script command without its text
      {10, 0, 6, 0, 6, 0, 0x17, 9, 0, 'D'},                 // data past the end of its element
      {13, 0, 6, 0, 9, 0, 0x17, 6, 0, 'X', 'a', 'b', 'c'},  // no data element
      {20, 0, 6, 0, 5, 0, 18, 230, 0},                      // cut short
  };
  for (const base::ByteVector& bytes : kDamaged) EXPECT_FALSE(ActionFromBinary(bytes));
  // An element shorter than its head is passed over, and the walk goes on to the next.
  EXPECT_EQ(ActionFromBinary(base::ByteVector{12, 0, 6, 0, 0, 0, 99, 5, 0, 18, 112, 0}), KeyAction{CommandId{112}});
}

// A stored script's first text is its file, cut at 256 characters; its second text may be missing or damaged.
TEST_F(Actions, StoredScriptsWithoutTheirTexts) {
  // The length is passed apart from the text so that a case can give a wrong one. A right one is 3
  // more than the text, as in 8 for "f.nbs".
  const auto data = [](uint8_t tag, std::string_view text, size_t length) {
    return base::ByteWriter{}.U16(static_cast<uint16_t>(length)).U8(tag).Text(text).Take();
  };
  // The 3 is the element's own head: two bytes of length and one of tag.
  const auto element = [](uint8_t tag, const std::vector<base::ByteVector>& parts) {
    base::ByteWriter payload;
    for (const base::ByteVector& part : parts) payload.Bytes(part);
    return base::ByteWriter{}.U16(static_cast<uint16_t>(3 + payload.Size())).U8(tag).Bytes(payload.View()).Take();
  };
  // The 4 covers the total length and the type.
  const auto stored = [](const std::vector<base::ByteVector>& elements) {
    base::ByteWriter body;
    for (const base::ByteVector& part : elements) body.Bytes(part);
    return base::ByteWriter{}.U16(static_cast<uint16_t>(4 + body.Size())).U16(6).Bytes(body.View()).Take();
  };
  const base::ByteVector paste = base::ByteWriter{}.U16(5).U8(18).U16(uint16_t(CommandId::EditPaste)).Take();
  const std::string longName(300, 'n');
  // items is nullopt where the whole action must be refused. A BASIC script (tag 21) without a
  // usable file is dropped and the rest is kept, but a command-language script (tag 34) without
  // one rejects everything. A bad second text leaves the argument empty.
  const struct {
    const char* what;
    base::ByteVector bytes;
    std::optional<std::vector<ActionItem>> items;
  } kCases[] = {
      {"a BASIC script without its file", stored({element(21, {}), paste}), {{ActionItem::Of(CommandId::EditPaste)}}},
      {"a BASIC script whose file is not data",
       stored({element(21, {data('X', "f", 4)}), paste}),
       {{ActionItem::Of(CommandId::EditPaste)}}},
      {"a macro that runs past its element",
       stored({element(21, {data('D', "f.nbs", 8), data('D', "m", 50)})}),
       {{ActionItem::Of(Kind::BasicScript, "f.nbs", "")}}},
      {"arguments that are not data",
       stored({element(34, {data('D', "g.ycl", 8), data('X', "a", 4)}), paste}),
       {{ActionItem::Of(Kind::YclScript, "g.ycl", ""), ActionItem::Of(CommandId::EditPaste)}}},
      {"a long file",
       stored({element(34, {data('D', longName, 303), data('D', "a", 4)})}),
       {{ActionItem::Of(Kind::YclScript, longName.substr(0, 256), "a")}}},
      {"a command-language script without its file", stored({element(34, {}), paste}), std::nullopt},
  };
  for (const auto& [what, bytes, items] : kCases) {
    const auto action = ActionFromBinary(bytes);
    // Both sides must agree on whether there is an action before it is dereferenced below.
    ASSERT_EQ(action.has_value(), items.has_value()) << what;
    if (items) EXPECT_EQ(action->Items(), *items) << what;
  }
}

TEST_F(Actions, EveryKindOfItemSurvivesBothForms) {
  // The items are the difficult ones: two texts in a row that must not merge, control and escape
  // characters, a byte above 0x7F, and a script without a macro right before another item.
  const KeyAction action =
      *MakeAction({ActionItem::Of(CommandId::EditCopy), ActionItem::Of(Kind::Text, "a\r\"^\\$1\xE4"),
                   ActionItem::Of(Kind::Text, "b"), ActionItem::Of(Kind::BasicScript, "c:\\a b.nbs"),
                   ActionItem::Of(Kind::YclScript, "x", "y z"), ActionItem::Of(Kind::YclCommand, "DISPLAY \"^M\""),
                   ActionItem::Of(Kind::BasicCommand, "Beep"), ActionItem::Of(CommandId::ToggleConnection)});
  EXPECT_EQ(ActionFromBinary(ActionToBinary(action)), action);
  EXPECT_EQ(ParseActionList(ActionToText(action)), action);
}

// A script is written as its command, its file as it stands and, when it has any, its macro or arguments.
TEST_F(Actions, TextFormOfScripts) {
  const struct {
    std::vector<ActionItem> items;
    std::string text;
  } kCases[] = {
      {{ActionItem::Of(Kind::BasicScript, "c:\\dir\\a.nbs")}, "NBScript \"c:\\dir\\a.nbs\" "},
      {{ActionItem::Of(Kind::BasicScript, "a.nbs", "Main")}, "NBScript \"a.nbs\" \"Main\" "},
      {{ActionItem::Of(Kind::YclScript, "\\\\host\\s.ycl")}, "YCLScript \"\\\\host\\s.ycl\" "},
      {{ActionItem::Of(Kind::YclScript, "s.ycl", "1 \"two\""), ActionItem::Of(CommandId::EditCopy)},
       "YCLScript \"s.ycl\" \"1 \"\"two\"\"\" EditCopy "},
      // A text after the script would be taken for its macro.
      {{ActionItem::Of(Kind::BasicScript, "a.nbs"), ActionItem::Of(Kind::Text, "hi")},
       "NBScript \"a.nbs\" \"\" \"hi\" "},
  };
  // Each row is checked in both directions, so the empty macro that keeps "hi" apart from the
  // script must read back as no macro.
  for (const auto& [items, text] : kCases) {
    const KeyAction action = *MakeAction(items);
    EXPECT_EQ(ActionToText(action), text);
    ASSERT_TRUE(ParseActionList(text)) << text;
    EXPECT_EQ(ParseActionList(text)->Items(), items) << text;
  }
  // Texts written earlier doubled the escape characters of the file and always gave the second text.
  for (const auto& [old, file] : {std::pair{"NBScript \"c:\\\\dir\\\\a.nbs\" \"\" ", "c:\\dir\\a.nbs"},
                                  std::pair{"YCLScript \"s.ycl\" \"\" EditCopy ", "s.ycl"}}) {
    ASSERT_TRUE(ParseActionList(old)) << old;
    // A copy, as the parsed action is a temporary that is gone after this statement.
    const std::vector<ActionItem> items = ParseActionList(old)->Items();
    EXPECT_EQ(items[0].text, file) << old;
    EXPECT_EQ(items[0].argument, "") << old;
  }
}

// "???" would read back as nothing, so a command without a name is written by its number.
TEST_F(Actions, ACommandWithoutANameKeepsItsNumber) {
  // Looks for the first number from 1 up to, but not including, None whose name is empty, so the
  // test does not depend on one particular gap in the names.
  int unnamed = 1;
  while (unnamed < base::ToNumber(CommandId::None) && !GetCommandName(static_cast<CommandId>(unnamed)).empty())
    ++unnamed;
  ASSERT_LT(unnamed, base::ToNumber(CommandId::None));
  const KeyAction action =
      *MakeAction({ActionItem::Of(CommandId::EditCopy), ActionItem::Of(static_cast<CommandId>(unnamed))});
  const std::string text = ActionToText(action);
  EXPECT_EQ(text, "EditCopy #" + std::to_string(unnamed) + " ");
  EXPECT_EQ(ParseActionList(text), action);
}

TEST_F(Actions, TextForm) {
  // Command names are read without regard to case and texts in either kind of quote, but both are
  // written in one form.
  EXPECT_EQ(ActionToText(*ParseActionList("editcopy 'ab'")), "EditCopy \"ab\" ");
  // ^M is a carriage return and ^(27) the byte 27; single quotes inside double ones stand for
  // themselves.
  EXPECT_EQ(ParseActionList("\"^M^(27)x''\"")->Items()[0].text, "\r\033x''");
  size_t position = 0;
  // A script needs no macro, so the fault is the 7 after it.
  EXPECT_FALSE(ParseActionList("VtUp NBScript \"a\" 7", &position));
  // The offset of the 7: 5 for "VtUp " and 9 for the script command with its space, then 4 for the
  // quoted file with its space.
  EXPECT_EQ(position, 18u);
  EXPECT_FALSE(ParseActionList("VtUp NBScript 7", &position));
  // With no file at all, the fault is put at the script command and not at the 7 behind it.
  EXPECT_EQ(position, 5u);
  EXPECT_FALSE(ParseActionList("\"^(27\""));
  EXPECT_FALSE(ParseActionList("\"^(300)\""));  // no byte has that number
  EXPECT_EQ(ParseActionList("\"^(255)\"")->Items()[0].text, "\xFF");
}

TEST_F(Actions, ACopyIsIndependent) {
  KeyAction original = *ParseActionList("'a'");
  const KeyAction copy = original;
  // The original changes after the copy was taken, so shared items would show up as a second item
  // in the copy.
  ASSERT_TRUE(original.Append(ActionItem::Of(CommandId::Return)));
  EXPECT_EQ(copy.Items().size(), 1u);
}

TEST_F(Actions, LinkedCommandsFollowWithinTheirPermissions) {
  // Switching off PreferencesSetup takes ConnectPreferences away too, but the restricted mark
  // stays with the command it was set on.
  SetCommandState(CommandId::PreferencesSetup, false, true);
  EXPECT_FALSE(IsCommandAvailable(CommandId::ConnectPreferences));
  EXPECT_TRUE(FindCommandDescriptor(CommandId::PreferencesSetup).restricted);
  EXPECT_FALSE(FindCommandDescriptor(CommandId::ConnectPreferences).restricted);
  EXPECT_EQ(CountChangedSettings(), Restrictions::ByUser);

  SetCommandState(CommandId::PhoneDirectory, false, false);
  SetSettingInternal(SettingId::EnableYcl, false);
  // Switching PhoneDirectory back on does not bring ConnectionDial with it while EnableYcl is off.
  SetCommandState(CommandId::PhoneDirectory, true, false);
  EXPECT_TRUE(IsCommandAvailable(CommandId::PhoneDirectory));
  EXPECT_FALSE(IsCommandAvailable(CommandId::ConnectionDial));
}

}  // namespace
}  // namespace terminal
