#include "terminal/script/interpreter/interpreter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>

#include "terminal/common/app_state.h"
#include "terminal/common/script_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/script/interpreter/keyword_tables.h"
#include "terminal/script/interpreter/variables.h"

namespace terminal::ycl {
namespace {

// Script texts by the name that a CALL gives; the ReadScriptFile hook of the fixture looks here.
std::map<std::string, std::string> files;

// A search over fixed names, which counts how far it has been asked.
int filesAskedFor = 0;
class ListedFiles final : public FileSearch {
 public:
  explicit ListedFiles(std::deque<std::string> names) : names_(std::move(names)) {}
  std::optional<std::string> Next() override {
    // Counted before the empty check, so the call that reports the end counts too: three names
    // read to the end make four.
    ++filesAskedFor;
    if (names_.empty()) return std::nullopt;
    std::string name = std::move(names_.front());
    names_.pop_front();
    return name;
  }

 private:
  std::deque<std::string> names_;
};
// What the ShowError hook received, oldest first. A forgiven failure must leave this empty.
std::vector<std::pair<Error, std::string>> shown;

class Ycl : public ::testing::Test {
 protected:
  // The settings come before the variables, because VariableCount reads a setting and
  // SetStringVariable ignores numbers at or past it. A test that lowered the count to 10 would
  // otherwise leave V10 and up with their old values.
  void SetUp() override {
    LoadSettingTable();
    ResetSettings(CurrentSettings(), DefaultSet::BuiltIn, StoreFlag::Internal);
    SetSettingInternal(SettingId::EnableYcl, true);
    files.clear();
    shown.clear();
    for (int i = 0; i < VariableCount(); ++i) SetStringVariable(i, {});
    InstallControlFlow();
    PlatformHooks& platform = Platform();
    platform.ShowError = [](Error error, const std::string& argument) { shown.emplace_back(error, argument); };
    // A found script gets a path below "scripts/", which is the name that errors about it carry.
    // For a missing one the search flag decides between an unknown command and a plain failure at
    // run time.
    platform.ReadScriptFile = [](Statement& s, const std::string& name, const std::string&,
                                 bool search) -> std::optional<ScriptFile> {
      const auto found = files.find(name);
      if (found != files.end()) return ScriptFile{"scripts/" + name, found->second};
      search ? s.Fail(Error::UnknownCommand) : s.FailAtRuntime();
      return std::nullopt;
    };
    // A pattern other than *.txt gives a search without names, not a null pointer, so a loop over
    // it runs its body zero times.
    platform.SearchFiles = [](const std::string& pattern) -> std::shared_ptr<FileSearch> {
      return std::make_shared<ListedFiles>(pattern == "*.txt" ? std::deque<std::string>{"a.txt", "b.txt", "c.txt"}
                                                              : std::deque<std::string>{});
    };
  }
  // Settings and string variables are left as they are; the next SetUp resets them. Command
  // handlers and the Scripts hooks are not touched here either.
  void TearDown() override {
    Platform() = {};
    App() = {};
  }

