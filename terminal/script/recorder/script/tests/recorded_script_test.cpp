#include "terminal/script/recorder/script/recorded_script.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace terminal::recording {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void Host(RecordedScript& script, std::string_view text) {
  for (const char c : text) script.Received(c);
}

// What a person does at a Telnet login: the host echoes the name, but not the password.
RecordedScript RecordLogin() {
  RecordedScript script{{.dateAndTime = "d t", .endTime = "e"}};
  Host(script, "\r\nlogin: ");
  for (const char c : std::string_view{"tester\r"}) {
    script.Typed(c);
    if (c != '\r') script.Received(c);
  }
  Host(script, "\r\nPassword: ");
  for (const char c : std::string_view{"pw1\r"}) script.Typed(c);
  Host(script, "\r\n$ ");
  script.Flush();
  return script;
}

TEST(RecordedScript, WaitsTransmitsAndKeepsNoPassword) {
  RecordedScript script = RecordLogin();
  const std::string inner = script.Finish(Version::Inner);
  // The space of each prompt is the only one that the host sent before the user typed.
  EXPECT_TRUE(Contains(inner,
                       "\t\t.WaitForString \" \", NEVER_TIME_OUT, vcAllowKeystrokes\r\n"
                       "\t\t.Transmit \"tester\" & CR\r\n"
                       "\t\t.WaitForString \" \", NEVER_TIME_OUT, vcAllowKeystrokes\r\n"
                       "\t\t' " +
                           Texts{}.passwordAsked +
                           "\r\n"
                           "\t\tpassword = .PasswordBox(\"Password:\", DIALOG_TITLE)\r\n"))
      << inner;
  EXPECT_TRUE(Contains(inner, ".Transmit password, vcDecodePassword")) << inner;
  EXPECT_FALSE(Contains(inner, "pw1")) << inner;
  EXPECT_TRUE(Contains(inner, "\t' " + Texts{}.passwordNotKept + "\r\n\tpassword = \"\"\r\n")) << inner;
  EXPECT_TRUE(Contains(inner, "\tDim CR As String ' Chr$(vcCR) = Chr$(13) = Control-M\r\n")) << inner;
  EXPECT_TRUE(Contains(inner, "\tCR = Chr$(vcCR)\r\n")) << inner;
  EXPECT_TRUE(Contains(inner, "Const NEVER_TIME_OUT = 0")) << inner;
  EXPECT_TRUE(inner.starts_with("' Recorded on d t\r\n")) << inner;
  EXPECT_TRUE(Contains(inner, "\tEnd With\r\nEnd Sub\r\n")) << inner;

  EXPECT_TRUE(Contains(inner, "DIALOG_TITLE = Application.SettingsTitle")) << inner;

  // The name that the user gave the script titles its dialogs; one with 8-bit characters is no constant.
  EXPECT_TRUE(Contains(script.Finish(Version::Inner, "login"), "\tConst DIALOG_TITLE = \"login\"\r\n"));
  const std::string accented = script.Finish(Version::Inner, "caf\xE9");
  EXPECT_TRUE(Contains(accented, "\tDim DIALOG_TITLE As String\r\n")) << accented;
  EXPECT_TRUE(Contains(accented, "\tDIALOG_TITLE = \"caf\xE9\"\r\n")) << accented;

  const std::string outer = script.Finish(Version::Outer);
  EXPECT_TRUE(Contains(outer, "\tVantorel.Transmit \"tester\" & CR\r\n")) << outer;
  EXPECT_TRUE(Contains(outer, "\tpassword = Vantorel.PasswordBox(\"Password:\", DIALOG_TITLE)\r\n")) << outer;
  // Without a connection made during the recording the program attaches to a running terminal; the other way is
  // given as a comment, and comments tell of both.
  const Texts texts;
  EXPECT_TRUE(Contains(outer, "\t' " + texts.objectComments[2] +
                                  "\r\n\tSet Vantorel = GetObject(, \"Kesta.Application\")\r\n\t' " +
                                  texts.objectComments[3] + "\r\n\t' Set Vantorel = CreateObject("))
      << outer;
  EXPECT_TRUE(Contains(outer, texts.objectComments[6] + "\r\n\tVantorel.Visible = TRUE\r\n")) << outer;
}

