/*
 * Tests the display window of the running program through its pixels, the clipboard and what the
 * host is told. Many tests send bytes with Show, which returns once the terminal has answered a
 * status request, and then poll the picture with WaitFor, since painting may come later. CellArea
 * relies on a window of 80 by 24 cells, so cells are measured before anything changes that size.
 */
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

constexpr testing::Rgb kBlack = 0x000000;
constexpr unsigned kWmHScroll = 0x0114;
constexpr int kSbLineRight = 1;

// The window has its natural size, with a margin of two pixels around 80 by 24 cells.
testing::Rect CellArea(const Window& display, int row, int column, int columns = 1) {
  const testing::Rect area = display.ClientArea();
  // The division drops the margin: with cells 8 pixels wide, (640 + 4) / 80 is 8.
  const int width = area.width / 80;
  const int height = area.height / 24;
  return {2 + column * width, 2 + row * height, columns * width, height};
}

testing::Point CellCentre(const Window& display, int row, int column) {
  return display.ToScreen(CellArea(display, row, column).Centre());
}

void Show(testing::TcpConnection& host, const std::string& bytes) {
  // ESC [ 5 n asks for the device status and the answer ends in 0n; by then the terminal has
  // processed the bytes before it.
  host.Send(bytes + "\033[5n");
  host.ReceiveUntil("0n");
}

void ExpectCopied(const TerminalProgram& terminal, CommandId command, const std::string& text) {
  // The command runs anew on each try, as the selection may still be catching up with the mouse.
  const auto copied = [&] {
    terminal.Run(command);
    return Desktop::Clipboard() == text;
  };
  EXPECT_TRUE(testing::Eventually(copied)) << Desktop::Clipboard().value_or("");
}

TEST_F(TerminalTest, DrawsLinesThatJoinAndAnsiColors) {
  auto [terminal, host] = StartWithHost(WithSettings({{SettingId::TerminalType, TerminalType::BbsAnsi},
                                                      {SettingId::UseAnsiColor, true},
                                                      {SettingId::DisplayRows, 24}}));
  const Window display = terminal.Display();
  Show(host, "\033[?25l\033[1;32;44m\033(0qqqqqqqqqq");
  const testing::Rect line = CellArea(display, 0, 0, 10);
  // The count takes in the whole display, so the joined lines must be one pixel high, without
  // gaps, and with no such green elsewhere. With cells of 8 by 16 that is 80 green pixels, and 80
  // * 15 blue ones in the line's area.
  WaitFor([&] { return display.Pixels().Count(0x00FF00) == static_cast<size_t>(line.width); },
          "an unbroken green line");
  EXPECT_EQ(display.Pixels().Crop(line).Count(0x000080), static_cast<size_t>(line.width * (line.height - 1)));
}

TEST_F(TerminalTest, DrawsWhatTheTerminalFaceLacksFromTheProgramsOtherFaces) {
  auto [terminal, host] = StartWithHost(WithSettings({{SettingId::DisplayRows, 24}}));
  const Window display = terminal.Display();
  // Less-or-equal of the special graphics set, an integral of the technical set, and the picture of SOH: the bitmap
  // terminal face has none of them, and would leave the cells blank.
  Show(host, "\033[?25l\033(0y\033(>?\033(B\033[3h\001\033[3l");
  const auto inked = [&](int column) { return display.Pixels().Crop(CellArea(display, 0, column)).Count(kBlack) > 0; };
  WaitFor([&] { return inked(0) && inked(1) && inked(2); }, "ink in the three cells");
  // Nothing was written to column 7, which shows that a blank cell counts as having no ink.
  EXPECT_FALSE(inked(7));
}

