#include "xserver/companions/ztstart/script/escaped_text.h"

#include <gtest/gtest.h>

namespace testing {
namespace {

using namespace ztstart;

// Commas as a stored script line escapes them, and a rule whose replacement differs from its special character.
constexpr EscapeRule kCommas{'\\', ',', ','};
constexpr EscapeRule kLineEnds{'%', '\n', 'n'};

TEST(EscapeText, DoublesTheEscapeAndReplacesTheSpecialCharacter) {
  EXPECT_EQ(EscapeText("a,b\\c", kCommas, 100), "a\\,b\\\\c");
  EXPECT_EQ(EscapeText("50%\nnext", kLineEnds, 100), "50%%%nnext");
  EXPECT_EQ(UnescapeText("50%%%nnext", kLineEnds, 100), "50%\nnext");
  EXPECT_EQ(UnescapeText("a\\,b\\\\c\\x", kCommas, 100), "a,b\\cx");  // any other character stands for itself
  EXPECT_EQ(UnescapeText("end\\", kCommas, 100), "end\\");
}

TEST(EscapeText, RefusesAResultThatDoesNotFitTheBuffer) {
  EXPECT_EQ(EscapeText("a,b", kCommas, 5), "a\\,b");  // four characters and the terminator
  EXPECT_FALSE(EscapeText("a,b", kCommas, 4));
  EXPECT_FALSE(EscapeText("", kCommas, 0));
  EXPECT_EQ(UnescapeText("a\\,b", kCommas, 4), "a,b");
  EXPECT_FALSE(UnescapeText("a\\,b", kCommas, 3));
}

}  // namespace
}  // namespace testing