// A script that plays the recording sees the host's echo of the typed line go by before the answer, so that its
// next wait must be for text that the echo does not hold either.
TEST(RecordedScript, TheNextWaitLooksPastTheEchoOfTheTypedLine) {
  RecordedScript script{{}};
  Host(script, "$ ");
  for (const char c : std::string_view{"ls -l\r"}) {
    script.Typed(c);
    script.Received(c);
  }
  Host(script, "\nfile\r\n$ ");
  script.Typed('x');
  script.Flush();
  const std::string inner = script.Finish(Version::Inner);
  EXPECT_TRUE(Contains(inner,
                       "\t\t.Transmit \"ls -l\" & CR\r\n"
                       "\t\t.WaitForString \"$ \", NEVER_TIME_OUT, vcAllowKeystrokes\r\n"
                       "\t\t.Transmit \"x\"\r\n"))
      << inner;
}

// The host's 8-bit bytes are waited for as they come, untranslated.
TEST(RecordedScript, WaitsForEightBitTextWithoutTranslation) {
  RecordedScript script{{}};
  Host(script, "\r\nEntr\xE9\x65 \xBB");
  script.Typed('x');
  const std::string inner = script.Finish(Version::Inner);
  EXPECT_TRUE(Contains(inner, "\t\t.WaitForString Chr$(187), NEVER_TIME_OUT, vcAllowKeystrokes + vcNoTranslation\r\n"))
      << inner;
  // With double-byte characters in use, the text is one string of escapes that the wait decodes.
  bool escaped = false;
  EXPECT_EQ(RecordedScript::EscapedLiteral("a\"\\\x1B\xE9", escaped), "\"a\\x022\\x05C\\x01B\\x0E9\"");
  EXPECT_TRUE(escaped);
  EXPECT_EQ(RecordedScript::EscapedLiteral("ok> ", escaped), "\"ok> \"");
  EXPECT_FALSE(escaped);
  RecordedScript doubleByte{{}};
  doubleByte.UseDoubleByteText(true);
  Host(doubleByte, "\r\nA\xA0");
  doubleByte.Typed('x');
  const std::string inner8 = doubleByte.Finish(Version::Inner);
  EXPECT_TRUE(Contains(
      inner8, "\t\t.WaitForString \"\\x0A0\", NEVER_TIME_OUT, vcAllowKeystrokes + vcNoTranslation + vcHexData\r\n"))
      << inner8;
}

// With a 7-bit national set the wait is for the letters that the host's bytes stand for; a byte that stands for
// nothing is left out.
TEST(RecordedScript, WaitsForWhatANationalSetsBytesStandFor) {
  std::array<std::uint8_t, 256> national{};
  for (size_t byte = 0; byte < national.size(); ++byte) national[byte] = static_cast<std::uint8_t>(byte);
  national['{'] = 0xE4;  // a-umlaut in the German set
  national['~'] = 0;
  RecordedScript script{{}};
  for (const char c : std::string_view{"\r\nK{~"}) script.Received(c, {.national = &national});
  for (const char c : std::string_view{"x\r"}) script.Typed(c);
  script.Received('\r');
  script.Flush();
  const std::string inner = script.Finish(Version::Inner);
  EXPECT_TRUE(Contains(inner, "\t\t.WaitForString Chr$(228), NEVER_TIME_OUT")) << inner;
}

// While a script waits, the status line shows the host's prompt, once for all the waits of one line.
TEST(RecordedScript, ShowsThePromptWhileItWaits) {
  RecordedScript script{{}};
  Host(script, "\r\n[10:15] Password: ");
  script.SetPrompt("[10:15] Password:");
  for (const char c : std::string_view{"pw1\r"}) script.Typed(c);
  Host(script, "\r");
  script.Flush();
  const std::string inner = script.Finish(Version::Inner);
  EXPECT_TRUE(Contains(inner,
                       "\t\t.StatusBar = \"Waiting for: [10:15] Password:\"\r\n"
                       "\t\t.WaitForString \"[\", NEVER_TIME_OUT, vcAllowKeystrokes\r\n"))
      << inner;
  EXPECT_TRUE(Contains(inner,
                       "\t\t.WaitForString \"] Password: \", NEVER_TIME_OUT, vcAllowKeystrokes\r\n"
                       "\t\t.StatusBar = \"\"\r\n"
                       "\t\t' " +
                           Texts{}.passwordAsked +
                           "\r\n"
                           "\t\tpassword = .PasswordBox(\"[10:15] Password:\", DIALOG_TITLE)\r\n"))
      << inner;
  EXPECT_EQ(inner.find("StatusBar = \"Waiting"), inner.rfind("StatusBar = \"Waiting")) << inner;
}