  // The code is read only after the run has ended, so text passed here must not leave a frame
  // waiting.
  static int Run(std::string_view text) {
    RunCommandLine(text);
    EXPECT_FALSE(IsRunning());
    return terminal::ycl::Ycl().resultCode;
  }
};

// Numbers are 32 bits wide and wrap, so 2147483647 + 1 gives -2147483648, and a division by zero
// gives 0 instead of failing. MID takes a first and a last position counted from 1: 2 and 4 of
// "abcdef" give "bcd", and a last position of -1 reaches to the end. Bytes D7, F7 and FF have no
// partner in the other case and stay as they are.
TEST_F(Ycl, EvaluatesExpressions) {
  const struct {
    const char* text;
    std::optional<std::string> value;
  } cases[] = {
      {"7 / 0", "0"},
      {"-(2*3)", "-6"},
      {"1 + 2 * 3 - 4", "3"},
      {"-2147483648 / -1", "-2147483648"},
      {"2147483647 + 1", "-2147483648"},
      {"'it''s'", "it's"},
      {"\"^(65)^m\"", "A\r"},
      {"\"a\" & 'b' & (\"c\")", "abc"},
      {"MID(\"abcdef\", 2, 4)", "bcd"},
      {"MID(\"abcdef\", 2, -1)", "bcdef"},
      {"MID(\"abc\", 5, 6)", ""},
      {"LENGTH(\"abcd\")", "4"},
      {"FIND(\"cd\", \"abcd\")", "3"},
      {"\"abc\" < \"abd\"", "1"},
      {"\"ab\" < \"abc\"", "1"},
      {"\"\" = \"\"", "1"},
      {"\"\" < \"a\"", "1"},
      {"NOT 1 = 1 OR 2 > 1 AND \"x\" <> \"y\"", "1"},
      {"(1 = 2) OR (3 >= 3)", "1"},
      {"LOWER(\"AB\xD7\xC0\")", "ab\xD7\xE0"},
      {"UPPER(\"ab\xF7\xE0\xFF\")", "AB\xF7\xC0\xFF"},
      {"PACK(\"  a   b \")", "a b "},
      {"PACKTAB(\"a  b 1\")", "a\tb\t1"},
      {"PACKTAB(\"12 - 34 -x\")", "12 - 34 -x"},  // a dash between blanks stays with them
      {"PACKTAB(\"a -  b\")", "a -\tb"},
      {"$MODIFIED", std::nullopt},
      {"\"open", std::nullopt},
      {"1 +", std::nullopt},
      {"V999", std::nullopt},
      {"ERROR-CODE", "0"},
      {"FOUND", "0"},
  };
  // An expected nullopt matches only a failed evaluation, which keeps an error apart from an empty
  // result such as MID past the end.
  for (const auto& [text, value] : cases) EXPECT_EQ(EvaluateExpression(text), value) << text;
}

TEST_F(Ycl, BoundsNestingAndReadsVariablesAsNumbers) {
  EXPECT_EQ(EvaluateExpression(std::string(20, '(') + "1" + std::string(20, ')')), "1");
  // Too deep a nesting has to end as an ordinary failure, without a value; the limit lies between
  // the 20 levels above and these 5000.
  EXPECT_EQ(EvaluateExpression(std::string(5000, '(') + "1" + std::string(5000, ')')), std::nullopt);
  // Signs in a row count as nesting just as parentheses do.
  EXPECT_EQ(EvaluateExpression(std::string(5000, '-') + "1"), std::nullopt);
  // Blanks after the digits are allowed, so this reads as -12 and doubles to -24. A letter after
  // them makes the whole value no number, and the expression fails rather than using the 12.
  SetStringVariable(3, "-12  ");
  EXPECT_EQ(EvaluateExpression("V3 * 2"), "-24");
  SetStringVariable(3, "12a");
  EXPECT_EQ(EvaluateExpression("V3 + 1"), std::nullopt);
}

// The first part of a time is hours: "2" is 7200000 milliseconds and "1:30" is 90 minutes, or
// 5400000. Seconds come third and may have a fraction, even without a leading digit. Hours stop
// below 24 and minutes below 60.
TEST_F(Ycl, ReadsTimesAndNames) {
  const struct {
    const char* text;
    std::optional<int> milliseconds;
  } times[] = {{"1:30", 5400000}, {"0:0:10", 10000},    {"0:0:1.5", 1500},      {"2", 7200000},
               {"0:0:.25", 250},  {"24", std::nullopt}, {"0:60", std::nullopt}, {"x", std::nullopt}};
  for (const auto& [text, milliseconds] : times) {
    Statement s{text};
    const int value = s.Time();
    // The state of the statement tells a failed read from a time, whatever number came back.
    EXPECT_EQ(s ? std::optional(value) : std::nullopt, milliseconds) << text;
  }
  // Inside braces "}}" stands for one brace and a single "}" closes the name. The blank after it
  // is skipped, so the rest starts at the next word.
  Statement braced{"{a b}}c.txt} rest"};
  EXPECT_EQ(braced.FileName(), "a b}c.txt");
  EXPECT_EQ(braced.Rest(), "rest");
  Statement tooLong{std::string(261, 'n')};
  tooLong.FileName();
  EXPECT_FALSE(tooLong);
  // A count of 10 allows V0 to V9. V10 is then no variable, and the position must stay at 0 so
  // that the same text can be read as something else.
  SetSettingInternal(SettingId::VariableCount, 10);
  Statement variable{"V10"};
  EXPECT_EQ(variable.TryVariable(), std::nullopt);
  EXPECT_EQ(variable.Position(), 0u);
}

TEST_F(Ycl, ExpandsVariablesBeforeLexing) {
  SetStringVariable(1, "one");
  // Leading blanks go, "$1" becomes the value of V1, "$$1" becomes a plain "$1", and a dollar sign
  // before a letter stays.
  EXPECT_EQ(ExpandStatement("  LET V2 = \"$1 $$1 $x\"").text, "LET V2 = \"one $1 $x\"");
  EXPECT_TRUE(ExpandStatement("$1").usedVariables);
  // The doubled sign inserts no value, so it does not count as a use of a variable.
  EXPECT_FALSE(ExpandStatement("$$1").usedVariables);
  // The text around the filling is 11 characters, ten up to the opening quote and the closing one,
  // so this statement has exactly the greatest length and the next is one character longer.
  EXPECT_EQ(Run("LET V2 = \"" + std::string(kLongestStatement - 11, 'x') + "\""), kSuccess);
  EXPECT_EQ(Run("LET V2 = \"" + std::string(kLongestStatement - 10, 'x') + "\""), kSyntaxError);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, Error::TooLong);
}

TEST_F(Ycl, RunsBlocksSubroutinesAndFileLoops) {
  // The GOSUB puts "x y" into V0 and "y" into V2, so the subroutine appends "subx yy". The outer
  // IF is false: neither branch of the IF inside it may run, and the inner ELSE must not be taken
  // for the outer one. Then come "else" and the three file names, while the empty loop and the
  // jump leave V5 alone.
  files["main"] =
      "; a comment\r\n"
      "LET V5 = \"\"\r\n"
      "GOSUB add x y\r\n"
      "IF 1 = 2\r\n"
      "  IF 1 = 1\r\n"
      "    LET V5 = V5 & \"bad\"\r\n"
      "  ELSE\r\n"
      "    LET V5 = V5 & \"bad2\"\r\n"
      "  ENDIF\r\n"
      "ELSE\r\n"
      "  LET V5 = V5 & \"else\"\r\n"
      "ENDIF\r\n"
      "   \r\n"
      "FOR V6 IN *.txt LET V5 = V5 & V6\r\n"
      "FOR V6 IN *.none LET V5 = \"none\"\r\n"
      "GOTO end\r\n"
      "LET V5 = \"skipped\"\r\n"
      ":add\r\n"
      "LET V5 = V5 & \"sub\" & V0 & V2\r\n"
      "RETURN\r\n"
      ":end";
  EXPECT_EQ(Run("CALL main a b c"), kSuccess);
  EXPECT_EQ(GetStringVariable(5), "subx yyelsea.txtb.txtc.txt");
  EXPECT_TRUE(shown.empty());
}

TEST_F(Ycl, AFileLoopLooksForEachFileWhenItNeedsIt) {
  // The fixture does not reset this counter, so the test does.
  filesAskedFor = 0;
  Run("FOR V6 IN *.txt STOP");
  EXPECT_EQ(GetStringVariable(6), "a.txt");
  EXPECT_EQ(filesAskedFor, 1) << "the loop ended at its first file, and searched no further";
}

TEST_F(Ycl, PassesArgumentsToCalledScripts) {
  // V0 receives all the arguments as one text, and V1 onwards one word each.
  files["args"] = "LET V9 = V0 & \"|\" & V1 & V2 & V3 & \"|\" & V4";
  SetStringVariable(4, "old");
  EXPECT_EQ(Run("CALL args a b c"), kSuccess);
  EXPECT_EQ(GetStringVariable(9), "a b c|abc|");
  // Here V1 becomes "d" and V2 is emptied, but V3 still holds the "c" of the first call, which
  // gives "dc" between the bars.
  EXPECT_EQ(Run("args d"), kSuccess) << "an unknown first word names a script";
  EXPECT_EQ(GetStringVariable(9), "d|dc|") << "only the variable after the last word is emptied";
}

TEST_F(Ycl, GivesResultCodesAndForgives) {
  EXPECT_EQ(Run("LDIR"), kUnknownCommand);
  EXPECT_EQ(Run("nosuchscript"), kUnknownCommand);
  EXPECT_EQ(Run("IF"), kSyntaxError);
  // A carriage return parts the statements of a command line. The jump to a missing label fails,
  // so the LET after it must not run.
  EXPECT_EQ(Run("GOTO nowhere\rLET V1 = \"x\""), kOtherError);
  EXPECT_EQ(GetStringVariable(1), "") << "a failure ends the script";
  shown.clear();
  // CONTINUE lets the script go on after LDIR fails. The result is that of the LET, while
  // ERROR-CODE still tells of the failure.
  EXPECT_EQ(Run("CONTINUE\rLDIR\rLET V1 = ERROR-CODE"), kSuccess);
  EXPECT_EQ(GetStringVariable(1), "160");
  EXPECT_TRUE(shown.empty()) << "a forgiven failure is not shown";
  // With ON the forgiving stays in force until OFF, and IF ERROR sees that the statement before it
  // failed.
  EXPECT_EQ(Run("CONTINUE ON\rLDIR\rIF ERROR\rLET V1 = \"error\"\rENDIF\rCONTINUE OFF"), kSuccess);
  EXPECT_EQ(GetStringVariable(1), "error");
  EXPECT_EQ(Run("CONTINUE MAYBE"), kSyntaxError);
}

TEST_F(Ycl, AChainedScriptTakesThePlaceOfItsCaller) {
  // CHAIN drops the rest of "first", so "after" is never added. When "second" ends, control
  // returns to the caller of "first", which adds "back".
  files["first"] = "LET V1 = V1 & \"first\"\rCHAIN second\rLET V1 = V1 & \"after\"";
  files["second"] = "LET V1 = V1 & \"second\"";
  EXPECT_EQ(Run("CALL first\rLET V1 = V1 & \"back\""), kSuccess);
  EXPECT_EQ(GetStringVariable(1), "firstsecondback");
  // The scripts append to V1, so the earlier result has to go first.
  SetStringVariable(1, {});
  EXPECT_EQ(Run("CHAIN second\rLET V1 = V1 & \"line\""), kSuccess);
  EXPECT_EQ(GetStringVariable(1), "second") << "the command line ends";
  // The CHAIN is reached through the GOSUB and so runs inside the subroutine, where it has to
  // fail.
  files["sub"] = "GOSUB there\r:there\rCHAIN second";
  EXPECT_EQ(Run("CALL sub"), kOtherError) << "no chain out of a subroutine";
}

TEST_F(Ycl, SplitsLinesAndJumpsPastTrailingBlanks) {
  // The label is looked up without the blank and the tab that follow it; with them it would not
  // match ":there".
  files["jump"] = "GOTO there \t\r\nLET V1 = \"skipped\"\r\n:there\r\nLET V1 = \"jumped\"";
  EXPECT_EQ(Run("CALL jump"), kSuccess);
  EXPECT_EQ(GetStringVariable(1), "jumped");
  files["empty"] = "";
  EXPECT_EQ(Run("CALL empty"), kOtherError) << "an empty file holds no script";
  // From a quote on, the rest of the line is taken as it stands: a line feed and a Ctrl-Z are kept there.
  const Script script = SplitScript("LET V1 = \"a\nb\x1A\"\r\n  LET V2 = 1\x1A\r\nLET V3 = 2");
  // The Ctrl-Z after the second statement ends the text, so the third never becomes a line. The
  // blanks before the second are dropped.
  ASSERT_EQ(script.lines.size(), 2u);
  EXPECT_EQ(script.lines[0].text, "LET V1 = \"a\nb\x1A\"");
  EXPECT_EQ(script.lines[1].text, "LET V2 = 1") << "outside quotes a Ctrl-Z ends the text";
  // So it is from a "$" on, which begins a substitution.
  EXPECT_EQ(SplitScript("DISPLAY $V1\n\x1A\r\n").lines.at(0).text, "DISPLAY $V1\n\x1A");
}

TEST(TransferQualifiers, AreFoundByABeginningThatOnlyOneHas) {
  const struct {
    const char* prefix;
    const char* found;
  } cases[] = {
      {"A", ""},        // APPEND, ASCII, ATTRIBUTES-ONLY and ASK-USER
      {"AS", "ASCII"},  // the search ends at the first entry past those that begin so
      {"ASK", "ASK-USER"}, {"REC", "REC"}, {"S", ""}, {"SU", "SUBMIT"}, {"WITH", "WITH-ATTRIBUTES"}, {"X", ""},
  };
  // An empty result means that the prefix did not settle on an entry, and is not an error of its
  // own.
  for (const auto& c : cases) EXPECT_EQ(FindTransferQualifier(c.prefix), c.found) << c.prefix;
}

TEST_F(Ycl, BoundsTheStackOfFrames) {
  // The command line takes one frame and each run of the script another, adding one x before it
  // calls itself. With a limit of 8 frames there would be 7.
  files["deep"] = "LET V7 = V7 & \"x\"\rCALL deep";
  Run("CALL deep");
  EXPECT_EQ(GetStringVariable(7), std::string(YclState::kMostFrames - 1, 'x'));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().first, Error::ScriptsTooDeep);
  EXPECT_EQ(terminal::ycl::Ycl().resultCode, static_cast<int>(CommandStatus::Failed));
}

