/*
 * Checks the bracket parser against a table of inputs, with a backslash as the escape, and the
 * stop check against single strings.
 */
#include "terminal/automation/dde/execute_text.h"

#include <gtest/gtest.h>

namespace terminal::automation {
namespace {

TEST(ExecuteText, BracketsBecomeLines) {
  // The length limit counts the brackets: 158 characters make 160 and pass, 159 make 161 and fail.
  // In the backslash case the escaped quote leaves the text open, so the first "]" is kept.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"[LET V1=\"x\"][SHOW V1]", "LET V1=\"x\"\rSHOW V1"},
      {"[A] [B]", std::nullopt},
      {"x[A]", std::nullopt},
      {"[A]x", std::nullopt},
      {"[A", std::nullopt},
      {"", ""},
      {"[SAY \"a]b\"]", "SAY \"a]b\""},
      {"[SAY 'a]b']", "SAY 'a]b'"},
      {"[SAY \"a\\\"]\"]", "SAY \"a\\\"]\""},
      {"[" + std::string(158, 'x') + "]", std::string(158, 'x')},
      {"[" + std::string(159, 'x') + "]", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(CommandsOfExecuteString(text, '\\'), expected) << text;
}

TEST(ExecuteText, StopIsRecognisedInAnyCase) {
  EXPECT_TRUE(IsStopRequest("[STOP]"));
  EXPECT_TRUE(IsStopRequest("[sToP]"));
  EXPECT_TRUE(IsStopRequest("[stop][x]"));
  EXPECT_FALSE(IsStopRequest("[STO]"));
  EXPECT_FALSE(IsStopRequest(" [STOP]"));
}

}  // namespace
}  // namespace terminal::automation
