#include "terminal/shell/model/window_placement.h"

#include <gtest/gtest.h>

namespace terminal {
namespace {

const WindowPlacement kPlacement{{10, 20, 640, 480, ShowState::Maximized}, {-5, 7, 300, 200, ShowState::Normal}, true};

TEST(WindowPlacement, KeepsItsFieldsInTheStoredForm) {
  const base::ByteVector stored = PackCompactRecord(kPlacement);
  ASSERT_EQ(stored.size(), kStoredPlacementSize);
  EXPECT_EQ(UnpackCompactRecord(stored), kPlacement);
}

// Older files stored fewer bytes; what they lack reads as zero, and bytes beyond the record are not read.
TEST(WindowPlacement, AShorterStoredFormLeavesTheMissingFieldsZero) {
  base::ByteVector stored = PackCompactRecord(kPlacement);
  stored.resize(38);
  EXPECT_EQ(UnpackCompactRecord(stored), kPlacement);
  stored.resize(36);
  EXPECT_EQ(UnpackCompactRecord(stored), (WindowPlacement{kPlacement.main, kPlacement.commandWindow, false}));
  stored.resize(16);
  EXPECT_EQ(UnpackCompactRecord(stored), (WindowPlacement{kPlacement.main, {}, false}));
  stored = PackCompactRecord(kPlacement);
  stored.resize(60, 0xFF);
  EXPECT_EQ(UnpackCompactRecord(stored), kPlacement);
}

}  // namespace
}  // namespace terminal