TEST_F(Ycl, ChecksProtectedScripts) {
  // Encoded with "PW" but opened below with "pw": the case of a password does not matter.
  files["secret"] = EncodeProtectedScript("LET V8 = \"in\"", "PW", 7);
  EXPECT_EQ(Run("CALL secret"), kOtherError);
  EXPECT_EQ(shown.back().first, Error::WrongPassword);
  EXPECT_EQ(Run("CALL secret/pw"), kSuccess);
  EXPECT_EQ(GetStringVariable(8), "in");
  // In the call below, "}}" gives the brace that belongs to the password and the last "}" closes
  // it.
  files["spaced"] = EncodeProtectedScript("LET V8 = \"spaced\"", "A B}", 7);
  EXPECT_EQ(Run("CALL spaced/{a b}}}"), kSuccess) << "the password is read as a file name, braces and all";
  EXPECT_EQ(GetStringVariable(8), "spaced");
  EXPECT_EQ(Run("CALL spaced/" + std::string(261, 'p')), kSyntaxError);
  // The length is given because the text holds null bytes, at the first of which the constructor
  // would otherwise stop.
  files["damaged"] = std::string("\x1A\0\0\x02", 4) + "short";
  EXPECT_EQ(Run("CALL damaged"), kBadProtectedScript);
  // The null byte at the end is what makes this file no text.
  files["binary"] = std::string("LET\0", 4);
  EXPECT_EQ(Run("CALL binary"), kOtherError);
  EXPECT_EQ(shown.back(), std::pair(Error::NotText, std::string("scripts/binary")));
  // The mask is eight asterisks whatever the length of the password, and the arguments after it
  // stay readable.
  EXPECT_EQ(MaskSecrets(Command::Call, "CALL secret/pw x"), "CALL secret/******** x");
  EXPECT_EQ(MaskSecrets(Command::Connect, "CONNECT h USING TELNET PASSWORD \"a b\" PORT 2"),
            "CONNECT h USING TELNET PASSWORD ******** PORT 2");
}

