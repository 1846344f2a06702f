/*
 * Checks the terminal families other than the VT one, by sending their own control codes and
 * looking at the page, the cell attributes, the settings or the answer. Plain cases go through
 * ExpectScreens, which also sends them byte by byte, so a sequence must survive being split. Page
 * text has "|" between rows and drops blanks at the row ends. An octal escape takes at most three
 * digits, so "\0334" is ESC followed by the digit 4.
 */
#include "terminal/engine/tests/screen_cases.h"

namespace terminal {
namespace {

using namespace attribute;

TEST(PcAnsi, Screens) {
  // In the second case the cursor is on the next row as soon as column 80 is filled, so the
  // carriage return acts there. In the last, byte \233 would start a control sequence on a VT
  // terminal; here it is a character of code page 437.
  ExpectScreens(TerminalType::BbsAnsi, {
                                           {"clearing homes the cursor", "abc\033[2Jd", "d"},
                                           {"wraps at once", "\033[80Ga\rb", Blanks(79) + "a|b"},
                                           {"saved position", "a\033[s\033[2;1Hb\033[uc\033[3b", "acccc|b"},
                                           {"the C1 area is text", "\204\233", "\344\242"},
                                       });
}

TEST(PcAnsi, ColorsAndFonts) {
  TestTerminal terminal{TerminalType::ScoAnsi};
  terminal.Send("\033[1;31;44ma\033[0;7mb\033[0;12mD\033[11m\001\033[10;42m\033[K");
  // Colours are numbered as on a PC: red is 4 and bold adds 8, which gives 12, and blue is 1.
  EXPECT_EQ(ColorsOf(terminal.At(0, 0).attributes), (ColorPair{12, 1}));
  EXPECT_EQ(ColorsOf(terminal.At(0, 1).attributes), (ColorPair{0, 7}));
  // Font 12 shows a byte with its high bit set: D is 0x44 and becomes 0xC4, the horizontal line.
  // Font 11 shows control codes as glyphs.
  EXPECT_EQ(terminal.GlyphAt(0, 2), u'─');
  EXPECT_EQ(terminal.GlyphAt(0, 3), u'☺');
  // Erasing to the end of the line fills the cells with the current background, green.
  EXPECT_EQ(ColorsOf(terminal.At(0, 79).attributes).background, 2);
}

// Switching ANSI colours on and every reset build the standard ANSI palette again; the text colour follows the
// screen colour, so that text on a white screen stays readable.
int paletteBuilds = 0;

TEST(PcAnsi, ColorsAfterSwitchingOnAndAfterAReset) {
  TestTerminal terminal{TerminalType::Vt400Seven};
  paletteBuilds = 0;
  // The hook is set after the terminal is built, so palettes made during construction don't count.
  terminal->hooks.ResetAnsiPalette = [] { ++paletteBuilds; };
  SetSettingInternal(SettingId::AnsiScreenColor, kAnsiWhite);
  SetSettingInternal(SettingId::UseAnsiColor, true);
  terminal->Synchronize();
  EXPECT_EQ(paletteBuilds, 1);
  EXPECT_EQ(terminal->colors.normal, (ColorPair{kAnsiBlack, kAnsiWhite}));
  // The soft reset drops the blue on red just chosen and builds the palette a second time.
  terminal.Send("\033[34;41m\033[!p");
  EXPECT_EQ(paletteBuilds, 2);
  EXPECT_EQ(terminal->colors.normal, (ColorPair{kAnsiBlack, kAnsiWhite}));

  // Building a second terminal loads the shared settings afresh, so the white screen chosen above
  // is gone and normal text is white on black.
  TestTerminal ansi{TerminalType::BbsAnsi};
  paletteBuilds = 0;
  ansi->hooks.ResetAnsiPalette = [] { ++paletteBuilds; };
  ansi.Send("\033[44m\033c");
  EXPECT_GE(paletteBuilds, 1);
  EXPECT_EQ(ansi->colors.normal, (ColorPair{kAnsiWhite, kAnsiBlack}));
}

TEST(Adds, Screens) {
  // ESC Y takes row and column with 32 added: "!" is row 1 and the quote is column 2. The \v code
  // takes the row as it is, and \020 takes the column as two decimal digits in a byte, so \021,
  // which is 0x11, means column 11.
  ExpectScreens(TerminalType::AddsVp2,
                {
                    {"addressing", "x\f\033Y!\"a\032b\v\002\020\021c", "   b|  a|" + Blanks(11) + "c"},
                    {"home is at the bottom", "\001a", EmptyRows(23) + "a"},
                    {"erasing", "abc\r\ndef\r\nghi\033Y !\033K\n\006\033k", "a|de"},
                });
}

TEST(DataGeneral, Screens) {
  // After \020 come column and row as raw bytes, so ESC there is just column 27, and \177 leaves
  // the row as it was. Backspace homes the cursor in the first case, but moves one cell left after
  // the ANSI sequences of the last.
  ExpectScreens(TerminalType::Dg215,
                {
                    {"addressing takes any byte", "\020\033\001a\020\002\177b\bc", "c|  b" + Blanks(24) + "a"},
                    {"new line and erasing", "abc\ndef\031\031\v\027\036FF", "a"},
                    {"without roll", "\023\020\001\027a\nb", "b" + EmptyRows(23) + " a"},
                    {"ANSI mode", "x\n\033[2J\033[2;2Hab\bc", "| ac"},
                });
  // The cursor is put at column 5, row 3, and the inquiry \005 answers with the same two raw
  // bytes.
  EXPECT_EQ(TestTerminal{TerminalType::Dg215}.Send("\020\005\003\005"), "\037\005\003");
}

TEST(Wyse, Screens) {
  // Writes a form with "N:" and "T:" as protected labels and three open cells between them, then
  // turns protection on and goes home. Typing 12345 therefore puts 123 in the first field and 45
  // after the second label.
  const std::string kForm = "\033)N:\033(   \033)T:\033(\033&\036";
  ExpectScreens(TerminalType::Wyse60,
                {
                    {"addressing", "\033=!\"a\033a3R1Cb\036c", "c|  a|b"},
                    {"editing", "abc\r\ndef\036\033W\n\033Q\033E", "bc|| def"},
                    {"typing skips protected cells", kForm + "12345", "N:123T:45"},
                    {"tab and clear in a form", kForm + "1\t2\033;", "N:   T:"},
                    {"font banks", "\033cEZD\033cC0D\033cDD", "+-DD"},
                    {"unknown and silent commands", "\033cB0\033d$\033e1\033wJ\033Fhello\ra", "a"},
                });
  ExpectScreens(TerminalType::Wyse50, {{"an attribute takes a cell", "a\033G4b", "a b"}});
}

TEST(Wyse, AttributeFieldsRunToTheNextMarker) {
  TestTerminal terminal{TerminalType::Wyse50};
  // The normal marker replaces "e" in column 4 and the reverse marker takes column 0, so columns 1
  // to 3 turn reverse, though "d" was written before either marker, and "f" stays plain.
  terminal.Send("abcdef\033= $\033G0\036\033G4x");
  EXPECT_EQ(terminal.At(0, 1), (Cell{'x', kReverse}));
  EXPECT_EQ(terminal.At(0, 3), (Cell{'d', kReverse}));
  EXPECT_EQ(terminal.At(0, 5), Cell{'f'});
}

TEST(Wyse, SendsAndProgramsKeys) {
  TestTerminal terminal{TerminalType::Wyse60};
  // The cursor is on the "b" in column 3, and the line is sent up to and including it. ESC 4 puts
  // \034 in place of the protected text, ESC 6 sends that text between its protection codes, and
  // ESC ? gives the position with 32 added: a space for row 0 and "#" for column 3.
  EXPECT_EQ(terminal.Send("\033)N:\033(ab\033&\b\0334\0336\033?"), "\034ab\r\033)N:\033(ab\r #\r");
  // After ESC Z, "2" selects local use and "a" the key; \177 ends the text.
  terminal.Send("\033Z2alocal\177");
  EXPECT_EQ(terminal->functionKeys.GetFunctionKeyString(17).text, "local");
  EXPECT_EQ(terminal->functionKeys.GetFunctionKeyString(17).mode, KeyDirection::Local);
  terminal.Send("\033cU");
  EXPECT_EQ(terminal->functionKeys.GetFunctionKeyString(17).text, "\001a\r");
}

}  // namespace
}  // namespace terminal

