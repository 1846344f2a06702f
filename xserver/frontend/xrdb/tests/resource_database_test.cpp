/*
 * Tests the resource database from file text to client settings. The first group runs the
 * preprocessor against one fixed display, the second parses and formats entries, and the last
 * scans for client options and looks them up. Most inputs are short literal files, and the
 * expected line numbers and lengths follow from counting in them.
 */
#include "xserver/frontend/xrdb/resource_database.h"

#include <gtest/gtest.h>

#include "xserver/frontend/xrdb/client_options.h"

namespace testing {
namespace {

using namespace xserver;

// TrueColor, so COLOR is 1. The resolutions stay 0 and the release keeps its default.
const DisplaySymbols kDisplay{.width = 1024, .height = 768, .planes = 24, .visualClass = 4};

struct PreprocessCase {
  const char* file;
  const char* selected;
  PreprocessError error = PreprocessError::None;
  int errorLine = 0;
};

TEST(ResourcePreprocessor, SelectsLinesByTheDisplay) {
  // In the nested rows the inner block is judged alone: with a width of 1024, "WIDTH > 5000" drops
  // z, yet x is kept because HEIGHT > 1 holds. The rows that fail expect the lines selected before
  // the error, and the line where it was noticed: a missing "#endif" is reported on the last line,
  // not at its "#if".
  const PreprocessCase cases[] = {
      {"#if WIDTH >= 1\na: 1\n#else\na: 2\n#endif\n", "a: 1\n"},
      {"#if WIDTH >= 1280\na: 1\n#else\na: 2\n#endif\n", "a: 2\n"},
      {"#if CLASS == TrueColor\nc: t\n#endif\n#if CLASS <> 4\nc: x\n#endif\n", "c: t\n"},
      {"#ifdef COLOR\nc: 1\n#endif\n#if PLANES<8\nd: 1\n#endif\n", "c: 1\n"},
      // Only the innermost condition counts, even inside one that does not hold.
      {"#if WIDTH > 5000\n#if HEIGHT > 1\nx: 1\n#endif\nz: 3\n#endif\ny: 2\n", "x: 1\ny: 2\n"},
      {"#if WIDTH >= 1\n#if HEIGHT > 5000\nx: 1\n#else\nx: 2\n#endif\nz: 3\n#endif\n", "x: 2\nz: 3\n"},
      // Comments only at the start of a line; a colon anywhere makes a resource line.
      {"! a: b\n; c: d\nx ! y: z\n#if nothing: here\n", "x ! y: z\n#if nothing: here\n"},
      {"/*...*/\n/**\n*/\n*font: fixed\n  continued\n\n", "*font: fixed\n  continued\n"},
      {"#if WIDTH\na: 1\n", "a: 1\n", PreprocessError::Syntax, 2},
      {"a: 1\nword\nb: 2\n", "a: 1\n", PreprocessError::Syntax, 2},
      {"#if width\na: 1\n#endif\n", "", PreprocessError::Syntax, 1},
      {"#if WIDTH > 1 2\n#endif\n", "", PreprocessError::Syntax, 1},
      {"#else\n", "", PreprocessError::Syntax, 1},
      {"#if WIDTH\n#else\n#else\n#endif\n", "", PreprocessError::Syntax, 3},
      {"#ifndef WIDTH\n#endif\n", "", PreprocessError::Syntax, 1},
      {"/* a comment with words */\n", "", PreprocessError::Syntax, 1},
      // A comment may stand between the tokens of a directive, and an indented one is an indented line.
      {"#if WIDTH /**/\na: 1\n#endif /*.*/\n/**/#if/**/HEIGHT/**/> 5000\nb: 2\n#endif\n", "a: 1\n"},
      {"   /**/\n\t/*.*/ x\n", "   /**/\n\t/*.*/ x\n"},
      {"#if WIDTH /*.\n..*/\na: 1\n#endif\n/*\n*/ b: 2\n", "a: 1\n b: 2\n"},
      {"#if WIDTH /* x */\n#endif\n", "", PreprocessError::Syntax, 1},
      {"/**/ word\n", "", PreprocessError::Syntax, 1},
      {"a: 1\n/*..\n", "a: 1\n", PreprocessError::Syntax, 2},
  };
  for (const PreprocessCase& test : cases) {
    const PreprocessResult result = PreprocessResourceFile(test.file, kDisplay);
    // Compared for failing rows too, since the text selected before the error has to survive.
    EXPECT_EQ(result.text, test.selected) << test.file;
    EXPECT_EQ(result.error, test.error) << test.file;
    EXPECT_EQ(result.errorLine, test.errorLine) << test.file;
  }
}

TEST(ResourcePreprocessor, RefusesA33rdOpenConditionAndOverlongLines) {
  std::string nested;
  // Runs from 0 to 32 inclusive, so it opens 33 conditions, one more than may be open.
  for (size_t depth = 0; depth <= kMostOpenConditions; ++depth) nested += "#if WIDTH\n";
  const PreprocessResult deep = PreprocessResourceFile(nested, kDisplay);
  EXPECT_EQ(deep.error, PreprocessError::TooManyConditions);
  EXPECT_EQ(deep.errorLine, 33);
  // A token of 999 characters is the longest, also of a comment, a run of blanks or a number in a directive.
  const std::string longest(kLongestToken, '.');
  const std::string tooLong(kLongestToken + 1, '.');
  struct Row {
    std::string file;
    PreprocessError error;
  };
  // The counts include the marks: "a: " and 996 characters make 999, the most allowed. The comment
  // over two lines has 2 + 400 + 1 + 595 + 2 = 1000, so its newline is what makes it too long.
  // Blanks and digits in a directive are measured as runs, which is why "#if WIDTH" may be
  // followed by 999 blanks although the line is longer than that.
  const Row rows[] = {
      {"a: " + std::string(996, 'x') + "\n", PreprocessError::None},
      {"a: " + std::string(997, 'x') + "\n", PreprocessError::TokenTooLong},
      {"!" + longest.substr(1) + "\n", PreprocessError::None},
      {"!" + tooLong.substr(1) + "\n", PreprocessError::TokenTooLong},
      {"/*" + longest.substr(4) + "*/\n", PreprocessError::None},
      {"/*" + tooLong.substr(4) + "*/\n", PreprocessError::TokenTooLong},
      {"/*" + longest.substr(599) + "\n" + longest.substr(404) + "*/\n", PreprocessError::TokenTooLong},
      {"#if WIDTH" + std::string(kLongestToken, ' ') + "\n#endif\n", PreprocessError::None},
      {"#if WIDTH" + std::string(kLongestToken + 1, ' ') + "\n#endif\n", PreprocessError::TokenTooLong},
      {"#if WIDTH > " + std::string(kLongestToken + 1, '0') + "\n#endif\n", PreprocessError::TokenTooLong},
      {std::string(kLongestToken + 1, ' ') + "\n", PreprocessError::TokenTooLong},
  };
  for (const Row& row : rows) {
    // These files run to about a thousand characters, so the trace shows only their beginning.
    SCOPED_TRACE(row.file.substr(0, 12));
    EXPECT_EQ(PreprocessResourceFile(row.file, kDisplay).error, row.error);
  }
}

TEST(ResourcePreprocessor, ComputesResolutionInPixelsAMetre) {
  EXPECT_EQ(DisplaySymbols::Resolution(1024, 270), 3793);  // 1024 / 0.270 m = 3792.6
  // A screen of unknown size gives 0 instead of a division by zero.
  EXPECT_EQ(DisplaySymbols::Resolution(1024, 0), 0);
}

TEST(ResourceEntries, ParsesNamesValuesAndDuplicates) {
  const ParsedEntries parsed = ParseResourceEntries(
      "*foreground: red\n  *background :\t blue\n# 10\n*foreground: green\\\n  more\nxterm*a\\:b: c\n", true);
  ASSERT_EQ(parsed.entries.size(), 3u);
  // The later definition took over the first one's place, so it still comes before *background.
  EXPECT_EQ(parsed.entries[0].name, "*foreground");
  // The backslash and the newline stay in the value; the parser does not join the lines.
  EXPECT_EQ(parsed.entries[0].value, "green\\\n  more");
  EXPECT_EQ(parsed.entries[0].line, 10);
  EXPECT_EQ(parsed.entries[1].name, "*background");
  EXPECT_EQ(parsed.entries[1].value, "blue");
  // The escaped colon belongs to the name, and the split is at the next one.
  EXPECT_EQ(parsed.entries[2].name, "xterm*a\\:b");
  EXPECT_EQ(parsed.entries[2].line, 12);
  ASSERT_EQ(parsed.notices.size(), 1u);
  EXPECT_EQ(parsed.notices[0].warning, EntryWarning::Duplicate);
  // The notice gives the line of the definition that was replaced, not of the one that replaced
  // it.
  EXPECT_EQ(parsed.notices[0].line, 1);
  EXPECT_EQ(FormatResourceEntries(parsed.entries),
            "*foreground:\tgreen\\\n  more\n*background:\tblue\nxterm*a\\:b:\tc\n");
}

TEST(ResourceEntries, StopsAtALineWithoutAColon) {
  const ParsedEntries fromFile = ParseResourceEntries("a: 1\nnothing\nb: 2\n", true);
  // "b" comes after the bad line and is never read, although it is well formed.
  EXPECT_EQ(fromFile.entries.size(), 1u);
  ASSERT_EQ(fromFile.notices.size(), 1u);
  EXPECT_EQ(fromFile.notices[0].line, 2);
  // In the property, "#" lines are entries and nothing is reported.
  const ParsedEntries fromProperty = ParseResourceEntries("#x: 1\na: 1\na: 2\nnothing\n", false);
  // "#x" is kept as a name, and the second "a" replaces the first, which leaves two entries.
  ASSERT_EQ(fromProperty.entries.size(), 2u);
  EXPECT_EQ(fromProperty.entries[1].value, "2");
  EXPECT_TRUE(fromProperty.notices.empty());
}

}  // namespace
}  // namespace testing

