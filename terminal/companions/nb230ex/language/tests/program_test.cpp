#include "terminal/companions/nb230ex/language/program.h"

#include <gtest/gtest.h>

#include <map>

namespace nb {
namespace {

// An object that notes what is called on it; "Application" in the scripts.
class TestHost : public Host {
 public:
  std::optional<ObjectRef> GlobalObject(std::string_view name) override {
    if (name == "APPLICATION") return ObjectRef{this};
    return std::nullopt;
  }
  std::optional<Value> Invoke(ObjectRef, std::string_view member, std::vector<Value>& arguments, Access access,
                              std::string& error) override {
    std::string note{member};
    for (const Value& argument : arguments) note += " " + ToText(argument);
    calls.push_back(note);
    if (member == "WAITFORSTRING") return Value{true};
    if (member == "FAIL") {
      error = "refused";
      return std::nullopt;
    }
    if (access == Access::Put) properties[std::string{member}] = arguments.back();
    if (access == Access::Get && properties.contains(std::string{member})) return properties[std::string{member}];
    return Value{};
  }
  std::optional<int64_t> Constant(std::string_view name) override {
    if (name == "VCTRUE") return -1;
    if (name == "VCALLOWKEYSTROKES") return 4;
    return std::nullopt;
  }
  bool MayGoOn() override { return ++yields < yieldLimit; }
  int ShowMessage(const std::string& text, const std::string&, int) override {
    calls.push_back("MsgBox " + text);
    return 1;
  }
  void SendKeys(const std::string& keys) override { calls.push_back("SendKeys " + keys); }

  std::vector<std::string> calls;
  std::map<std::string, Value> properties;
  int yields = 0;
  int yieldLimit = 100000;
};

std::vector<std::string> RunScript(std::string_view source, std::optional<ScriptError>* outcome = nullptr,
                                   std::string_view command = {}) {
  ScriptError error;
  auto program = Program::Compile(source, error);
  EXPECT_TRUE(program.has_value()) << error.line << ": " << error.text;
  if (!program) return {};
  TestHost host;
  const auto result = program->Run(host, command);
  if (outcome) *outcome = result;
  EXPECT_TRUE(outcome || !result) << (result ? result->text : "");
  return host.calls;
}

TEST(Basic, RunsWhatTheRecorderWrites) {
  const auto calls = RunScript(
      "' Recorded\r\n"
      "Option Explicit\r\n"
      "Sub Main\r\n"
      "\tDim Password As String\r\n"
      "\tConst NEVER_TIME_OUT = 0\r\n"
      "\tWith Application\r\n"
      "\t\t.WaitForString \"login: \", NEVER_TIME_OUT, vcAllowKeystrokes\r\n"
      "\t\t.Transmit \"tester\" & Chr$(13)\r\n"
      "\t\tPassword = \"pw\"\r\n"
      "\t\tIf Password = \"\" Then Exit Sub\r\n"
      "\t\t.Transmit Password & Chr$(13), 32\r\n"
      "\t\t.StatusBar = \"done\"\r\n"
      "\tEnd With\r\n"
      "End Sub\r\n");
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], "WAITFORSTRING login:  0 4");
  EXPECT_EQ(calls[1], "TRANSMIT tester\r");
  EXPECT_EQ(calls[2], "TRANSMIT pw\r 32");
  EXPECT_EQ(calls[3], "STATUSBAR done");
}

TEST(Basic, RunsTheTraceConversionsPrologue) {
  const auto calls = RunScript(
      "'$CSTRINGS\r\n"
      "Sub HostData(text As String)\r\n"
      "\tSelect Case Command$\r\n"
      "\t\tCase \"\"\r\n"
      "\t\t\tApplication.Display text, 1\r\n"
      "\t\tCase \"both\"\r\n"
      "\t\t\tApplication.Transmit text, 1\r\n"
      "\t\tCase Else\r\n"
      "\t\t\tApplication.Transmit text, 1\r\n"
      "\tEnd Select\r\n"
      "End Sub\r\n"
      "Sub Main\r\n"
      "\tHostData(\"a\\033[1m\\x041\\r\")\r\n"
      "End Sub\r\n",
      nullptr, "both");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "TRANSMIT a\x1B[1mA\r 1");
}

