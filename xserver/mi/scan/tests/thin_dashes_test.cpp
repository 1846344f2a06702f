/*
 * Checks the records that miDashPolyline makes for horizontal, vertical and sloped polylines.
 * Starts reduces each record to its point, parity and segment flag, so most cases compare whole
 * lists, while the walk's error terms are checked on their own. Each expected list ends with the
 * closing record, which starts no dash.
 */
#include "xserver/mi/scan/thin_dashes.h"

#include <gtest/gtest.h>

#include <vector>

namespace xserver {
namespace {

using Points = std::vector<Offset>;

struct Start {
  int x;
  int y;
  std::uint32_t parity;
  bool newLine;
  bool operator==(const Start&) const = default;
};

std::vector<Start> Starts(const std::vector<DashSegment>& records) {
  std::vector<Start> starts;
  for (const DashSegment& record : records) starts.push_back({record.x, record.y, record.parity, record.newLine});
  return starts;
}

constexpr std::uint32_t kOn = DashSegment::kEven;
constexpr std::uint32_t kOff = DashSegment::kOdd;

TEST(ThinDashes, ADashStartsWhereTheLastOneEnded) {
  const std::uint8_t dashes[] = {3, 2};
  // The last dash ends exactly at the end, so no dash starts there.
  const auto records = miDashPolyline(Points{{0, 0}, {10, 0}}, dashes, 0);
  EXPECT_EQ(
      Starts(records),
      (std::vector<Start>{
          {0, 0, kOn, true}, {3, 0, kOff, false}, {5, 0, kOn, false}, {8, 0, kOff, false}, {10, 0, kOff, false}}));
  EXPECT_EQ(records[0].e1, 0);
  EXPECT_EQ(records[0].e2, -20);
  EXPECT_EQ(records[0].e, -10);

  // An offset beyond the first dash starts in the second.
  EXPECT_EQ(Starts(miDashPolyline(Points{{0, 0}, {3, 0}}, dashes, 4)),
            (std::vector<Start>{{0, 0, kOff, true}, {1, 0, kOn, false}, {3, 0, kOn, false}}));
}

TEST(ThinDashes, AnOddListTurnsOverAtEachDashAndCarriesOnAcrossJoints) {
  const std::uint8_t dashes[] = {2};
  const auto records = miDashPolyline(Points{{0, 0}, {4, 0}, {4, 0}, {4, 3}}, dashes, 0);
  // The dash that ends at the joint (4, 0) gives one record, not two: the new segment's own record
  // already has the turned parity. The repeated point adds none.
  EXPECT_EQ(Starts(records),
            (std::vector<Start>{
                {0, 0, kOn, true}, {2, 0, kOff, false}, {4, 0, kOn, true}, {4, 2, kOff, false}, {4, 3, kOff, false}}));
}

TEST(ThinDashes, TheWalkFollowsTheMidpointRule) {
  const std::uint8_t dashes[] = {1};
  // Here e1 is 4, e2 is -4 and e starts at 0, a tie with x increasing, so the first step also
  // moves in y.
  const auto records = miDashPolyline(Points{{0, 0}, {4, 2}}, dashes, 0);
  ASSERT_EQ(records.size(), 5u);
  const Start pixels[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(records[i].x, pixels[i].x) << i;
    EXPECT_EQ(records[i].y, pixels[i].y) << i;
  }
}

}  // namespace
}  // namespace xserver
