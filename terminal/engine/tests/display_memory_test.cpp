/*
 * Fills a terminal's display memory with text, resizes or damages it, and checks which lines,
 * blocks and links remain. The first tests send numbered lines, so the text of a line tells how
 * many lines came before it. The later ones plant bad values through DisplayMemoryDamage and look
 * at what CheckDisplayMemory reports and repairs. Settings are shared by the whole process, so
 * GetSetting reads back what a terminal has adjusted.
 */
#include "terminal/engine/tests/screen_cases.h"

namespace terminal {

// The references lead into the live terminal, so a value written through them leaves its memory
// inconsistent until CheckDisplayMemory repairs it.
class DisplayMemoryDamage {
 public:
  static auto& Fields(Screen& screen, int row) { return screen.Memory().At(screen.LineAt(row)).line; }
  static LineHandle& FreeList(Screen& screen) { return screen.Memory().free_; }
  static Cursor& ActiveCursor(Screen& screen) { return screen.cursor_; }
};

namespace {

std::string LineText(TestTerminal& terminal, int line) {
  return RangeText(terminal->screen.Memory(), terminal->translation, WholeLines(line, line));
}

void SendLines(TestTerminal& terminal, int first, int count) {
  for (int line = first; line < first + count; ++line) terminal.Send(std::to_string(line) + "\r\n");
}

TEST(DisplayMemory, GivesUpTheOldestLinesWithinItsBudget) {
  TestTerminal terminal;
  const DisplayMemory& memory = terminal->screen.Memory();
  SendLines(terminal, 0, 20000);
  EXPECT_EQ(memory.BlockCount(), GetSetting(SettingId::DisplayMemoryBlocks));
  // Line n was sent with the text n, so the oldest text left equals the count of discarded lines.
  EXPECT_EQ(LineText(terminal, 0), std::to_string(memory.DiscardedLines()));

  SetSettingInternal(SettingId::DisplayMemoryBlocks, 9);
  // SetSettingInternal changes just the stored number; Synchronize makes the terminal apply it and
  // give up blocks.
  terminal->Synchronize();
  EXPECT_EQ(memory.BlockCount(), 9);
  EXPECT_EQ(LineText(terminal, 0), std::to_string(memory.DiscardedLines()));
  EXPECT_EQ(CheckDisplayMemory(terminal->screen, true), std::nullopt);

  terminal.Send("\033[172t\033[999$|\033[7m\033[42$x");  // more than the budget holds
  // The page is now 172 rows by 999 columns, filled with character 42 in reverse; counting from
  // zero, this is its last cell.
  EXPECT_EQ(terminal.At(171, 998), (Cell{'*', attribute::kReverse}));
  EXPECT_EQ(CheckDisplayMemory(terminal->screen, true), std::nullopt);
}

// Pages that need more than the configured blocks keep them, and the setting then tells how many are in use.
TEST(DisplayMemory, TheBlocksSettingTellsTheBlocksInUse) {
  TestTerminal terminal;
  const DisplayMemory& memory = terminal->screen.Memory();
  terminal.Send("\033[172t\033[999$|\033[7m\033[42$x");
  terminal->Set(SettingId::DisplayMemoryBlocks, DisplayMemory::kMinimumBlocks);
  EXPECT_GT(memory.BlockCount(), DisplayMemory::kMinimumBlocks);
  EXPECT_EQ(GetSetting(SettingId::DisplayMemoryBlocks), memory.BlockCount());
  EXPECT_EQ(terminal.At(171, 998), (Cell{'*', attribute::kReverse}));

  terminal->Set(SettingId::DisplayMemoryBlocks, DisplayMemory::kMaximumBlocks);
  EXPECT_EQ(GetSetting(SettingId::DisplayMemoryBlocks), DisplayMemory::kMaximumBlocks);
}

TEST(DisplayMemory, AViewScrolledBackKeepsItsLines) {
  TestTerminal terminal;
  SendLines(terminal, 0, 100);
  terminal->view.ScrollToLine(10);
  SendLines(terminal, 100, 100);
  EXPECT_EQ(LineText(terminal, terminal->view.TopLine()), "10");
  terminal->view.TrackCursorInView();
  EXPECT_EQ(LineText(terminal, terminal->view.TopLine()), "177");
}

TEST(DisplayMemory, TheViewFindsTheCursorOnADoubleWidthLine) {
  TestTerminal terminal;
  terminal->view.SetWindowSize(24, 80);
  terminal.Send("\033[?3h\033#6\033[1;61H");  // the cursor's cell is columns 121 and 122 of 132
  terminal->view.TrackCursorInView();
  // A window of 80 columns must start at 42 or later to include column 122, and at 120 or earlier
  // to include column 121, whose index is 120.
  EXPECT_GE(terminal->view.LeftColumn(), 122 - 80);
  EXPECT_LE(terminal->view.LeftColumn(), 120);
  terminal.Send("\033[1;2H");
  terminal->view.TrackCursorInView();
  EXPECT_LE(terminal->view.LeftColumn(), 2);
}

TEST(DisplayMemory, ANarrowerPageCutsADoubleWidthLineAtItsHalf) {
  TestTerminal terminal;
  terminal.Send("\033[?3h\033#6" + std::string(66, 'X') + "\033[80$|");
  EXPECT_EQ(LineText(terminal, 0), std::string(40, 'X'));
  EXPECT_EQ(CheckDisplayMemory(terminal->screen, true), std::nullopt);
  // Widening the page again doesn't bring back the 26 characters that were cut.
  terminal.Send("\033[132$|");
  EXPECT_EQ(LineText(terminal, 0), std::string(40, 'X'));
}

TEST(DisplayMemory, AShorterPageKeepsTheCursorLine) {
  TestTerminal terminal;
  terminal.Send("\033[48t");
  SendLines(terminal, 0, 40);
  terminal.Send("here\033[24t");
  EXPECT_EQ(terminal->screen.Row(), 23);
  EXPECT_TRUE(terminal.Page().ends_with("39|here"));
  EXPECT_EQ(LineText(terminal, 0), "0");
}

TEST(DisplayMemoryCheck, RepairsOneFindingAtATime) {
  TestTerminal terminal;
  Screen& screen = terminal->screen;
  terminal.Send(std::string(45, 'a') + "\r\nb");
  // One more than the line's text chain can hold: the repair below cuts the length to 60, not to
  // the 45 characters that were sent.
  DisplayMemoryDamage::Fields(screen, 0).length = 61;
  DisplayMemoryDamage::Fields(screen, 1).previous = screen.LineAt(5);
  EXPECT_EQ(CheckDisplayMemory(screen, true), MemoryFinding::TextChainTooShort);
  EXPECT_EQ(screen.Memory().Length(screen.LineAt(0)), 60);
  EXPECT_EQ(CheckDisplayMemory(screen, true), MemoryFinding::WrongPreviousLink);
  EXPECT_EQ(CheckDisplayMemory(screen, true), std::nullopt);

  DisplayMemoryDamage::Fields(screen, 2).text = DisplayMemoryDamage::FreeList(screen);
  MemoryFinding chains{};
  // The result names the general finding, while the third argument receives the more exact one
  // from the walk over the chains.
  EXPECT_EQ(CheckDisplayMemory(screen, true, &chains), MemoryFinding::ChunkUsedTwice);
  EXPECT_EQ(chains, MemoryFinding::ChunkInTwoRoles);
}

// A chunk met twice in one role is named by that role.
TEST(DisplayMemoryCheck, NamesTheRoleThatMeetsAChunkTwice) {
  TestTerminal terminal;
  Screen& screen = terminal->screen;
  terminal.Send("a\r\nb\r\nc");
  DisplayMemoryDamage::Fields(screen, 2).text = DisplayMemoryDamage::Fields(screen, 1).text;
  MemoryFinding chains{};
  EXPECT_EQ(CheckDisplayMemory(screen, true, &chains), MemoryFinding::ChunkUsedTwice);
  EXPECT_EQ(chains, MemoryFinding::FirstTextTwice);
}

// The cursor stays on the status line only while the host may write there.
TEST(DisplayMemoryCheck, ACursorOnAHiddenStatusLineGoesBackToThePage) {
  TestTerminal terminal;
  Screen& screen = terminal->screen;
  screen.SetStatusLineActive(true);
  // The cursor is moved back even though the second argument is false here.
  EXPECT_EQ(CheckDisplayMemory(screen, false), MemoryFinding::StatusCursorNotShown);
  EXPECT_FALSE(screen.IsStatusLineActive());
  EXPECT_EQ(CheckDisplayMemory(screen, false), std::nullopt);

  // A cursor off the status line's row is put back on it, and the same run goes on to find the line hidden.
  screen.SetStatusLineActive(true);
  // Row 3 belongs to the page, so the run has two things to put right: it returns the last finding
  // and stores the first in the third argument.
  DisplayMemoryDamage::ActiveCursor(screen).row = 3;
  MemoryFinding earlier{};
  EXPECT_EQ(CheckDisplayMemory(screen, false, &earlier), MemoryFinding::StatusCursorNotShown);
  EXPECT_EQ(earlier, MemoryFinding::StatusCursorOffItsRow);
  EXPECT_FALSE(screen.IsStatusLineActive());
  EXPECT_EQ(CheckDisplayMemory(screen, false), std::nullopt);
}

}  // namespace
}  // namespace terminal