// What the host sent while nothing was recorded left a gap, so that no wait reaches back across it.
TEST(RecordedScript, AWaitReachesNoFurtherBackThanAClearedHistory) {
  RecordedScript script{{}};
  Host(script, "\r\nhost> ");
  script.ClearHistory();
  Host(script, "> ");
  script.Typed('x');
  const std::string inner = script.Finish(Version::Inner);
  // Seen twice, "> " would have needed the text before it; after the gap it came once.
  EXPECT_TRUE(Contains(inner, "\t\t.WaitForString \" \", NEVER_TIME_OUT, vcAllowKeystrokes\r\n")) << inner;
  EXPECT_FALSE(Contains(inner, "more than once")) << inner;
}

// Clear is also a word of the language that drives the terminal from outside, which brackets the member's name.
TEST(RecordedScript, TheOuterVersionBracketsClear) {
  RecordedScript script{{}};
  script.Statement("Clear vcScreen", "[Clear] vcScreen");
  EXPECT_TRUE(Contains(script.Finish(Version::Inner), "\t\t.Clear vcScreen\r\n"));
  EXPECT_TRUE(Contains(script.Finish(Version::Outer), "\tVantorel.[Clear] vcScreen\r\n"));
}

// A command's comment goes with its statement, also when a statement that sends nothing waits for the typed line.
TEST(RecordedScript, ACommandsCommentGoesBeforeItsStatement) {
  RecordedScript script{{}};
  script.Typed('a');
  script.CommandComment("Copy: copies the selection");
  script.LocalStatement("Copy vcSelection");
  script.Received('a');
  script.Typed('\r');
  script.CommandComment("Reset: resets the terminal");
  script.Statement("ResetTerminal vcSoftReset");
  const std::string inner = script.Finish(Version::Inner);
  EXPECT_TRUE(Contains(inner,
                       "\t\t.Transmit \"a\" & CR\r\n"
                       "\t\t' Copy: copies the selection\r\n"
                       "\t\t.Copy vcSelection\r\n"
                       "\t\t' Reset: resets the terminal\r\n"
                       "\t\t.ResetTerminal vcSoftReset\r\n"))
      << inner;
}

TEST(RecordedScript, SetsUpTheConnectionOnlyWhenNotConnected) {
  RecordedScript script{{}};
  script.ConnectionBlock("TELNET", {"HOST \"example\"", "TELNET-PORT \"23\""});
  script.ConnectStatement();
  const std::string inner = script.Finish(Version::Inner);
  EXPECT_TRUE(Contains(inner,
                       "\t\tIf .Connected = FALSE Then\r\n"
                       "\t\t\t.ConnectionType = \"TELNET\"\r\n"
                       "\t\t\t.ConnectionSettings = \"HOST \"\"example\"\"\"\r\n"
                       "\t\t\t.ConnectionSettings = \"TELNET-PORT \"\"23\"\"\"\r\n"))
      << inner;
  EXPECT_TRUE(Contains(inner, "\t\tEnd If\r\n\t\tIf .Connected = FALSE Then\r\n\t\t\t.Connect\r\n")) << inner;
  const std::string outer = script.Finish(Version::Outer);
  EXPECT_TRUE(Contains(outer, "\tIf Vantorel.Connected = FALSE Then\r\n\t\tVantorel.ConnectionType = \"TELNET\"\r\n"))
      << outer;

  // Nothing changed: no block.
  RecordedScript unchanged{{}};
  unchanged.ConnectionBlock(std::nullopt, {});
  EXPECT_FALSE(Contains(unchanged.Finish(Version::Inner), "Connected"));
}

TEST(RecordedScript, KeepsAPasswordOnlyScrambled) {
  RecordedScript script{{}};
  script.KeepPasswords(true, [](std::string_view text) { return "scrambled:" + std::string(text.size(), '*'); });
  Host(script, "Password: ");
  for (const char c : std::string_view{"secret\r"}) script.Typed(c);
  Host(script, "\r");
  script.Flush();
  const std::string inner = script.Finish(Version::Inner);
  EXPECT_TRUE(Contains(inner, "password = \"scrambled:******\"")) << inner;
  EXPECT_FALSE(Contains(inner, "secret")) << inner;
}