TEST_F(Ycl, MasksThePasswordOfTheEnableLock) {
  // The command passed in decides what is masked, not the first word of the text, so both commands
  // are tried on each statement. The second word matches in either case, and blanks before the
  // secret are kept.
  for (const Command command : {Command::Enable, Command::Disable}) {
    EXPECT_EQ(MaskSecrets(command, "ENABLE ENABLE secret"), "ENABLE ENABLE ********");
    EXPECT_EQ(MaskSecrets(command, "disable  enable \"a b\""), "disable  enable ********");
    EXPECT_EQ(MaskSecrets(command, "ENABLE YCL"), "ENABLE YCL");
  }
  // Neither command is carried out here, so the statement reaches the error box.
  EXPECT_EQ(Run("ENABLE ENABLE secret"), kUnknownCommand);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].second.find("secret"), std::string::npos) << shown[0].second;
}

TEST_F(Ycl, AWaitGetsItsStatementBackAfterANestedCommandLine) {
  // A wait pumps messages, and a pumped command line may run a statement of its own meanwhile.
  static Command seenAfter = Command::NotLexed;
  // Static, like the value above, so that the handler can write to it without a capture.
  static std::string shownAfter;
  // The handler acts as a wait would: it raises the nesting count and the reentry flag around the
  // nested command line and takes both back. Only then does it look at the interpreter's command
  // and status text, which the nested LET must not have left changed.
  SetHandlers({{Command::Wait, [](Statement& s) {
                  s.TakeRest();
                  ++terminal::ycl::Ycl().waitNesting;
                  App().state.Set(AppState::CommandLineReentry);
                  RunCommandLine("LET V1 = \"nested\"");
                  App().state.Clear(AppState::CommandLineReentry);
                  --terminal::ycl::Ycl().waitNesting;
                  seenAfter = terminal::ycl::Ycl().command;
                  shownAfter = terminal::ycl::Ycl().statusText;
                }}});
  EXPECT_EQ(Run("WAIT   0:0:1"), kSuccess);
  EXPECT_EQ(GetStringVariable(1), "nested");
  EXPECT_EQ(seenAfter, Command::Wait);
  // The status text holds one blank after the command word, though the statement had three.
  EXPECT_EQ(shownAfter, "WAIT 0:0:1");
  // TearDown does not remove handlers, so a later WAIT would still reach this one.
  SetHandlers({{Command::Wait, nullptr}});
}

