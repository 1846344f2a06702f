/*
 * Checks how the VT terminal turns bytes into cells: cursor moves, wrapping, margins, editing,
 * character sets, soft fonts, renditions, tab stops and pages. Most tests are tables of input and
 * expected page, run by ExpectScreens both whole and byte by byte. The others build their own
 * terminal and look at glyphs, attributes or internal state. Sequences count rows and columns from
 * 1, while At and GlyphAt count from 0.
 */
#include "terminal/engine/state/tab_stops.h"
#include "terminal/engine/tests/screen_cases.h"

namespace terminal {
namespace {

using namespace attribute;

// Four rows of five letters, with the cursor left behind "t" on the fourth. Cases that don't
// address the cursor first start from there.
const std::string kGrid = "abcde\r\nfghij\r\nklmno\r\npqrst";
// Side margins must be enabled first, because without them the sequence ending in "s" wouldn't set
// margins. The box spans columns 2 to 4 and rows 2 to 3.
const std::string kBox = "\033[?69h\033[2;4s\033[2;3r";  // around "ghi" and "lmn"

// Filling the last column leaves the cursor there with a wrap pending. In the first case the
// carriage return cancels it, so "c" lands on the same row; in the second, the next character
// carries it out. Controls inside a sequence act at once: after "abc", the backspace goes to
// column index 2, and "2D" then moves to 0, where "x" replaces "a".
TEST(VtScreen, MovesAndWraps) {
  ExpectScreens(TerminalType::Vt400Seven,
                {
                    {"wrap waits for the next character", "\033[79Gab\rc", "c" + Blanks(77) + "ab"},
                    {"wrap", "\033[79Gabc", Blanks(78) + "ab|c"},
                    {"no wrap", "\033[?7l\033[79Gabcd", Blanks(78) + "ad"},
                    {"backspace ends a pending wrap", "\033[80Ga\bb", Blanks(78) + "ba"},
                    {"controls inside a sequence", "abc\033[\b2Dx", "xbc"},
                    {"cancelled sequence", "\033[3\030Ca", "Ca"},
                    {"malformed sequences", "\033[1:2Ca\033[1?Cb\033[ 1Cc", "abc"},
                    {"huge parameter", "\033[99999999999999C\033[78Da", " a"},
                    {"strings are swallowed", "\033]0;title\aa\033^x\033\\b\033P1$xy\033\\c", "abc"},
                    {"eight-bit controls", "a\2333Cb\205c", "a   b|c"},
                    {"tabs", "\033[3g\033[4G\033H\r\ta\tb\033[Zc", "   c" + Blanks(75) + "b"},
                    {"origin mode", "\033[3;4r\033[?6h\033[9;2Ha\033[9Ab", "||  b| a"},
                    {"saved cursor", "\033[2;2H\0337\033[Ha\0338b", "a| b"},
                    {"new line mode", "\033[20ha\nb", "a|b"},
                    {"double width", "\033#6\033[99Cab", Blanks(39) + "a|b"},
                    {"VT52 and back", "\033[?2l\033Y!\"a\033Y~ b\033<\033[Hc", "c|b a"},
                });
}

// A copy must read its source as it was before writing: copying the top left 2 by 2 cells one down
// and one right puts "fg" into row 3, though "ab" has overwritten part of it in row 2. Inserting a
// line also returns the cursor to the first column, so "x" starts the new row. A macro may call
// another, but the call it makes to itself does nothing, so that case prints one "a".
TEST(VtScreen, Edits) {
  ExpectScreens(
      TerminalType::Vt400Seven,
      {
          {"erase in line", kGrid + "\033[2;3H\033[K\033[B\033[1K", "abcde|fg|   no|pqrst"},
          {"erase below", kGrid + "\033[2;3H\033[J", "abcde|fg"},
          {"erase above", kGrid + "\033[2;3H\033[1J", "|   ij|klmno|pqrst"},
          {"characters", kGrid + "\033[1;2H\033[2@\n\033[2P\n\033[2X\n\033[4hxy", "a  bcde|fij|k  no|pxyqrst"},
          {"lines", kGrid + "\033[1;3r\033[2;3H\033[Lx\033[H\033[M", "x|fghij||pqrst"},
          {"region", kGrid + "\033[2;3r\033[3H\nx\033[2H\033My", "abcde|y|klmno|pqrst"},
          {"scroll in four margins", kGrid + kBox + "\033[S", "abcde|flmnj|k   o|pqrst"},
          {"wrap in four margins", kGrid + kBox + "\033[2;3H123", "abcde|fg12j|k3mno|pqrst"},
          {"no lines outside the margins", kGrid + kBox + "\033[2;1H\033[L", "abcde|fghij|klmno|pqrst"},
          {"columns", kGrid + kBox + "\033[2;3H\033['}", "abcde|fg hj|kl mo|pqrst"},
          {"forward index", kGrid + kBox + "\033[2;4H\0339", "abcde|fhi j|kmn o|pqrst"},
          {"fill and erase", kGrid + "\033[42;1;1;2;2$x\033[2;2;3;3$z", "**cde|*  ij|k  no|pqrst"},
          {"overlapping copy", kGrid + "\033[1;1;2;2;1;2;2;1$v", "abcde|fabij|kfgno|pqrst"},
          {"protection", "a\033[1\"qb\033[\"qc\r\nd\033[?2J", " b"},
          {"status line", "a\033[2$~\033[1$}status\033[$}b", "ab"},
          {"column mode clears", "abc\033[?3h\033[132Gx", Blanks(131) + "x"},
          {"macros", "\033P1;0;1!z61!3;62;\033\\\033P2;0;1!z1B5B312A7A63\033\\\033[2*zd", "abbbcd"},
          {"a macro that invokes itself", "\033P1;0;1!z1B5B312A7A1B5B312A7A\033\\\033[1*za", "a"},
          {"hard reset", "\033[4h\033[2;3r\033[?6habc\033cxy\rz", "zy"},
      });
}

// The cursor against margins, pending wraps and resets, as the VT420 moves it.
TEST(VtScreen, KeepsTheCursorWithinItsBounds) {
  // With these margins, "abcdefgh" typed from column 1 fills columns 1 to 6 and wraps to column 3
  // of the next row, not to column 1.
  const std::string kSides = "\033[?69h\033[3;6s";  // left and right margins at columns 3 and 6
  ExpectScreens(TerminalType::Vt400Seven,
                {
                    {"a region of one line is refused", "\033[5;5r\033[24Hx\nab", EmptyRows(22) + "x| ab"},
                    {"addressing stops at the edges", "\033[99;99Hx", EmptyRows(23) + Blanks(79) + "x"},
                    {"absolute and relative moves", "\033[5Gx\033[3dy\033[2`z\033[H\033[2ea\033[2ab", "    x||az b y"},
                    {"next and previous line", "ab\033[2Ex\033[1Fy", "ab|y|x"},
                    {"a forward move ends a pending wrap", "\033[80Gx\033[Cy", Blanks(79) + "y"},
                    {"erasing ends a pending wrap", "\033[80Gx\033[Ky", Blanks(79) + "y"},
                    {"the last column without wrap", "\033[?7l\033[80Gabc\033[2Dx", Blanks(77) + "x c"},
                    {"setting the region homes the cursor", "\033[24H\033[1;5rabc\ndef", "abc|   def"},
                    {"reverse index at the top scrolls down", "a\r\nb\033[2;3r\033[2H\033Mx", "a|x|b"},
                    {"index at the bottom scrolls up", "\033[1;2r\033[2Ha\033Db", "a| b"},
                    {"restore without save goes home", "\033[5;5H\0338x", "x"},
                    {"saved cursor keeps origin mode", "\033[3;5r\033[?6h\0337\033[?6l\0338\033[Hx", "||x"},
                    {"writing wraps at the right margin", kSides + "abcdefgh", "abcdef|  gh"},
                    {"return and back stop at the left margin", kSides + "abcdefgh\033[4G\r\033[2Dx", "abcdef|  xh"},
                    {"moves stop at the side margins", kSides + "\033[2;5H\033[10Cx\033[10Dy", "|  y  x"},
                    {"inserted lines stay in the page", "a\r\nb\033[2H\033[5Lx", "a|x" + EmptyRows(4) + "|b"},
                    {"line erase ignores protection", "\033[1\"q\033[2;3Hab\033[\"q\033[2;1H\033[K", ""},
                    {"soft reset", "\033[4h\033[?6h\033[2;3r\033[1m\033(0\033[!p\033[Hqab\033[Hx", "xab"},
                });
}

// The same byte \327 gives three of the results: it is one character in the DEC supplemental set
// and the multiplication sign once Latin-1 is designated or assigned as the preferred set. The
// last case shows that saving the cursor saves the character sets too, since "x" still draws a
// line after the restore.
TEST(VtScreen, ShowsTheDesignatedSets) {
  const std::pair<std::string, char16_t> kCases[] = {{"\033(0q", u'─'},
                                                     {"\033)0\016l", u'┌'},
                                                     {"\033*>\033ND", u'Δ'},
                                                     {"\033(K[", u'Ä'},
                                                     {"\033(A#", u'£'},
                                                     {"\327", u'Œ'},
                                                     {"\033-A\033~\327", u'×'},
                                                     {"\033P1!uA\033\\\033|\327", u'×'},
                                                     {"\033+%6\033o{", u'ã'},
                                                     {"\033[3h\t", u'␉'},
                                                     {"\033(0\0337\033(B\0338x", u'│'}};
  for (const auto& [input, glyph] : kCases) {
    TestTerminal terminal;
    terminal.Send(input);
    EXPECT_EQ(terminal.GlyphAt(0, 0), glyph) << input;
  }
}

TEST(VtScreen, AssemblesDoubleByteCharacters) {
  // Four encodings of one character. The JIS code is 0x24 0x22, the bytes of "$" and the quote;
  // EUC adds the high bit to both and gets 0xA4 0xA2. The "x" isn't a hexadecimal digit, so it
  // ends the escape before it.
  const std::pair<HostCharacterSet, std::string> kCases[] = {{HostCharacterSet::ShiftJis, "\x82\xA0x"},
                                                             {HostCharacterSet::EucKanji, "\xA4\xA2x"},
                                                             {HostCharacterSet::Jis1983, "\033$B$\"\033(Bx"},
                                                             {HostCharacterSet::NecN88, "\033K$\"\033Hx"}};
  for (const auto& [host, input] : kCases) {
    TestTerminal terminal;
    // Set after the terminal is built, because its constructor loads the settings afresh.
    SetSettingInternal(SettingId::HostCharacterSet, host);
    SetSettingInternal(SettingId::DoubleByteInUse, true);
    terminal.Send(input);
    // A double-byte character takes two cells, and they have to be translated together.
    EXPECT_EQ(terminal->translation.PairToUnicode(terminal.At(0, 0), terminal.At(0, 1)), u'あ') << input;
    // Shows that the decoder is back to single bytes after the pair or the closing escape
    // sequence.
    EXPECT_EQ(terminal.At(0, 2), Cell{'x'});
  }
}

TEST(VtScreen, LoadsASoftFont) {
  TestTerminal terminal;
  // Each data character minus 63 gives six dots of a column, top dot in the lowest bit. "A" is 2:
  // row 1 of the first column. "?" is empty, "@" is 1: row 0 of the third column. The slash moves
  // down six rows, so the last "@" sets row 6 of the first column.
  terminal.Send("\033P1;1;1;10;0;2;12;0{ @A?@/@\033\\\033( @!");
  ASSERT_TRUE(terminal.At(0, 0).IsSoftGlyph());
  const SoftGlyph* glyph = terminal->softFont.Find(terminal.At(0, 0).character - kFirstSoftGlyph, false);
  ASSERT_NE(glyph, nullptr);
  // The leftmost column is the lowest bit, so a dot in the third column reads 0b100.
  EXPECT_EQ(glyph->rows[0], 0b100);
  EXPECT_EQ(glyph->rows[1], 0b001);
  EXPECT_EQ(glyph->rows[6], 0b001);
}

TEST(VtScreen, KeepsRenditions) {
  TestTerminal terminal;
  // In "38;5;7" the 5 and 7 belong to the colour and mustn't turn on blinking or reverse. The
  // rectangle commands then set reverse on columns 2 and 3, and toggle bold and blinking on column
  // 1, which loses its bold and gains blinking.
  terminal.Send("\033[1;4ma\033[22;38;5;7mb\033[mcd\033[2*x\033[1;2;1;3;7$r\033[1;1;1;1;1;5$t");
  EXPECT_EQ(terminal.At(0, 0).attributes, kUnderline | kBlink);
  EXPECT_EQ(terminal.At(0, 1).attributes, kUnderline | kReverse);
  EXPECT_EQ(terminal.At(0, 2).attributes, kReverse);
  EXPECT_EQ(terminal.At(0, 3).attributes, 0);
}

// Clearing the display leaves the tab stops as the host set them, even none; a reset gives the usual ones back.
TEST(VtScreen, TabStopsOutliveAClearedDisplay) {
  TestTerminal terminal;
  terminal.Send("\033[3g");
  terminal->ReinitializeDisplayPages();
  EXPECT_TRUE(terminal->tabs.IsEmpty());
  // After the reset the first stop is at column index 8 again, so eight blanks come before the
  // "X".
  terminal.Send("\033c\tX");
  EXPECT_EQ(terminal.Page(), "        X");
}

// Evenly spaced stops join those already set, from the spacing up to the last column; a stop set at the cursor
// reaches no further than the column before the last.
TEST(VtScreen, TabStopsEveryNKeepTheOthers) {
  TabStops tabs;
  tabs.ClearAll();
  tabs.Set(5);
  tabs.SetEvery(8);
  EXPECT_TRUE(tabs.IsSet(5));
  // Stops start at the spacing itself, 8, and not at column 0; 992 is 124 times 8.
  EXPECT_FALSE(tabs.IsSet(0));
  EXPECT_TRUE(tabs.IsSet(992));
  // No stop lies between 992 and the last column, so Next gives the limit it was passed.
  EXPECT_EQ(tabs.Next(992, kMaximumColumns - 1), kMaximumColumns - 1);
  tabs.SetAtCursor(kMaximumColumns - 1);
  EXPECT_FALSE(tabs.IsSet(kMaximumColumns - 1));
  tabs.SetAtCursor(kMaximumColumns - 2);
  EXPECT_TRUE(tabs.IsSet(kMaximumColumns - 2));
}

TEST(VtScreen, PagesKeepTheirText) {
  TestTerminal terminal;
  SetSettingInternal(SettingId::MultiplePageTerminal, true);
  // Writes "two" on the second page, then copies the first three cells of page 1 to row 2 of page
  // 2.
  terminal.Send("one\033[Utwo\033[1;1;1;3;1;2;1;2$v");
  EXPECT_EQ(terminal.Page(), "two|one");
  // The view counts pages from 0, so 1 is the second page.
  EXPECT_EQ(terminal->view.Page(), 1);
  // The first sequence uncouples the view from the cursor's page. Going back a page then moves the
  // cursor, and with it what Page reads, while the view stays where it was.
  terminal.Send("\033[?64l\033[V");
  EXPECT_EQ(terminal.Page(), "one");
  EXPECT_EQ(terminal->view.Page(), 1);
}

}  // namespace
}  // namespace terminal