TEST(RecordedScript, WritesLiteralsAndRepeatedKeys) {
  RecordedScript script{{}};
  EXPECT_EQ(script.Literal("A\r\nB"), "\"A\" & CR & LF & \"B\"");
  EXPECT_EQ(script.Literal("say \"hi\"\x01"), "\"say \"\"hi\"\"\" & Chr$(1)");
  EXPECT_EQ(script.Literal(""), "\"\"");
  EXPECT_EQ(script.Literal("\x7F"), "DEL");
  EXPECT_TRUE(Contains(script.Finish(Version::Inner), "\tDim DEL As String ' Chr$(vcDEL) = Chr$(127)\r\n"));
  Host(script, "time 12:30 > ");
  for (const char c : std::string_view{"+++"}) script.Typed(c);
  Host(script, "x");
  const std::string inner = script.Finish(Version::Inner);
  EXPECT_TRUE(Contains(inner, ".Wait 1\r\n\t\t.Transmit \"+++\"")) << inner;
  // The digits are left out of the waits, and appear in comments only.
  EXPECT_TRUE(Contains(inner,
                       "\t\t.WaitForString \"e \", NEVER_TIME_OUT, vcAllowKeystrokes\r\n"
                       "\t\t' The host's text held digits, which may differ from one run to the next:\r\n"
                       "\t\t' WaitForString \"12\", NEVER_TIME_OUT, vcAllowKeystrokes\r\n"
                       "\t\t.WaitForString \":\", NEVER_TIME_OUT, vcAllowKeystrokes\r\n"))
      << inner;
  EXPECT_TRUE(Contains(inner,
                       "' WaitForString \"30\", NEVER_TIME_OUT, vcAllowKeystrokes\r\n"
                       "\t\t.WaitForString \" > \", NEVER_TIME_OUT, vcAllowKeystrokes\r\n"
                       "\t\t.Wait 1\r\n"))
      << inner;
}

// Return pressed again and again before the host answers: the script presses it until the host's prompt comes.
TEST(RecordedScript, RepeatedReturnsBeforeAnAnswerBecomeALoop) {
  RecordedScript script{{}};
  for (int i = 0; i < 3; ++i) script.Typed('\r');
  Host(script, "\r\nlogin: ");
  for (const char c : std::string_view{"ab"}) {
    script.Typed(c);
    script.Received(c);
  }
  script.Flush();
  const std::string inner = script.Finish(Version::Inner);
  EXPECT_TRUE(Contains(inner,
                       "\t\tDo\r\n"
                       "\t\t\t.Transmit CR\r\n"
                       "\t\tLoop Until .WaitForString(\" \", 1, vcAllowKeystrokes)\r\n"
                       "\t\t.Transmit \"ab\"\r\n"))
      << inner;
  const std::string outer = script.Finish(Version::Outer);
  EXPECT_TRUE(Contains(outer,
                       "\tDo\r\n"
                       "\t\tVantorel.Transmit CR\r\n"
                       "\tLoop Until Vantorel.WaitForString(\" \", 1, vcAllowKeystrokes)\r\n"))
      << outer;

  // A loop that no host text ends still runs once.
  RecordedScript unanswered{{}};
  for (int i = 0; i < 2; ++i) unanswered.Typed('\r');
  Host(unanswered, "\r\n");
  unanswered.Flush();
  EXPECT_TRUE(Contains(unanswered.Finish(Version::Inner), "\t\t\t.Transmit CR\r\n\t\tLoop Until TRUE\r\n"));
}

