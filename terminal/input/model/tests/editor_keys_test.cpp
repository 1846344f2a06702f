/*
 * Checks the translation between the key editor's key numbers with their modifier bits and the
 * program's own key codes, and the choice of the editor's action kind from the items of an action.
 * The first test runs a table towards key codes, then goes back for a few keys, the last of them
 * in a full round trip.
 */
#include "terminal/input/model/editor_keys.h"

#include <gtest/gtest.h>

namespace terminal {
namespace {

using enum Modifier;

TEST(EditorKeys, TheEditorsFormBecomesTheKeyCodeAndBack) {
  struct Row {
    EditorKey key;
    // Left and right modifiers have bits of their own: 0x06 covers both Shift keys and 0x60 both
    // Ctrl keys.
    unsigned bits;
    Key expected;
  };
  const Row rows[] = {
      {0x7A, 0x20, {key::F(11), Ctrl}},                   // F11 with the left Ctrl bit
      {0x41, 0x06 | 0x10, {'A', Shift | Alt}},            // both Shift bits and the right Alt bit
      {0x126, 0, {key::Grey(key::kUp)}},                  // the grey Up arrow
      {0x10D, 0, {key::Grey(key::kEnter)}},               // the keypad's Enter
      {0x16F, 0, {key::kDivide}},                         // another extended key keeps its low byte
      {kEditorLoneLeftCtrl, 0x60, {key::kLoneLeftCtrl}},  // the lone Ctrl keys carry no modifiers
      {kEditorLoneRightCtrl, 0, {key::kLoneRightCtrl}},
      {key::kPrintScreen, 0, {key::kPrintScreenReleased}},
      {key::kSeparator, 0, {key::kLk450Minus}},
      {key::kScanCodeBase + 0x56, 0, {key::kScanCodeBase + 0x56}},  // a scan-code key is as it is
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(EditorKeyToKeyCode(row.key, row.bits), row.expected);
  }

  // The way back puts the extended bit 0x100 on again, so Up, 0x26, becomes 0x126.
  EXPECT_EQ(KeyCodeToEditorKey({key::Grey(key::kUp)}).key, 0x126);
  EXPECT_EQ(KeyCodeToEditorKey({key::Grey(key::kDelete)}).key, 0x12E);
  EXPECT_EQ(KeyCodeToEditorKey({key::kLoneRightCtrl}).key, kEditorLoneRightCtrl);
  const EditorKeyForm form = KeyCodeToEditorKey({key::F(11), Ctrl | Shift});
  EXPECT_EQ(form.key, key::F(11));
  // Ctrl gives 0x60 and Shift 0x06, the bits of both sides, as the key code does not tell left
  // from right.
  EXPECT_EQ(form.bits, 0x66u);
  EXPECT_EQ(EditorKeyToKeyCode(form.key, form.bits), (Key{key::F(11), Ctrl | Shift}));
}

TEST(EditorKeys, AnActionsKindFollowsItsItemsThatAreNoTexts) {
  using Kind = ActionItem::Kind;
  const auto text = ActionItem::Of(Kind::Text, "ab");
  const auto script = ActionItem::Of(Kind::BasicScript, "a.nbs", "Main");
  const auto basic = ActionItem::Of(Kind::BasicCommand, "Beep");
  const auto command = ActionItem::Of(CommandId::VtF6);
  EXPECT_EQ(EditorActionKindOf(KeyAction{}), EditorActionKind::Commands);
  EXPECT_EQ(EditorActionKindOf(KeyAction::Empty()), EditorActionKind::Commands);
  EXPECT_EQ(EditorActionKindOf(KeyAction{CommandId::VtF6}), EditorActionKind::Commands);
  EXPECT_EQ(EditorActionKindOf(*MakeAction({text, text})), EditorActionKind::Texts);
  // A text beside a script does not change the kind. A BASIC command has its own kind when it
  // stands alone, but falls back to Commands once a text is added.
  EXPECT_EQ(EditorActionKindOf(*MakeAction({text, script})), EditorActionKind::BasicScript);
  EXPECT_EQ(EditorActionKindOf(*MakeAction({basic})), EditorActionKind::Basic);
  EXPECT_EQ(EditorActionKindOf(*MakeAction({basic, text})), EditorActionKind::Commands);
  EXPECT_EQ(EditorActionKindOf(*MakeAction({command, command})), EditorActionKind::Commands);
}

}  // namespace
}  // namespace terminal