TEST(Basic, HasProceduresLoopsAndStringFunctions) {
  const auto calls = RunScript(
      "Dim shared As String\r\n"
      "Function Twice(ByVal n As Integer) As Integer\r\n"
      "  shared = \"seen\"\r\n"
      "  Twice = n * 2\r\n"
      "End Function\r\n"
      "Sub Bump(x)\r\n"
      "  x = x + 1\r\n"
      "End Sub\r\n"
      "Sub Main\r\n"
      "  Dim names(2) As String, i, total, k\r\n"
      "  names(0) = \"ab\": names(1) = \"cd\": names(2) = \"ef\"\r\n"
      "  For i = 0 To UBound(names)\r\n"
      "    total = total & UCase$(names(i))\r\n"
      "  Next i\r\n"
      "  Do While k < 10\r\n"
      "    k = k + 3\r\n"
      "    If k > 7 Then Exit Do\r\n"
      "  Loop\r\n"
      "  Bump k\r\n"
      "  MsgBox total & \" \" & Twice(k) & \" \" & Mid$(\"abcdef\", 2, 3) & \" \" & InStr(\"abc\", \"c\") _\r\n"
      "     & \" \" & Left$(\"abc\", 2) & Right(\"abc\", 1) & \" \" & Len(Trim$(\"  x \")) & \" \" & (7 \\ 2) & (7 Mod "
      "2)\r\n"
      "  Select Case k\r\n"
      "    Case 1 To 5: MsgBox \"low\"\r\n"
      "    Case Is > 5: MsgBox \"high\"\r\n"
      "  End Select\r\n"
      "End Sub\r\n");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "MsgBox ABCDEF 20 bcd 3 abc 1 31");
  EXPECT_EQ(calls[1], "MsgBox high");
  EXPECT_EQ(calls.size(), 2u);
}

TEST(Basic, ReportsErrorsWithTheirLinesAndResumesWhenAsked) {
  std::optional<ScriptError> outcome;
  RunScript("Option Explicit\r\nSub Main\r\n  x = 1\r\nEnd Sub\r\n", &outcome);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->number, kErrorUndefinedVariable);
  EXPECT_EQ(outcome->line, 3);

  const auto calls = RunScript(
      "Sub Main\r\n  On Error Resume Next\r\n  Application.Fail\r\n  x = 1 / 0\r\n  Application.After\r\nEnd Sub\r\n");
  EXPECT_EQ(calls.back(), "AFTER");

  ScriptError error;
  EXPECT_FALSE(Program::Compile("Sub Main\r\n  If x Then\r\nEnd Sub\r\n", error));
  EXPECT_EQ(error.number, kErrorSyntax);
  EXPECT_FALSE(Program::Compile("Sub Main\r\n  x = \"open\r\nEnd Sub\r\n", error));
  EXPECT_EQ(error.line, 2);
  EXPECT_FALSE(Program::Compile(std::string(5000, '(') + "1", error));
  // Found by the fuzzer: a routine that calls itself with deep expressions, and a hexadecimal number too long for
  // its type.
  RunScript("Sub R(x)\r\n  R " + std::string(50, '-') + "x\r\nEnd Sub\r\nSub Main\r\n  R 1\r\nEnd Sub\r\n", &outcome);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->number, kErrorOverflow);
  EXPECT_TRUE(Program::Compile("Sub Main\r\n  x = &H" + std::string(40, 'F') + "\r\nEnd Sub\r\n", error));
}

TEST(Basic, StopsWhenTheHostSaysSo) {
  ScriptError error;
  auto program = Program::Compile("Sub Main\r\n  Do\r\n  Loop\r\nEnd Sub\r\n", error);
  ASSERT_TRUE(program);
  TestHost host;
  host.yieldLimit = 50;
  const auto outcome = program->Run(host, {});
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->number, kErrorAborted);
}

}  // namespace
}  // namespace nb