namespace testing {
namespace {

using namespace xserver;

// Made-up order matters little here: names are compared whole and without regard to case, so
// "euc-jp" finds the second.
const std::vector<NamedValue> kCodeSets = {{"Shift-JIS", 33263}, {"EUC-JP", 36480}};

TEST(ClientOptions, ScansTheLinesForTheServer) {
  // Of the eight lines the first lacks the prefix, four become options and three are refused: one
  // wild in both fields, one with an unknown code set and one with an unknown option. "clip" and
  // "fepp" are shortened option names. The last line has no newline and must still be read to its
  // end.
  const ClientOptionScan scan = ScanServerResourceOptions(
      "xterm*font: fixed\n"
      "ZTServer.myhost.XTerm.disablelocalfep:\t1\n"
      "ZTServer.*.Emacs.clip: euc-jp\n"
      "ZTServer.myhost.*.fepp: 0x10\n"
      "ZTServer.*.*.disablelocalfep: 1\n"
      "ZTServer.a.b.clipboardtextformat: klingon\n"
      "ZTServer.a.b.unknown: 1\n"
      "ZTServer.a.b.languagetoggle: \"Alt+Shift\"",
      kCodeSets);
  ASSERT_EQ(scan.options.size(), 4u);
  EXPECT_EQ(scan.options[0].host, "myhost");
  EXPECT_EQ(scan.options[0].name, "XTerm");
  EXPECT_EQ(scan.options[0].number, 1);
  EXPECT_EQ(scan.options[1].host, "");
  EXPECT_EQ(scan.options[1].setting, kClipboardTextFormatSetting);
  EXPECT_EQ(scan.options[1].number, 36480);
  EXPECT_EQ(scan.options[2].setting, kImePasteMethodSetting);
  // "0x10" is read as hexadecimal.
  EXPECT_EQ(scan.options[2].number, 16);
  // The quotes are part of the text and are not removed.
  EXPECT_EQ(scan.options[3].text, "\"Alt+Shift\"");
  EXPECT_EQ(scan.refused,
            (std::vector<std::string>{"ZTServer.*.*.disablelocalfep: 1", "ZTServer.a.b.clipboardtextformat: klingon",
                                      "ZTServer.a.b.unknown: 1"}));
  EXPECT_EQ(scan.refusedBeforeFirstOption, 0u);
  // Two lines are refused here, but only "ZTServer.x" comes before the first option, which "fep"
  // names.
  EXPECT_EQ(ScanServerResourceOptions("ZTServer.x: 1\nZTServer.h.n.fep: 1\nZTServer.y: 2\n", kCodeSets)
                .refusedBeforeFirstOption,
            1u);
}

// The option name is a prefix of the option's: an empty one names the first option. What follows "ZTServer" is
// taken up to 261 characters.
TEST(ClientOptions, AnEmptyOptionNameAndTheLengthOfTheText) {
  const ClientOptionScan empty = ScanServerResourceOptions("ZTServer.h.n.: EUC-JP\n", kCodeSets);
  ASSERT_EQ(empty.options.size(), 1u);
  EXPECT_EQ(empty.options[0].setting, kClipboardTextFormatSetting);
  EXPECT_EQ(empty.options[0].number, 36480);

  const std::string head = ".h.n.languagetoggle: ";
  // The head has 21 characters, which leaves 240 for the keys. The "cut" after them lies beyond
  // the limit and must not show up in the text.
  const std::string keys(261 - head.size(), 'k');
  const ClientOptionScan longest = ScanServerResourceOptions("ZTServer" + head + keys + "cut\n", kCodeSets);
  ASSERT_EQ(longest.options.size(), 1u);
  EXPECT_EQ(longest.options[0].text, keys);
}

TEST(ClientOptions, TheBestMatchWins) {
  // The record that matches both fields stands after the looser ones, so taking the first match
  // would give the wrong answer.
  const std::vector<ClientOption> options = {
      {"", "XTerm", kDisableLocalImeSetting, 1},
      {"myhost", "", kDisableLocalImeSetting, 2},
      {"myhost", "XTerm", kDisableLocalImeSetting, 3},
      {"", "Emacs", kDisableLocalImeSetting, 4},
  };
  const auto number = [&](ClientIdentity client) {
    const ClientOption* found = LookupClientOption(options, kDisableLocalImeSetting, client);
    // No record has the number 0, so 0 can stand for no match.
    return found ? found->number : 0;
  };
  EXPECT_EQ(number({"myhost.example", "xterm", "XTerm"}), 1);  // the host is longer than the record's
  EXPECT_EQ(number({"myhost", "xterm", "XTerm"}), 3);
  // The host record (2) wins over the later name record (4); the record for myhost and XTerm does
  // not count, since only its host matches.
  EXPECT_EQ(number({"myhost", "emacs", "Emacs"}), 2);
  EXPECT_EQ(number({"other", "emacs", "Emacs"}), 4);
  EXPECT_EQ(number({std::nullopt, std::nullopt, std::nullopt}), 0);
  // The host matches, but no record is for this setting.
  EXPECT_EQ(LookupClientOption(options, kImePasteMethodSetting, {"myhost"}), nullptr);
}

}  // namespace
}  // namespace testing
