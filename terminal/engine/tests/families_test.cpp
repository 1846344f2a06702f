#include "terminal/engine/tests/screen_cases.h"

namespace terminal {
namespace {

using namespace attribute;

TEST(PcAnsi, Screens) {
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
  EXPECT_EQ(ColorsOf(terminal.At(0, 0).attributes), (ColorPair{12, 1}));
  EXPECT_EQ(ColorsOf(terminal.At(0, 1).attributes), (ColorPair{0, 7}));
  EXPECT_EQ(terminal.GlyphAt(0, 2), u'─');
  EXPECT_EQ(terminal.GlyphAt(0, 3), u'☺');
  EXPECT_EQ(ColorsOf(terminal.At(0, 79).attributes).background, 2);
}

TEST(Adds, Screens) {
  ExpectScreens(TerminalType::AddsVp2,
                {
                    {"addressing", "x\f\033Y!\"a\032b\v\002\020\021c", "   b|  a|" + Blanks(11) + "c"},
                    {"home is at the bottom", "\001a", EmptyRows(23) + "a"},
                    {"erasing", "abc\r\ndef\r\nghi\033Y !\033K\n\006\033k", "a|de"},
                });
}

TEST(DataGeneral, Screens) {
  ExpectScreens(TerminalType::Dg215,
                {
                    {"addressing takes any byte", "\020\033\001a\020\002\177b\bc", "c|  b" + Blanks(24) + "a"},
                    {"new line and erasing", "abc\ndef\031\031\v\027\036FF", "a"},
                    {"without roll", "\023\020\001\027a\nb", "b" + EmptyRows(23) + " a"},
                    {"ANSI mode", "x\n\033[2J\033[2;2Hab\bc", "| ac"},
                });
  EXPECT_EQ(TestTerminal{TerminalType::Dg215}.Send("\020\005\003\005"), "\037\005\003");
}

TEST(Wyse, Screens) {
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
  terminal.Send("abcdef\033= $\033G0\036\033G4x");
  EXPECT_EQ(terminal.At(0, 1), (Cell{'x', kReverse}));
  EXPECT_EQ(terminal.At(0, 3), (Cell{'d', kReverse}));
  EXPECT_EQ(terminal.At(0, 5), Cell{'f'});
}

TEST(Wyse, SendsAndProgramsKeys) {
  TestTerminal terminal{TerminalType::Wyse60};
  EXPECT_EQ(terminal.Send("\033)N:\033(ab\033&\b\0334\0336\033?"), "\034ab\r\033)N:\033(ab\r #\r");
  terminal.Send("\033Z2alocal\177");
  EXPECT_EQ(terminal->functionKeys.GetFunctionKeyString(17).text, "local");
  EXPECT_EQ(terminal->functionKeys.GetFunctionKeyString(17).mode, KeyDirection::Local);
  terminal.Send("\033cU");
  EXPECT_EQ(terminal->functionKeys.GetFunctionKeyString(17).text, "\001a\r");
}

}  // namespace
}  // namespace terminal
