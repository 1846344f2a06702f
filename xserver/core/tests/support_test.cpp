// Small routines that the core shares.
#include <gtest/gtest.h>

#include "xserver/core/support/lowest_bit.h"

namespace testing {
namespace {

TEST(LowestBitIndex, CountsFromOneAndGivesZeroForNoBit) {
  const struct {
    uint32_t word;
    int index;
  } rows[] = {{0, 0}, {1, 1}, {6, 2}, {0x80, 8}, {0x100, 9}, {0x00FF0000, 17}, {0x80000000, 32}, {0xFFFFFFFF, 1}};
  for (const auto& row : rows) EXPECT_EQ(xserver::LowestBitIndex(row.word), row.index) << row.word;
}

}  // namespace
}  // namespace testing
