/*
 * Checks which keyboard names are chosen for the terminal's keyboard and for the PC's, by layout,
 * driver and keyboard type.
 */
#include "terminal/input/model/keyboard_names.h"

#include <gtest/gtest.h>

namespace terminal {
namespace {

TEST(KeyboardNames, TheTerminalKeyboardFollowsTheLayoutsLanguage) {
  // The German layout 0x407 does not change the name for Wyse, while the next line shows that it
  // does for Terminal.
  EXPECT_EQ(TerminalKeyboardNameFor(KeyboardPictureType::Wyse, 0x407), "kbwyust");
  EXPECT_EQ(TerminalKeyboardNameFor(KeyboardPictureType::Terminal, 0x407), "kbvtget");
  // 0x80C is Belgian French: its low ten bits, 0x00C, are the French language.
  EXPECT_EQ(TerminalKeyboardNameFor(KeyboardPictureType::Terminal, 0x80C), "kbvtfrt");
  EXPECT_EQ(TerminalKeyboardNameFor(KeyboardPictureType::Terminal, 0x41D), "kbvtswt");
  EXPECT_EQ(TerminalKeyboardNameFor(KeyboardPictureType::Terminal, 0x409), "kbvtust");
}

TEST(KeyboardNames, ThePcKeyboardFollowsTheLayoutThenTheDriver) {
  struct Row {
    KeyboardFacts facts;
    std::string_view expected;
  };
  // Where the layout settles nothing, as with 0x419, the driver's file name decides without regard
  // to case, and without a driver the US name is taken. Type 7 goes by its subtype, and for 0x0D00
  // by windows95 as well.
  const Row rows[] = {
      {{.layout = 0x407}, "kbpcge02"},
      {{.layout = 0x807}, "kbpcsg02"},  // Swiss German lacks none of its sublanguage bits only in its own row
      {{.layout = 0xC0C}, "kbpcfc02"},
      {{.layout = 0x10409}, "kbpcus01"},  // the bits above the language do not count
      {{.layout = 0x419, .driver = "KBDIT.DLL"}, "kbpcit02"},
      {{.layout = 0x419, .driver = "kbdusx.dll"}, "kbpcus01"},
      {{.layout = 0x419}, "kbpcus01"},
      {{.type = 7, .subtype = 0x0D00, .windows95 = true}, "kbpcjane"},
      {{.type = 7, .subtype = 0x0D00}, "kbpcjant"},
      {{.type = 7, .subtype = 0x0200}, "kbpcjak6"},
      {{.type = 7, .subtype = 0}, "kbpcus01"},
      {{.type = 7, .subtype = 12}, "kbpcjaax"},
      {{.type = 7, .subtype = 3}, "kbpcjai2"},
      {{.type = 7, .subtype = 4}, "kbpcjai1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.facts.layout);
    EXPECT_EQ(PcKeyboardNameFor(row.facts), row.expected);
  }
}

}  // namespace
}  // namespace terminal