// Hosts of Greek, Cyrillic, Hebrew and Thai get the program's face of their set, and see their letters, each in its
// cell: the Hebrew face draws the bytes of its code page, and the Thai face, which the system would shape, does so
// too with its vowels and marks.
TEST_F(TerminalTest, HostsOfOtherScriptsSeeTheirLettersInTheProgramsFaces) {
  struct Host {
    const char* set;
    const char* letters;  // three, in the host's set
  };
  constexpr Host kHosts[] = {{"ISO-Greek", "\xD9\xE1\xDC"},
                             {"ISO-Cyrillic", "\xB6\xE4\xA1"},
                             {"ISO-Hebrew", "\xE0\xF9\xFA"},
                             {"Thai-TISO", "\xA1\xD1\xE8"}};
  auto [terminal, host] = StartWithHost(WithSettings({{SettingId::DisplayRows, 24}}));
  const Window display = terminal.Display();
  const auto inked = [&](int row, int column) {
    return display.Pixels().Crop(CellArea(display, row, column)).Count(kBlack) > 0;
  };
  Show(host, "\033[?25l");
  for (int row = 0; row < static_cast<int>(std::size(kHosts)); ++row) {
    terminal.RunCommandLine(std::string{"SET HOST-CHARACTER-SET "} + kHosts[row].set);
    Show(host, "\033[" + std::to_string(row + 1) + ";1H" + kHosts[row].letters);
    WaitFor([&] { return inked(row, 0) && inked(row, 1) && inked(row, 2); },
            std::string{"ink in the three cells of "} + kHosts[row].set);
    // Ink in a fourth cell would mean that the letters spread beyond their three.
    EXPECT_FALSE(inked(row, 3)) << kHosts[row].set;
  }
}

// The first and the end column of the pixels of this colour on a line of the window.
std::pair<int, int> Extent(const testing::Image& image, int y, testing::Rgb colour) {
  // Both stay -1 if the colour is not on the line, so two lines without it compare equal.
  int first = -1;
  int end = -1;
  for (int x = 0; x < image.width; ++x) {
    if (image.At(x, y) != colour) continue;
    if (first < 0) first = x;
    end = x + 1;
  }
  return {first, end};
}

TEST_F(TerminalTest, ADoubleWidthLineKeepsToTheColumnsWhenTheViewScrollsSideways) {
  // An odd number, so that one step leaves the view starting in the middle of a double-width cell.
  constexpr int kScrollColumns = 3;
  auto [terminal, host] =
      StartWithHost(WithSettings({{SettingId::AutoFontSize, false}, {SettingId::ColumnsPerScroll, kScrollColumns}}));
  const Window display = terminal.Display();
  const int cellWidth = CellArea(display, 0, 0).width;
  const int single = CellArea(display, 0, 0).Centre().y;
  const int doubled = CellArea(display, 1, 0).Centre().y;
  // Columns 9 and 10 of both lines, in 132 columns that the window cannot show all at once.
  Show(host, "\033[?25l\033[?3h\033[1;9H\033[7m  \033[m\033[2;1H\033#6\033[2;5H\033[7m \033[m");
  // Cell 5 of a double-width line starts at column (5 - 1) * 2 = 8 from zero, just where column 9
  // of the line above does. The test of top.first keeps two lines without black, both {-1, -1},
  // from passing.
  const auto sameColumns = [&] {
    const testing::Image shown = display.Pixels();
    const auto top = Extent(shown, single, kBlack);
    return top.first > 0 && top == Extent(shown, doubled, kBlack);
  };
  WaitFor(sameColumns, "both lines marked at the same columns");
  const int before = Extent(display.Pixels(), single, kBlack).first;

  display.Send(kWmHScroll, kSbLineRight);
  WaitFor([&] { return Extent(display.Pixels(), single, kBlack).first == before - kScrollColumns * cellWidth; },
          "the view scrolled sideways");
  EXPECT_TRUE(sameColumns()) << Extent(display.Pixels(), doubled, kBlack).first;
}

