/*
 * Drives the key and mouse tables end to end: key names are parsed to key codes, looked up or
 * bound in a key map, and turned into the bytes of the chosen terminal type. Many tests work on
 * the current key map, so the fixture loads the settings and that map anew before each of them;
 * tests that need an unusual table load or make their own. Older stored records are built byte by
 * byte and read into the current map. The last tests take the compose pairs, the Thai input check
 * and the mouse map.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/byte_writer.h"
#include "base/text.h"
#include "terminal/common/settings/settings.h"
#include "terminal/input/model/action_text.h"
#include "terminal/input/model/command_table.h"
#include "terminal/input/model/compose.h"
#include "terminal/input/model/key_map.h"
#include "terminal/input/model/key_text.h"
#include "terminal/input/model/mouse_map.h"
#include "terminal/input/model/older_key_records.h"
#include "terminal/input/model/terminal_keys.h"

namespace terminal {
namespace {

// Drops the parser's error, so a misspelt name is not reported here.
Key KeyNamed(std::string_view text) { return ParseKeySpec(text).key; }

class Keys : public testing::Test {
 protected:
  // The settings come first: Choose writes the terminal type into them and then loads the key map
  // for it.
  void SetUp() override {
    LoadSettingTable();
    Choose(TerminalType::Vt400Seven);
  }

  // The reload has to follow the change of type, as the tests read the new type's keys from
  // CurrentKeyMap. A failed ASSERT returns from this function alone, so the calling test goes on.
  static void Choose(TerminalType type) {
    SetSettingInternal(SettingId::TerminalType, type);
    ASSERT_TRUE(ReloadKeyMapTable());
  }

  // A key without an entry gives the empty text. A lone command such as VtF6 comes without a
  // trailing space, unlike CommandLine with its text.
  static std::string BoundTo(std::string_view key) {
    const KeyAction* action = CurrentKeyMap().FindKeyMapEntry(KeyNamed(key));
    return action ? ActionToText(*action) : "";
  }
};

TEST_F(Keys, SendTheBytesOfTheirTerminal) {
  using enum TerminalType;
  // An octal escape takes at most three digits, so "\23317~" is the control 0x9B followed by 17~,
  // and "\0337" is ESC and a 7. The empty string stands for a key that the type lacks, here F6 on
  // the VT102.
  const std::tuple<TerminalType, const char*, std::string> kCases[] = {{Vt400Seven, "Up", "\233A"},
                                                                       {Vt400Seven, "F6", "\23317~"},
                                                                       {Vt400Seven, "Shift+F6", "\23329~"},
                                                                       {Vt400Seven, "KpPlus", "-"},
                                                                       {Vt400Seven, "NumLock", "\217P"},
                                                                       {Vt102, "F11", "\033"},
                                                                       {Vt102, "F6", ""},
                                                                       {Vt52, "Left", "\033D"},
                                                                       {ScoAnsi, "F1", "\033[M"},
                                                                       {ScoAnsi, "Shift+Ctrl+F11", "\033['"},
                                                                       {ScoAnsi, "KpPgUp", "\033[I"},
                                                                       {AddsVp2, "F1", "\0021\r"},
                                                                       {AddsVp2, "F11", "\002;\r"},
                                                                       {AddsVp2, "PgDn", "\033J"},
                                                                       {AddsVp2, "PgUp", "\033J"},
                                                                       {AddsVp2, "Shift+Tab", "\033O"},
                                                                       {AddsVp2, "Right", "\006"},
                                                                       {Dg215, "F1", "\036q"},
                                                                       {Dg215, "Ctrl+Alt+5", "\0360"},
                                                                       {Dg215, "Shift+Right", "\036\030"},
                                                                       {Dg215, "Del", "\036]"},
                                                                       {Dg215, "Return", "\n"},
                                                                       {Wyse60, "Shift+Tab", "\033I"},
                                                                       {Wyse50, "End", "\0337"}};
  for (const auto& [type, key, bytes] : kCases) {
    Choose(type);
    // Follows the whole path of a key: its name gives the key, the current map the command, and
    // the command the bytes. A wrong binding fails here just as wrong bytes do.
    EXPECT_EQ(BytesOfKey(CurrentKeyMap().FindKeyMapEntry(KeyNamed(key))->Command())->bytes, bytes) << key;
  }
  // By the kind of the command: a string of the key strings, or a Wyse editing key.
  EXPECT_EQ(BytesOfKey(CommandId::EscKey), (KeyBytes{"\033", KeyBytes::Way::Line}));
  // The type is still the last of the table, Wyse50. The way of sending is compared along with the
  // bytes.
  EXPECT_EQ(BytesOfKey(CommandId::Tab), (KeyBytes{"\t", KeyBytes::Way::Line}));
  EXPECT_EQ(BytesOfKey(CommandId::WyseClearPage), (KeyBytes{"\033Y", KeyBytes::Way::WyseEdit}));
  EXPECT_EQ(BytesOfKey(CommandId::WyseBacktab), (KeyBytes{"\033I", KeyBytes::Way::WyseEdit}));
}

TEST_F(Keys, TheVtTableIsComplete) {
  EXPECT_EQ(CurrentKeyMap().Entries().size(), 169u);
  // The search runs from action to key here: F3 with Shift stands for the terminal's F13, ten
  // higher.
  EXPECT_EQ(CurrentKeyMap().FindKeyForAction(KeyAction{CommandId::VtF13}), KeyNamed("Shift+F3"));
  EXPECT_EQ(CurrentKeyMap().FindKeyForAction(KeyAction{CommandId::VtUdk11}), KeyNamed("Ctrl+F11"));
}

TEST_F(Keys, BindingAndResetting) {
  // A reference, so that BoundTo, which asks the current map, sees the changes made here.
  KeyMapTable& table = CurrentKeyMap();
  EXPECT_FALSE(table.SetKeyMapEntry(KeyNamed("Alt+Tab"), KeyAction{CommandId::EditCopy}));
  EXPECT_TRUE(table.SetKeyMapEntry(KeyNamed("Ctrl+C"), KeyAction{CommandId::EditCopy}));
  EXPECT_TRUE(table.SetKeyMapEntry(KeyNamed("F6"), *ParseActionList("'ab'")));
  EXPECT_EQ(table.FindKeyForAction(KeyAction{CommandId::EditCopy}), KeyNamed("Ctrl+C"));
  // Ctrl+C and F6; the refused Alt+Tab left nothing behind.
  EXPECT_EQ(table.ChangedEntries().size(), 2u);

  table.ResetKeyMapEntry(KeyNamed("Ctrl+C"));
  table.ResetKeyMapEntry(KeyNamed("F6"));
  // A reset goes back to the built-in table: Ctrl+C has no entry there and disappears, while F6
  // gets its own command back.
  EXPECT_EQ(BoundTo("Ctrl+C"), "");
  EXPECT_EQ(BoundTo("F6"), "VtF6");
}

// A key held by a document (bound to no action) that the built-in table does not have is a change to keep; a held
// key that the built-in table holds too is none.
TEST_F(Keys, HeldKeysThatTheBuiltInTableLacksAreChanges) {
  // A separate table, so the current map stays as it is.
  KeyMapTable table = *KeyMapTable::LoadKeyMapResource(KeyTableId::Vt);
  const auto builtIn = BuiltInKeyTable(KeyTableId::Vt);
  // The test would prove nothing if the built-in table had this key.
  ASSERT_EQ(std::ranges::count(builtIn, KeyNamed("Shift+Ctrl+Alt+F12"), &KeyMapEntry::key), 0);
  ASSERT_TRUE(table.SetKeyMapEntry(KeyNamed("Shift+Ctrl+Alt+F12"), KeyAction{}));
  const std::vector<KeyMapEntry> changed = table.ChangedEntries();
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].key, KeyNamed("Shift+Ctrl+Alt+F12"));
  // The entry is listed although it has no action; leaving it out of the changes would lose the
  // hold.
  EXPECT_FALSE(changed[0].action);
  EXPECT_FALSE(table.IsKeyBindable(KeyNamed("Shift+Ctrl+Alt+F12")));
}

// A table of no built-in one has the room it was made with, and grows by 10 entries when that is full.
TEST_F(Keys, AnEmptyTableHasTheRoomAskedFor) {
  KeyMapTable table = *KeyMapTable::NewKeyMapTable(3);
  EXPECT_EQ(table.BaseTable(), KeyTableId::None);
  EXPECT_EQ(table.Capacity(), 3u);
  EXPECT_TRUE(table.Entries().empty());
  for (const char* key : {"F1", "F2", "F3"})
    ASSERT_TRUE(table.SetKeyMapEntry(KeyNamed(key), KeyAction{CommandId::EditCopy}));
  // Three keys fill the room exactly, so it is the fourth that makes the table grow, to 3 + 10.
  EXPECT_EQ(table.Capacity(), 3u);
  ASSERT_TRUE(table.SetKeyMapEntry(KeyNamed("F4"), KeyAction{CommandId::EditCopy}));
  EXPECT_EQ(table.Capacity(), 13u);
  // With no built-in table to compare with, all four entries are changes.
  EXPECT_EQ(table.ChangedEntries().size(), 4u);
}

TEST_F(Keys, Names) {
  // Case does not matter in a key name; 116 is the virtual key code of F5.
  EXPECT_EQ(KeyNamed("ctrl+shift+F5"), (Key{116, Modifier::Ctrl | Modifier::Shift}));
  // Other words for the modifiers, and blanks in place of the plus signs, are read too, but the
  // name comes back in one spelling.
  EXPECT_EQ(KeyNameVirtKey(KeyNamed("control option kp+")), "Ctrl+Alt+KpPlus");
  std::string_view text = "Alt";
  EXPECT_EQ(ParseKeySpec(text).error, KeySpecError::KeyMissing);
  EXPECT_EQ(ParseKeySpec(text = "banana").error, KeySpecError::NothingRecognised);
  EXPECT_EQ(ParseScanCodeSpec(text = "EXTENDED 28"), (ScanCode{28, true}));
  // Six digits are refused even though their value would be 28.
  EXPECT_FALSE(ParseScanCodeSpec(text = "000028"));

  // A key without a name is described in brackets; only a named key has a scan code to tell.
  EXPECT_EQ(KeyNameVirtKey({0x6FF, Modifier::Shift}), "Shift+[ VIRTKEY 1791 ]");
  // An empty name gives the key a code but nothing to call it by, so the texts below are made from
  // that code and the scan code.
  const auto unnamed = DefineKeyName("", {93, true});
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(KeyCodeName(*unnamed), base::Format("[ EXTENDED VIRTKEY %d SCANCODE 93 ]", *unnamed));
  EXPECT_EQ(UnnamedKeyText(*unnamed, KeyCodeForm::ScanCode), base::Format("[ EXTENDED %d SCANCODE 93 ]", *unnamed));
}

// Key maps and mouse maps may still hold a code after the names are freed, so no code is given twice.
TEST_F(Keys, NamedKeyCodesAreGivenOnceForTheProgramsLife) {
  const auto first = DefineScanCodeKey({29, true});
  ASSERT_TRUE(first);
  // Codes of named keys start at 1792. Other tests in the same process may have taken some
  // already, so the exact number is left open.
  EXPECT_GE(*first, 1792);
  // Defining the same scan code again finds the existing key and uses up no new code.
  EXPECT_EQ(DefineScanCodeKey({29, true}), first);
  EXPECT_EQ(KeyNamed("[SCANCODE_EX_29]").code, *first);
  FreeKeyNames();
  EXPECT_FALSE(FindNamedKey(*first));
  const auto second = DefineScanCodeKey({30});
  const auto again = DefineScanCodeKey({29, true});
  // The count goes on after FreeKeyNames: scan code 30 gets the next code, and the extended 29,
  // though defined before, gets first + 2 and not its old code.
  EXPECT_EQ(second, *first + 1);
  EXPECT_EQ(again, *first + 2);
  EXPECT_EQ(FindKeyNameByCode({29, true}), again);
}

TEST_F(Keys, TheTableGrowsByTenAndReportsWhatItRefused) {
  KeyMapTable& table = CurrentKeyMap();
  EXPECT_EQ(table.Capacity(), 170u);
  EXPECT_TRUE(table.SetKeyMapEntry(KeyNamed("Ctrl+F13"), KeyAction{CommandId::EditCopy}));
  // The 169 built-in entries and this one fill the 170; the next key needs ten more.
  EXPECT_EQ(table.Capacity(), 170u);
  EXPECT_TRUE(table.SetKeyMapEntry(KeyNamed("Ctrl+F14"), KeyAction{CommandId::EditCopy}));
  EXPECT_EQ(table.Capacity(), 180u);
  EXPECT_EQ(table.Entries().size(), 171u);
  EXPECT_EQ(table.GetKeyMapInfo(), KeyMapStatus::Ok);

  // The newest key of a command is the one shown for it; the older keys age.
  EXPECT_EQ(table.FindKeyForAction(KeyAction{CommandId::EditCopy}), KeyNamed("Ctrl+F14"));
  EXPECT_EQ(table.Entries()[0].recency, 1);
  EXPECT_EQ(table.Entries()[1].recency, 2);

  for (const char* reserved : {"Alt+Tab", "Ctrl+Esc", "Ctrl+Alt+Del", "Alt+Space", "Shift+CapsLock"}) {
    // The last argument forces a binding, but these keys are refused all the same.
    EXPECT_FALSE(table.SetKeyMapEntry(KeyNamed(reserved), KeyAction{CommandId::EditCopy}, true)) << reserved;
  }
  EXPECT_EQ(table.GetKeyMapInfo(), KeyMapStatus::Refused);
}

TEST_F(Keys, AHeldKeyTakesABindingOnlyWhenForced) {
  KeyMapTable table = *KeyMapTable::LoadKeyMapResource(KeyTableId::None);
  // Without a built-in table there is no room until the first entry brings ten.
  EXPECT_EQ(table.Capacity(), 0u);
  EXPECT_TRUE(table.SetKeyMapEntry(KeyNamed("F7"), KeyAction{}));
  EXPECT_EQ(table.Capacity(), 10u);
  EXPECT_FALSE(table.IsKeyBindable(KeyNamed("F7")));
  EXPECT_FALSE(table.SetKeyMapEntry(KeyNamed("F7"), KeyAction{CommandId::EditCopy}));
  EXPECT_EQ(table.GetKeyMapInfo(), KeyMapStatus::Refused);
  // Forced by the last argument, the same binding that was just refused replaces the hold.
  EXPECT_TRUE(table.SetKeyMapEntry(KeyNamed("F7"), KeyAction{CommandId::EditCopy}, true));
  ASSERT_TRUE(table.FindKeyMapEntry(KeyNamed("F7")));
  EXPECT_EQ(*table.FindKeyMapEntry(KeyNamed("F7")), KeyAction{CommandId::EditCopy});
}

TEST_F(Keys, AnOlderRecordIsReadWholeOrNotAtAll) {
  base::ByteWriter out;
  out.U16(259).U16(3);
  out.U16(0).U16(268).U16(0).U16(2).U16(4);  // the grey Enter: the old number of CursorUp
  out.U16(0).U16(200).U16(1).U16(4).U16(1);  // Alt and a named key: list 1
  out.Zeros(10).FixedText("Gold", 20).U16(69).U8(200).U8(0).Zeros(24);
  // The 13 is the size of what follows it: 2 bytes for the used field, 4 zeros, 6 of items and a
  // spare byte. The used field, 6, counts the items alone.
  out.U16(2).U16(1).U16(1).U16(13).U16(6).Zeros(4).U8(2).U8(26).U8(3).U8(2).Text("hi").U8(0);

  // Every length short of the full one must fail, and the check after the loop shows that KpEnter
  // was not rebound by the part that could be read.
  for (size_t size = 0; size < out.Size(); ++size) {
    base::ByteReader cut{out.View().first(size)};
    ASSERT_FALSE(ReadKeyMapSection(9, cut));
  }
  EXPECT_EQ(BoundTo("KpEnter"), "VtEnter");
  base::ByteReader in{out.View()};
  ASSERT_TRUE(ReadKeyMapSection(9, in));
  EXPECT_EQ(BoundTo("KpEnter"), "CursorUp");
  EXPECT_EQ(BoundTo("Alt+Gold"), "CommandLine \"hi\" ");
  // A key that the record does not mention keeps its built-in binding.
  EXPECT_EQ(BoundTo("F6"), "VtF6");
}

// A narrow list's items fill its block after the header but for a spare byte, whatever the header's used field says; a
// block without the spare byte is read as far as that field says.
TEST_F(Keys, ANarrowListIsReadToTheEndOfItsBlock) {
  struct Block {
    uint16_t used;
    bool spare;
  };
  // The items are the same 6 bytes each time. With the spare byte, a used field of 0 or 2 does no
  // harm; without it the field sets the end, so that case gives the true 6.
  for (const Block block : {Block{6, true}, Block{0, true}, Block{2, true}, Block{6, false}}) {
    base::ByteWriter out;
    out.U16(259).U16(1);
    out.U16(0).U16(200).U16(1).U16(4).U16(1);  // Alt and a named key: list 1
    out.Zeros(10).FixedText("Gold", 20).U16(69).U8(200).U8(0).Zeros(24);
    // Without the spare byte the block is 2 + 4 + 6 = 12.
    out.U16(2).U16(1).U16(1).U16(block.spare ? 13 : 12).U16(block.used).Zeros(4);
    out.U8(2).U8(26).U8(3).U8(2).Text("hi");
    if (block.spare) out.U8(0);
    base::ByteReader in{out.View()};
    ASSERT_TRUE(ReadKeyMapSection(8, in)) << block.used;
    EXPECT_EQ(BoundTo("Alt+Gold"), "CommandLine \"hi\" ") << block.used;
  }
}

TEST(Compose, PairsAndThaiSequences) {
  EXPECT_EQ(ComposeLookup('"', 'a', true), 0xE4);
  EXPECT_EQ(ComposeLookup('1', '4', true), 0xBC);
  // The order counts: 1 and 4 give 0xBC, but 4 and 1 give nothing.
  EXPECT_FALSE(ComposeLookup('4', '1', true));
  EXPECT_EQ(ComposeLookup('X', 'O', true), 0xA8);
  // The last argument decides which byte comes out for the same pair.
  EXPECT_EQ(ComposeLookup('X', 'O', false), 0xA4);

  // The checker judges each character by those before it, so one object has to see the whole
  // sequence.
  ThaiInputCheck thai;
  for (const uint8_t accepted : {0xA1, 0xD4, 0xE8})
    EXPECT_TRUE(thai.CheckThaiInput(accepted));  // consonant, vowel, tone
  // A second tone right after the tone 0xE8 is refused.
  EXPECT_FALSE(thai.CheckThaiInput(0xE9));
  EXPECT_FALSE(thai.CheckThaiInput(0xD3));
}

TEST(MouseMaps, ResetProposesTheSitesMapAndLeavesTheCurrentOne) {
  // Static, so that the lambda below can use it without a capture.
  static constexpr MouseEvent kMiddle{{}, MouseButton::Middle};
  EXPECT_EQ(MouseMapIndex({Modifier::Shift | Modifier::Ctrl, MouseButton::Right, true}), 69);
  EXPECT_FALSE(CurrentMouseMap().SetMouseAction({{}, MouseButton{3}}, KeyAction{CommandId::EditCopy}));
  // Clears the right button, whose default must be back after the commit.
  EXPECT_EQ(CurrentMouseMap().SetMouseAction({{}, MouseButton::Right}, {}), 16);
  // An event that neither the site nor the program binds loses the user's binding too.
  static constexpr MouseEvent kCtrlRightDouble{Modifier::Ctrl, MouseButton::Right, true};
  // If the program had a default here, the check at the end that the binding is gone could not
  // hold.
  EXPECT_FALSE(DefaultMouseAction(kCtrlRightDouble));
  CurrentMouseMap().SetMouseAction(kCtrlRightDouble, KeyAction{CommandId::EditCopy});
  // The loader binds straight into the current map. That is why the test looks there between the
  // fill and the commit: the site's EditPaste must not show yet.
  LoadSiteMouseMapDocument = [] {
    CurrentMouseMap().SetMouseAction(kMiddle, KeyAction{CommandId::EditPaste});
    return true;
  };

  PendingMouseChanges changes;
  changes.FillPendingWithDefaults();
  EXPECT_EQ(CurrentMouseMap().GetMouseAction(kMiddle).Command(), CommandId::MouseSelect);
  // The commit puts the proposal in force: the site's binding where it has one, else the
  // program's, and nothing where neither has one.
  changes.CommitPendingMouseChanges();
  EXPECT_EQ(CurrentMouseMap().GetMouseAction(kMiddle).Command(), CommandId::EditPaste);
  EXPECT_EQ(CurrentMouseMap().GetMouseAction({{}, MouseButton::Right}).Command(), CommandId::MousePopupMenu);
  EXPECT_EQ(CurrentMouseMap().GetMouseAction({}).Command(), CommandId::MouseSelect);
  EXPECT_FALSE(CurrentMouseMap().GetMouseAction(kCtrlRightDouble));
}

}  // namespace
}  // namespace terminal