TEST_F(Ycl, ReadsFileNamesFromVariablesAndFunctions) {
  SetStringVariable(1, "*.txt");
  SetStringVariable(2, "x");
  // The loop takes its pattern from the value of V1, not from the two letters.
  EXPECT_EQ(Run("LET V5 = \"\"\rFOR V6 IN V1 LET V5 = V5 & V6"), kSuccess);
  EXPECT_EQ(GetStringVariable(5), "a.txtb.txtc.txt");
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"V1 rest", "*.txt"},
      {"v1.txt rest", "v1.txt"},  // a name that only begins like a variable
      {"LOWER(\"A.TXT\"),", "a.txt"},
      {"V2&\".log\"", "x.log"},
      {"screen.txt", "screen.txt"},
      {"$DIR.bak", "$DIR.bak"},
      {"{V1}", "V1"},
  };
  for (const auto& c : cases) {
    Statement s{c.text};
    EXPECT_EQ(s.FileName(), c.name) << c.text;
    EXPECT_TRUE(s) << c.text;
    // Braces keep a name literal, so {V1} is the name V1 and not the variable's value, and the
    // statement remembers that it had them.
    EXPECT_EQ(s.Braced(), c.text[0] == '{') << c.text;
  }
  // Three names in a row: an empty one in braces, one with a doubled brace, and a bare one. Braced
  // speaks of the name read last.
  Statement asked{"{} {a}}b} c"};
  EXPECT_EQ(asked.FileName(), "");
  EXPECT_TRUE(asked.Braced()) << "an empty name in braces is left to be asked for";
  EXPECT_EQ(asked.FileName(), "a}b");
  EXPECT_EQ(asked.FileName(), "c");
  EXPECT_FALSE(asked.Braced());
}

