#include "xserver/companions/ztstart/script/login_script.h"

#include <gtest/gtest.h>

namespace testing {
namespace {

using namespace ztstart;
using enum LineType;

TEST(LoginScript, StoredLinesReadBackWithTheirEscapes) {
  const ScriptLine line{PromptAndResponse, false, "a,b\\c", "x\\,y", true, false};
  const std::string stored = FormatScriptLine(line);
  EXPECT_EQ(stored, "0,0,a\\,b\\\\c,x\\\\\\,y,1,0");
  const auto read = ParseScriptLine(stored);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->prompt, "a,b\\c");
  EXPECT_EQ(read->response, "x\\,y");
  EXPECT_TRUE(read->optional);
  EXPECT_FALSE(ParseScriptLine("0,0,prompt,response,1"));
  EXPECT_FALSE(ParseScriptLine("7,0,p,r,0,0"));
  EXPECT_EQ(ParseScriptLine("2,1,Password:,,1,0")->type, Password);
}

// Counted after the escapes: an escaped comma is one character.
TEST(LoginScript, AFieldReadsBackToAtMost255Characters) {
  std::string commas;
  for (int i = 0; i < 300; ++i) commas += "\\,";
  const auto read = ParseScriptLine("0,0," + std::string(300, 'p') + "," + commas + ",0,0");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->prompt, std::string(255, 'p'));
  EXPECT_EQ(read->response, std::string(255, ','));
  EXPECT_EQ(ParseScriptLine("0,0," + std::string(255, 'p') + ",r,0,0")->prompt, std::string(255, 'p'));
}

TEST(LoginScript, TheCommandIsTheMarkedOrTheLastLine) {
  const std::vector<ScriptLine> marked = {{UserName, false, "login:", "me"},
                                          {NoPrompt, false, "", "xterm", false, true},
                                          {PromptAndResponse, false, "$", "exit"}};
  EXPECT_EQ(FindCommandLine(marked)->response, "xterm");
  const std::vector<ScriptLine> unmarked = {{UserName, false, "login:", "me"},
                                            {PromptAndResponse, false, "$", "xlogo"}};
  EXPECT_EQ(FindCommandLine(unmarked)->response, "xlogo");
  EXPECT_EQ(FindCommandLine({{UserName}, {Password}}), nullptr);
}

TEST(LoginScript, PlaysAgainstTheHost) {
  ScriptPlayer player{{{PromptAndResponse, false, "Welcome", "", true},
                       {UserName, false, "login: ", "tester"},
                       {Password, true, "Password: ", "pw"},
                       {PromptAndResponse, false, "$ ", "xlogo &", false, true}}};
  EXPECT_TRUE(player.Receive("Debian GNU/Linux\r\nlog").empty());
  EXPECT_EQ(player.Receive("in: "), (std::vector<std::string>{"tester"}));  // the optional greeting never came
  EXPECT_EQ(player.Receive("tester\r\nPassword: "), (std::vector<std::string>{"pw"}));
  EXPECT_FALSE(player.Done());
  EXPECT_EQ(player.Receive("\r\nLast login\r\n$ "), (std::vector<std::string>{"xlogo &"}));
  EXPECT_TRUE(player.Done());
}

TEST(LoginScript, AnOptionalPromptIsGivenUpAfterTheResponseTime) {
  ScriptPlayer player{{{PromptAndResponse, false, "Terminal type?", "vt100", true}, {NoPrompt, false, "", "xclock"}}};
  EXPECT_TRUE(player.Receive("$ ").empty());
  EXPECT_EQ(player.TimedOut(), (std::vector<std::string>{"xclock"}));
  EXPECT_TRUE(player.Done());
}

}  // namespace
}  // namespace testing