TEST_F(TerminalTest, SelectsWithTheMouse) {
  auto [terminal, host] = StartWithHost();
  const Window display = terminal.Display();
  terminal.Main().Activate();
  Show(host, "one two   three\r\nfour five six\r\nseven     eight");

  // Both end cells are included, so ending on column 3 takes the whole of "four".
  Desktop::Drag(CellCentre(display, 0, 4), CellCentre(display, 1, 3));
  ExpectCopied(terminal, CommandId::EditCopy, "two   three\r\nfour");
  // The five blanks after "seven" put "eight" at columns 10 to 14.
  Desktop::DoubleClick(CellCentre(display, 2, 12));
  ExpectCopied(terminal, CommandId::EditCopy, "eight");
  // Control makes the selection rectangular: columns 1 and 2 of three rows.
  Desktop::KeyDown(Key::Control);
  Desktop::Drag(CellCentre(display, 0, 1), CellCentre(display, 2, 2));
  Desktop::KeyUp(Key::Control);
  ExpectCopied(terminal, CommandId::EditCopy, "ne\r\nou\r\nev");

  // The inserted blanks leave columns 9 and 10 empty in all three rows, and there the table gets
  // its one tab. The single blanks within "one two" and "four five" have letters above or below
  // them and stay as they are.
  Show(host, "\033[1;8H\033[@\033[2;10H\033[2@\033[3;8H\033[@");
  Desktop::Drag(CellCentre(display, 0, 0), CellCentre(display, 2, 30));
  ExpectCopied(terminal, CommandId::EditCopyTable, "one two\tthree\r\nfour five\tsix\r\nseven\teight");
}

TEST_F(TerminalTest, ScrollsBackAndReturnsOnAKey) {
  auto [terminal, host] = StartWithHost();
  const Window display = terminal.Display();
  const testing::Rect corner = CellArea(display, 0, 0);
  // The first line begins with a blank in reverse video, whose corner pixel is black.
  const auto showsFirstLine = [&] { return display.Pixels().At(corner.x, corner.y) == kBlack; };
  std::string lines = "\033[7m first\033[m";
  // With the first line these make 26 lines on 24 rows, so the first is two lines above the
  // screen, one for each press of Control and Up.
  for (int line = 0; line < 25; ++line) lines += "\r\n line";
  Show(host, lines);

  terminal.Main().Activate();
  Desktop::Press({Key::Control, Key::Up});
  Desktop::Press({Key::Control, Key::Up});
  WaitFor(showsFirstLine, "the first line");
  // New output must leave a view that is scrolled back where it is.
  Show(host, "\r\n more");
  EXPECT_TRUE(showsFirstLine());
  Desktop::Type("x");
  WaitFor([&] { return !showsFirstLine(); }, "the return to the cursor");
}

TEST_F(TerminalTest, TellsTheHostOfAResizedWindow) {
  const testing::TelnetServer server;
  const TerminalProgram terminal =
      StartAtPrompt(server, WithSettings({{SettingId::AutoFontSize, false}, {SettingId::FontSize, 9}}));
  const testing::Rect cell = CellArea(terminal.Display(), 0, 0);
  testing::Rect frame = terminal.Main().Frame();
  frame.width += 10 * cell.width;
  frame.height += 6 * cell.height;
  terminal.Main().Move(frame);
  // The size is printed over and over, as the host may learn of the change only after the command
  // has started.
  terminal.Type("while sleep .1; do stty size; done\n");
  // stty prints rows before columns: 24 + 6 and 80 + 10.
  terminal.WaitForText("30 90");
}

TEST_F(TerminalTest, ATallerWindowGetsMoreRowsWithAScalingFont) {
  const testing::TelnetServer server;
  const TerminalProgram terminal = StartAtPrompt(server);
  testing::Rect frame = terminal.Main().Frame();
  // Moved to the top of the screen to make room for the added height.
  frame.y = 0;
  frame.height += 6 * CellArea(terminal.Display(), 0, 0).height;
  terminal.Main().Move(frame);
  terminal.Type("while sleep .1; do stty size; done\n");
  terminal.WaitForText("30 80");
}

}  // namespace
}  // namespace terminal