TEST_F(Ycl, TestsEveryStatementWhileTheLanguageIsOff) {
  SetSettingInternal(SettingId::EnableYcl, false);
  // The "enable" at the front does not open the way for the LET after it.
  EXPECT_EQ(RunCommandLine("enable\rLET V1 = \"x\""), RunOutcome::Refused);
  EXPECT_EQ(GetStringVariable(1), "");
  EXPECT_EQ(RunHostCommand("save", 0, false), "");
  SetSettingInternal(SettingId::EnableYcl, true);
  EXPECT_EQ(RunCommandLine("LET V1 = \"x\""), RunOutcome::Finished);
}

TEST_F(Ycl, GatesAndAnswersHostCommands) {
  EXPECT_EQ(RunHostCommand("LET V1 = \"host\"", 0, false), "") << "host commands are off by default";
  EXPECT_EQ(GetStringVariable(1), "");
  EXPECT_EQ(RunHostCommand("enable\rLET V1 = \"host\"", 0, false), "");
  EXPECT_EQ(GetStringVariable(1), "");
  // From here host commands are let in; the attempts above were answered with nothing and left V1
  // empty.
  SetSettingInternal(SettingId::HostInitiatedCommands, true);
  // With neither a use nor a failure recorded the mode letter is U. A command that ran marks the
  // device used and answers S, and a failed one sets the failure mark and answers F.
  SetSettingInternal(SettingId::DeviceUsed, false);
  EXPECT_EQ(HostModeLetter(), "U\r");
  EXPECT_EQ(RunHostCommand("LET V1 = \"host\"", 0, false), "S\r");
  EXPECT_EQ(GetStringVariable(1), "host");
  EXPECT_TRUE(IsSettingOn(SettingId::DeviceUsed));
  EXPECT_FALSE(IsSettingOn(SettingId::DeviceFailed));
  EXPECT_EQ(RunHostCommand("LDIR", 0, false), "F\r");
  EXPECT_TRUE(IsSettingOn(SettingId::DeviceFailed));
  EXPECT_EQ(HostModeLetter(), "F\r");
  EXPECT_TRUE(shown.empty()) << "a host command's failure is forgiven and not shown";
  // Host commands are still on, so the empty answer comes from the flag and not from a refusal.
  EXPECT_EQ(RunHostCommand("LET V1 = \"quiet\"", kHostCommandNoReply, false), "");
}

}  // namespace
}  // namespace terminal::ycl

