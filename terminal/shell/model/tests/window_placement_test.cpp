#include "terminal/shell/model/window_placement.h"

#include <gtest/gtest.h>

namespace terminal {
namespace {

const WindowPlacement kPlacement{{10, 20, 640, 480, ShowState::Maximized}, {-5, 7, 300, 200, ShowState::Normal}, 1};

std::uint16_t Word(const base::ByteVector& bytes, size_t offset) {
  return static_cast<std::uint16_t>(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

TEST(WindowPlacement, StoresRectanglesAsLeftTopRightBottom) {
  const base::ByteVector stored = PackCompactRecord(kPlacement);
  ASSERT_EQ(stored.size(), kStoredPlacementSize);
  const std::pair<size_t, int> expected[] = {{6, 10},  {8, 20}, {10, 650}, {12, 500},  // main window
                                             {26, -5}, {28, 7}, {30, 295}, {32, 207},  // command window
                                             {36, 1}};
  for (const auto& [offset, value] : expected) {
    EXPECT_EQ(Word(stored, offset), static_cast<std::uint16_t>(value)) << offset;
  }
  EXPECT_EQ(stored[14], 2);
  EXPECT_EQ(UnpackCompactRecord(stored), kPlacement);
}

// The fields that the session does not use come back as they were read, so that a document read and saved again
// keeps every byte of the record.
TEST(WindowPlacement, KeepsEveryStoredByteThroughALoadAndSave) {
  base::ByteVector stored(kStoredPlacementSize);
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<std::uint8_t>(i + 1);
  const auto placement = UnpackCompactRecord(stored);
  ASSERT_TRUE(placement);
  EXPECT_EQ(PackCompactRecord(*placement), stored);
  EXPECT_EQ(placement->kept.head, (std::array<std::uint8_t, 2>{1, 2}));
  EXPECT_EQ(placement->kept.last[3], 0x2E2D);
}

// A value beyond 16 bits keeps its low 16 bits.
TEST(WindowPlacement, NarrowsEachValueToItsLowSixteenBits) {
  WindowPlacement placement = kPlacement;
  placement.main.x = 0x12345;
  placement.main.width = 70000 - placement.main.x;
  const base::ByteVector stored = PackCompactRecord(placement);
  EXPECT_EQ(Word(stored, 6), 0x2345);
  EXPECT_EQ(Word(stored, 10), 70000 & 0xFFFF);
}

// Older files stored fewer bytes; what they lack reads as zero, and bytes beyond the record are not read.
TEST(WindowPlacement, AShorterStoredFormLeavesTheMissingFieldsZero) {
  WindowPlacement full = kPlacement;
  full.kept.last = {1, 2, 3, 4};
  base::ByteVector stored = PackCompactRecord(full);
  stored.resize(38);
  EXPECT_EQ(UnpackCompactRecord(stored), kPlacement);
  stored.resize(36);
  EXPECT_EQ(UnpackCompactRecord(stored), (WindowPlacement{kPlacement.main, kPlacement.commandWindow, 0}));
  stored.resize(16);
  EXPECT_EQ(UnpackCompactRecord(stored), (WindowPlacement{kPlacement.main, {}, 0}));
  stored = PackCompactRecord(full);
  stored.resize(60, 0xFF);
  EXPECT_EQ(UnpackCompactRecord(stored), full);
}

}  // namespace
}  // namespace terminal
