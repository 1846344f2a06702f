#include "hostsession/shell/app/switches.h"

#include <gtest/gtest.h>

namespace hostsession::shell {
namespace {

TEST(Switches, TheFirstPassKnowsWholeWordsAtTheirPlaces) {
  struct Case {
    const char* line;
    bool automation;
    bool splash;
    bool userFolder;
  };
  const Case cases[] = {
      {"-Embedding", true, true, false},    {"/automation file.q7", true, true, false},
      {"/Automationx", false, true, false}, {"/n", false, false, false},
      {"/nx", false, true, false},          {"word/n", false, true, false},
      {"\"/n\" /u", false, true, true},     {"a\t-N", false, false, false},
  };
  for (const Case& c : cases) {
    const StartSwitches switches = ParseSwitches(c.line);
    EXPECT_EQ(switches.automation, c.automation) << c.line;
    EXPECT_EQ(switches.splash, c.splash) << c.line;
    EXPECT_EQ(switches.userFolder, c.userFolder) << c.line;
  }
}

TEST(Switches, ASwitchValueLeavesTheLine) {
  std::string line = "a.map /profile=C:\\Users\\Me\\Work.Q7P b.btp";
  std::string value;
  ASSERT_TRUE(GetSwitchValue(line, value, "/profile", " =", true));
  EXPECT_EQ(value, "work.q7p");
  EXPECT_EQ(line, "a.map  b.btp");

  line = "/password \"Two Words\" x";
  ASSERT_TRUE(GetSwitchValue(line, value, "/password", " =", false));
  EXPECT_EQ(value, "two words");
  EXPECT_EQ(line, " x");

  line = "/password=";
  EXPECT_FALSE(GetSwitchValue(line, value, "/password", " =", false));
  line = "x";
  EXPECT_FALSE(GetSwitchValue(line, value, "/password", " =", false));
}

TEST(Switches, APathThatEndsInItsFolderGivesAnEmptyFileAndLeavesTheLine) {
  std::string line = "/profile=C:\\folder\\ x.q7s";
  std::string value = "stale";
  ASSERT_TRUE(GetSwitchValue(line, value, "/profile", " =", true));
  EXPECT_EQ(value, "");
  EXPECT_EQ(line, " x.q7s");
}

// In code page 932 the second byte of a double-byte character may be 0x5C, the backslash.
bool ShiftJisLeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

TEST(Switches, TheSecondByteOfADoubleByteCharacterIsNoSeparator) {
  std::string line = "/profile C:\\a\\\x95\x5C.q7p";
  std::string value;
  ASSERT_TRUE(GetSwitchValue(line, value, "/profile", " =", true, &ShiftJisLeadByte));
  EXPECT_EQ(value, "\x95\x5C.q7p");
  EXPECT_EQ(line, "");
}

TEST(Switches, TheSecondPassNamesFilesAndStopsAtAnUnknownSwitch) {
  using Kind = CommandLineWord::Kind;
  const auto words = SecondPassWords("one.map \"two words.clr\" /n -p /q three.hsp");
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[0].kind, Kind::File);
  EXPECT_EQ(words[0].text, "one.map");
  EXPECT_EQ(words[1].text, "two words.clr");
  EXPECT_EQ(words[2].kind, Kind::PrintOff);
  EXPECT_EQ(words[3].kind, Kind::Unknown);
  EXPECT_EQ(words[3].text, "/q");
}

TEST(Switches, ACommandTextGetsItsRealMarks) {
  const auto words = SecondPassWords("/c Send(\"a ( b\"^~^ 2^#^x^$^) after.map");
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].kind, CommandLineWord::Kind::Command);
  EXPECT_EQ(words[0].text, "Send(\"a ( b\", 2(x))");
  EXPECT_EQ(words[1].text, "after.map");

  // The second byte of a double-byte character is a backslash here, and the quote after it still closes the text.
  const auto wide = SecondPassWords("/c Send(\"\x95\x5C\") after.map", &ShiftJisLeadByte);
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(wide[0].text, "Send(\"\x95\x5C\")");
  EXPECT_EQ(wide[1].text, "after.map");
}

}  // namespace
}  // namespace hostsession::shell