// Typed 8-bit characters are already in the host's character set, so that playing them back must not translate
// them a second time.
TEST(RecordedScript, SendsTypedEightBitTextUntranslated) {
  RecordedScript script{{}};
  Host(script, "\r\nName: ");
  for (const char c : std::string_view{"Jos\xE9\r"}) {
    script.Typed(c);
    if (c != '\r') script.Received(c);
  }
  Host(script, "\r\nPassword: ");
  for (const char c : std::string_view{"p\xE9ss\r"}) script.Typed(c);
  Host(script, "\r");
  script.Typed('x');
  script.Flush();
  const std::string inner = script.Finish(Version::Inner);
  EXPECT_TRUE(Contains(inner, "\t\t.Transmit \"Jos\" & Chr$(233) & CR, vcNoTranslation\r\n")) << inner;
  // A password asked for when the script runs is typed into a dialog, in the local code page.
  EXPECT_TRUE(Contains(inner, "\t\t.Transmit password, vcDecodePassword\r\n")) << inner;
  EXPECT_TRUE(Contains(inner, "\t\t.Transmit \"x\"\r\n")) << inner;

  // A kept password holds the bytes that were typed.
  RecordedScript kept{{}};
  kept.KeepPasswords(true, [](std::string_view text) { return std::string(text.size(), '*'); });
  Host(kept, "Password: ");
  for (const char c : std::string_view{"p\xE9ss\r"}) kept.Typed(c);
  Host(kept, "\r");
  kept.Flush();
  const std::string keptText = kept.Finish(Version::Inner);
  EXPECT_TRUE(Contains(keptText, "\t\t.Transmit password, vcNoTranslation + vcDecodePassword\r\n")) << keptText;

  // With double-byte characters in use the bytes are the local code page's, which Transmit translates.
  RecordedScript doubleByte{{}};
  doubleByte.UseDoubleByteText(true);
  for (const char c : std::string_view{"\x82\xA0\r"}) doubleByte.Typed(c);
  doubleByte.Flush();
  const std::string local = doubleByte.Finish(Version::Inner);
  EXPECT_TRUE(Contains(local, "\t\t.Transmit Chr$(130) & Chr$(160) & CR\r\n")) << local;
}

// A kept password needs no question when the script runs; the question stays as a comment for the reader.
TEST(RecordedScript, AKeptPasswordLeavesItsQuestionAsAComment) {
  RecordedScript script{{}};
  script.KeepPasswords(true, [](std::string_view text) { return std::string(text.size(), '*'); });
  Host(script, "Password: ");
  for (const char c : std::string_view{"secret\r"}) script.Typed(c);
  Host(script, "\r");
  script.Flush();
  const std::string inner = script.Finish(Version::Inner);
  EXPECT_TRUE(Contains(inner,
                       "\t\t' password holds the password, kept scrambled; to ask for it instead:\r\n"
                       "\t\t' password = .PasswordBox(\"Password:\", DIALOG_TITLE)\r\n"
                       "\t\t.Transmit password, vcDecodePassword\r\n"))
      << inner;
  const std::string outer = script.Finish(Version::Outer);
  EXPECT_TRUE(Contains(outer, "\t' password = Vantorel.PasswordBox(\"Password:\", DIALOG_TITLE)\r\n")) << outer;
}

// What the user types while the terminal is offline only shows on the screen; the script shows it too, one
// statement for each line and each escape sequence.
TEST(RecordedScript, TextTypedOfflineIsDisplayed) {
  RecordedScript script{{}};
  for (const char c : std::string_view{"ab\x1B[1mc\rd"}) script.Displayed(c);
  script.Flush();
  const std::string inner = script.Finish(Version::Inner);
  EXPECT_TRUE(Contains(inner,
                       "\t\t.Display \"ab\"\r\n"
                       "\t\t.Display ESC & \"[1mc\" & CR\r\n"
                       "\t\t.Display \"d\"\r\n"))
      << inner;
  EXPECT_TRUE(Contains(script.Finish(Version::Outer), "\tVantorel.Display ESC & \"[1mc\" & CR\r\n"));

  // A command after the text keeps its comment for its own statement.
  RecordedScript command{{}};
  command.Displayed('a');
  command.CommandComment("Break: sends a break");
  command.Statement("Break");
  const std::string withCommand = command.Finish(Version::Inner);
  EXPECT_TRUE(Contains(withCommand, "\t\t.Display \"a\"\r\n\t\t' Break: sends a break\r\n\t\t.Break\r\n"))
      << withCommand;

  // A line goes out before it grows past 132 characters; what is typed next goes out after it.
  RecordedScript longLine{{}};
  for (int i = 0; i < 140; ++i) longLine.Displayed('x');
  longLine.Typed('y');
  longLine.Flush();
  const std::string text = longLine.Finish(Version::Inner);
  const std::string first = "\t\t.Display \"" + std::string(132, 'x') + "\"\r\n";
  const std::string second = "\t\t.Display \"" + std::string(8, 'x') + "\"\r\n";
  EXPECT_TRUE(Contains(text, first + second + "\t\t.Transmit \"y\"\r\n")) << text;
}

}  // namespace
}  // namespace terminal::recording