namespace terminal {
namespace {

// The settings in offAfterReset must be on once modes has been sent, and off after the reset. The
// modes string must also hide the cursor, since the test asserts that for each case.
struct ResetCase {
  TerminalType type;
  std::string modes;  // what the host sets before the reset
  std::vector<SettingId> offAfterReset;
};

// The VT modes mean nothing to these terminals, so their own resets leave them as they are.
TEST(Families, EachHasItsOwnSoftReset) {
  using enum SettingId;
  const ResetCase cases[] = {
      {TerminalType::AddsVp2, "\004\033q\016\027", {KeyboardLocked, InsertMode}},
      {TerminalType::Wyse60,
       "\033#\033q\033&\033)\033`0\033H\002",
       {KeyboardLocked, InsertMode, WyseProtectMode, WyseWriteProtect}},
      {TerminalType::Dg215, "\004\026\036FQ0", {}},
  };
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    TestTerminal terminal{c.type};
    for (const SettingId id : {CursorKeyMode, KeypadMode, OriginMode}) SetSettingInternal(id, true);
    terminal.Send(c.modes);
    ASSERT_FALSE(IsSettingOn(CursorVisible));
    // Without this check, a modes string that did nothing would let the test pass.
    for (const SettingId id : c.offAfterReset) ASSERT_TRUE(IsSettingOn(id)) << static_cast<int>(id);

    terminal->SoftTerminalReset();
    for (const SettingId id : c.offAfterReset) EXPECT_FALSE(IsSettingOn(id)) << static_cast<int>(id);
    EXPECT_TRUE(IsSettingOn(CursorVisible));
    for (const SettingId id : {CursorKeyMode, KeypadMode, OriginMode}) EXPECT_TRUE(IsSettingOn(id));
    // A plain "a" in column 0 shows that no attribute or protection from before the reset is still
    // applied to new text.
    terminal.Send("\r\na");
    EXPECT_EQ(terminal.At(terminal->screen.Row(), 0), Cell{'a'});
  }

