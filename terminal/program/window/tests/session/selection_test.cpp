/*
 * Checks which part of the buffer a selection covers and how long it counts as copied, by feeding
 * output straight into the engine. The tests share one session in this process, and so its
 * selection, which is why each of them ends with nothing selected.
 */
#include "terminal/engine/window/selection.h"

#include <string>

#include "terminal/engine/emulator.h"
#include "terminal/engine/window/copy.h"
#include "terminal/program/window/tests/session/session_test.h"

namespace terminal {
namespace {

// Enough lines that some of them scroll off the screen.
void ScrollLinesOff() {
  std::string lines;
  for (int line = 0; line < Engine().screen.PageRows() + 10; ++line) lines += "line " + std::to_string(line) + "\r\n";
  Engine().ProcessInput(lines);
}

TEST_F(SessionTest, SelectAllTakesTheScreenPageWithoutTheLinesScrolledOff) {
  ScrollLinesOff();
  SelectAllPage();
  const auto range = CurrentSelection();
  ASSERT_TRUE(range);
  const int top = Engine().screen.ScreenTopLine();
  EXPECT_EQ(range->startRow, top);
  EXPECT_EQ(range->startColumn, 0);
  // The end row is included and the end column is not: 24 rows from top end at top + 23, while 80
  // columns end at 80.
  EXPECT_EQ(range->endRow, top + Engine().screen.PageRows() - 1);
  EXPECT_EQ(range->endColumn, Engine().screen.Columns());
  const std::string text = SelectionToText();
  EXPECT_EQ(text.find("line 0\r\n"), std::string::npos) << text;
  // On a page of 24 rows the lines run from 0 to 33, so this is the last one written.
  EXPECT_NE(text.find("line 33"), std::string::npos) << text;
  CancelSelection();
}

// A copied selection may not become a hotspot; the mark goes with the selection.
TEST_F(SessionTest, ASelectionIsMarkedCopiedUntilItIsCancelledOrReplaced) {
  Engine().ProcessInput("copied text\r\n");
  SelectAllPage();
  EXPECT_FALSE(IsSelectionCopied());
  ASSERT_TRUE(CopySelection(CopyForm::PlainText));
  EXPECT_TRUE(IsSelectionCopied());
  SelectAllVisible();
  EXPECT_FALSE(IsSelectionCopied());
  ASSERT_TRUE(CopySelection(CopyForm::PlainText));
  CancelSelection();
  EXPECT_FALSE(IsSelectionCopied());
  // With nothing selected a copy fails, and the failure must leave no mark behind.
  EXPECT_FALSE(CopySelection(CopyForm::PlainText));
  EXPECT_FALSE(IsSelectionCopied());
}

}  // namespace
}  // namespace terminal
