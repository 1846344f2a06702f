// Each text of the language library has a number of its own; a second row with a number would replace the first.
#include <gtest/gtest.h>

#include <map>

namespace testing {
namespace {

TEST(MessageNumbers, AreUnique) {
  std::map<int, const char*> seen;
#define MESSAGE(name, number, text) \
  EXPECT_TRUE(seen.emplace(number, #name).second) << #name << " has the number of " << seen[number];
#include "xserver/core/report/messages.inc"
#undef MESSAGE
  EXPECT_GT(seen.size(), 300u);
}

}  // namespace
}  // namespace testing