  // The VT terminals reset the modes of DECSTR.
  TestTerminal vt;
  for (const SettingId id : {CursorKeyMode, KeypadMode, OriginMode}) SetSettingInternal(id, true);
  vt->SoftTerminalReset();
  for (const SettingId id : {CursorKeyMode, KeypadMode, OriginMode}) EXPECT_FALSE(IsSettingOn(id));
}

// The DASHER's own reset command puts the power-on state back: blinking allowed, rolling, the usual sets.
TEST(DataGeneral, ResetCommandRestoresThePowerOnState) {
  TestTerminal terminal{TerminalType::Dg215};
  terminal.Send("\004\023\036F@\036FS15\036N");
  ASSERT_FALSE(IsSettingOn(SettingId::BlinkCharacters));
  terminal.Send("abc\036FA");
  EXPECT_TRUE(IsSettingOn(SettingId::BlinkCharacters));
  EXPECT_EQ(terminal.Page(), "");
  EXPECT_EQ(terminal->GetDesignations().left, 0);
  EXPECT_EQ(terminal->GetDesignations().slots[1], CharsetCode::DgInternational);
  // Rolling again: the last row's line feed scrolls.
  terminal.Send(std::string(23, '\n') + "x\ny");
  EXPECT_EQ(terminal.Page(), EmptyRows(22) + "x|y");
}

}  // namespace
}  // namespace terminal