namespace terminal::ycl {
namespace {

TEST(KeywordTables, ProgramResourcesHoldTheRowsAsTheyAre) {
  // Checked before a string is built from it, which a null pointer does not allow.
  const char* root = std::getenv("SUITE_ROOT");
  ASSERT_NE(root, nullptr);
  const std::string path = std::string(root) + "/terminal/program/keyword_tables/keyword_tables.rc";
  // Binary, so that line ends are compared byte for byte. A file that cannot be opened leaves the
  // stored text empty.
  std::ifstream in(path, std::ios::binary);
  std::stringstream stored;
  stored << in.rdbuf();
  const std::string expected = KeywordTablesScript();
  if (stored.str() != expected) {
    std::ofstream("keyword_tables.rc", std::ios::binary) << expected;
    FAIL() << path << " differs from the rows; the script they give is in keyword_tables.rc of the test's folder";
  }
}

TEST(KeywordTables, EntriesCarryTheirIdFlagsAndName) {
  const base::ByteVector stored = EncodeKeywordTable(KeywordTable::Commands);
  ASSERT_GE(stored.size(), 2u);
  // The first entry: a length byte, the id in two biased bytes, the flags and the help category plus 32, the name.
  const std::uint8_t accept[] = {4 + 6, 32, 32 + 1, 32, 32, 'A', 'C', 'C', 'E', 'P', 'T'};
  // The length byte is 10, four bytes and the six letters of ACCEPT, and does not count itself.
  // The id 1 is kept as 32 and 33.
  EXPECT_TRUE(std::equal(std::begin(accept), std::end(accept), stored.begin() + 2));

  const struct {
    KeywordTable table;
    const char* word;
    int id;
    int flags;
  } cases[] = {
      {KeywordTable::Commands, "KR", 93, kTransferCommand | kShortForm},
      {KeywordTable::Commands, "KRECEIVE", 93, kTransferCommand},
      {KeywordTable::Commands, "CLOSE-CONNECTION", 8, 0},
      {KeywordTable::Commands, "DIR", 80, kUtilityCommand},
      {KeywordTable::Commands, "MEMCHECK", 105, kUtilityCommand},
      {KeywordTable::Commands, "close-connection", -1, 0},
      {KeywordTable::Qualifiers, "/D", 75, 0},
      {KeywordTable::Qualifiers, "$NATIVE-OS", 184, kStringFunction},
      {KeywordTable::Qualifiers, "MID", 130, kFunctionOfSeveralArguments},
      {KeywordTable::Qualifiers, "<>", 0, kOperator},
      {KeywordTable::Qualifiers, "time", 0, kQualifierHelpTopic},
      {KeywordTable::TransferQualifiers, "ASK-USER", 6, 0},
  };
  for (const auto& c : cases) {
    // Not a value that any row expects: even for a word that is not found, the lookup has to set
    // the flags to 0.
    int flags = -1;
    EXPECT_EQ(FindKeyword(c.table, c.word, &flags), c.id) << c.word;
    EXPECT_EQ(flags, c.flags) << c.word;
  }
  EXPECT_EQ(FindQualifier("<>"), -1) << "an operator is no qualifier";
  EXPECT_EQ(FindCommand("X"), Command::Invoke);
  // The listing texts are plain: a length byte and the text.
  const base::ByteVector listing = EncodeKeywordTable(KeywordTable::Listing);
  ASSERT_GE(listing.size(), 16u);
  // The length byte 0x0D is 13, the length of "Directory of " with its blank. The literal is split
  // after it, since the D that follows would be read as another hex digit.
  EXPECT_EQ(std::string(listing.begin() + 2, listing.begin() + 16),
            "\x0D"
            "Directory of ");
  EXPECT_EQ(KeywordCount(KeywordTable::Listing), 29);
  EXPECT_EQ(GetListingText(ListingText::TwoBlanks), "  ");
  EXPECT_EQ(GetListingText(ListingText::Current), "Current: ");
}

// The bytes given out as the command table. SetUp leaves them alone, so a test fills them before
// its first lookup.
base::ByteVector served;
int beeps = 0;

class StoredTables : public Ycl {
 protected:
  // The tables are unloaded last, so that the next lookup loads through the new hook instead of
  // finding a table from an earlier test.
  void SetUp() override {
    Ycl::SetUp();
    beeps = 0;
    KeywordTableSource().LoadResource = [](unsigned name) -> base::ByteSpan {
      return name == KeywordTableResource(KeywordTable::Commands) ? base::ByteSpan{served} : base::ByteSpan{};
    };
    KeywordTableSource().Beep = [] { ++beeps; };
    for (int n = 0; n < static_cast<int>(KeywordTable::Count); ++n) UnloadKeywordTable(KeywordTable(n));
  }
  // The source is put back before the unloading, so that whatever is loaded next comes from the
  // usual place.
  void TearDown() override {
    KeywordTableSource() = {};
    for (int n = 0; n < static_cast<int>(KeywordTable::Count); ++n) UnloadKeywordTable(KeywordTable(n));
    Ycl::TearDown();
  }
};

TEST_F(StoredTables, ATableThatCannotLoadBeepsAtEveryAttempt) {
  served = EncodeKeywordTable(KeywordTable::Commands);
  served.resize(served.size() - 1);  // the last entry runs past the end
  EXPECT_EQ(GetKeywordEntry(KeywordTable::Commands, 0), nullptr);
  EXPECT_EQ(FindCommand("LET"), Command::Unknown);
  // One beep for each of the two lookups: a failed load is tried again the next time.
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(Run("LET V1 = \"x\""), kUnknownCommand) << "with no command table every word names a script";

  // No unloading is needed before the whole table is served, because the failed attempts kept
  // nothing.
  served = EncodeKeywordTable(KeywordTable::Commands);
  const char* entry = GetKeywordEntry(KeywordTable::Commands, 1);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(GetEntryName(entry), "ACCEPTBOX");
  // Entries are indexed from 0 but numbered from 1, so the entry at index 1 has the number 2.
  EXPECT_EQ(GetTableNumber(entry), 2);
  EXPECT_EQ(GetKeywordEntry(KeywordTable::Commands, KeywordCount(KeywordTable::Commands)), nullptr);
}

// This and the next two start at values that the test does not expect, so a handler that never ran
// makes it fail.
Command transferSeen = Command::NotLexed;
bool tablesHeldDuringTransfer = true;
int eightBitDuringUtility = -1;

TEST_F(StoredTables, TransferAndUtilityCommandsRunWithTheTablesLetGo) {
  served = EncodeKeywordTable(KeywordTable::Commands);
  SetHandlers({{Command::KReceive,
                [](Statement& s) {
                  transferSeen = s.command;
                  tablesHeldDuringTransfer = IsKeywordTableLoaded(KeywordTable::Commands);
                  s.TakeRest();
                }},
               {Command::Dir, [](Statement& s) {
                  eightBitDuringUtility = GetSetting(SettingId::DisplayEightBit);
                  s.TakeRest();
                }}});
  files["both"] = "KR file\rDIR\rLET V1 = \"after\"";
  // Off beforehand, so that the 1 seen by the DIR handler can only come from the interpreter.
  SetSettingInternal(SettingId::DisplayEightBit, false);
  EXPECT_EQ(Run("CALL both"), kSuccess);
  EXPECT_EQ(transferSeen, Command::KReceive);
  EXPECT_FALSE(tablesHeldDuringTransfer);
  EXPECT_EQ(eightBitDuringUtility, 1);
  EXPECT_FALSE(IsSettingOn(SettingId::DisplayEightBit)) << "the setting returns after the command";
  EXPECT_EQ(GetStringVariable(1), "after") << "the command table is loaded again for the next statement";
  EXPECT_FALSE(IsKeywordTableLoaded(KeywordTable::Commands)) << "let go when the last frame ends";
  // Recognised words of the utility range without a slot, and a transfer command without its handler.
  for (const char* text : {"LDIR", "BACKUP x", "STARTTRACE", "ZSEND f"}) EXPECT_EQ(Run(text), kUnknownCommand) << text;
}

int resultWords = 0;

TEST_F(Ycl, TheFrameThatRanAStatementDecidesWhetherItsResultIsTraced) {
  resultWords = 0;
  // The comparison adds 1 for a ResultHigh word and 0 for any other, which counts each traced
  // result once.
  Scripts().TraceWord = [](TraceType type, int) { resultWords += type == TraceType::ResultHigh; };
  SetSettingInternal(SettingId::EventTrace, true);
  Run("STOP");
  EXPECT_EQ(resultWords, 1) << "STOP ends every frame, but the command line that ran it is traced";
  resultWords = 0;
  files["secret"] = EncodeProtectedScript("CALL open", "PW", 7);
  files["open"] = "LET V1 = \"x\"";
  Run("CALL secret/PW");
  EXPECT_EQ(resultWords, 2) << "the CALL of the protected script is not traced; the command line and LET are";
  // TearDown resets the platform and application state but not these hooks.
  Scripts() = {};
}

// A known switch takes its colon and the blanks after it, but stops before another slash. Text
// without a slash gives -1 and no failure, while a lone slash or an unknown letter fails and
// leaves the text unread.
TEST_F(Ycl, ReadsSwitches) {
  const struct {
    const char* text;
    int id;
    bool ok;
    const char* rest;
  } cases[] = {
      {"/d: next", 75, true, "next"}, {"/S/T", 77, true, "/T"}, {"name", -1, true, "name"},
      {"/q", -1, false, "/q"},        {"/", -1, false, "/"},
  };
  for (const auto& c : cases) {
    Statement s{c.text};
    EXPECT_EQ(s.Switch(), c.id) << c.text;
    EXPECT_EQ(static_cast<bool>(s), c.ok) << c.text;
    EXPECT_EQ(s.Rest(), c.rest) << c.text;
  }
}

}  // namespace
}  // namespace terminal::ycl
