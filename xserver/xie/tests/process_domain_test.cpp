// The process-domain cursor: the runs of each line inside and outside ROI data or a control plane
// placed at an offset, which always cover the line's width exactly once from column 0.
#include "xserver/xie/flo/process_domain.h"

#include <gtest/gtest.h>

#include "xserver/xie/tests/roi_data.h"

namespace xserver::xie {
namespace {

class DomainCursorTest : public ::testing::Test {
 protected:
  DomainCursorTest() {
    context_.receptors.resize(2);
    for (ReceptorRec& receptor : context_.receptors)
      for (int b = 0; b < 3; ++b) {
        receptor.band[b].band = static_cast<uint8_t>(b);
        receptor.band[b].receptor = &receptor;
      }
    image_.width = 8;
    image_.height = 4;
    band_.format = &image_;
  }

  void UseRoi(std::span<const RoiRect> rectangles, int32_t offsetX, int32_t offsetY) {
    context_.domain = {DomainKind::Roi, 1, offsetX, offsetY, true, testing::RoiDataOf(rectangles)};
  }

  // The runs of image row `row`.
  std::vector<int32_t> Runs(uint32_t row) {
    band_.current = row;
    EXPECT_TRUE(DomainLineStart(flo_, context_, band_, true));
    std::vector<int32_t> runs;
    int64_t covered = 0;
    while (const int32_t run = DomainNextRun(flo_, context_, band_)) {
      runs.push_back(run);
      covered += run < 0 ? -int64_t{run} : run;
      if (runs.size() > image_.width) break;
    }
    EXPECT_EQ(covered, image_.width) << "row " << row;
    return runs;
  }

  FloDef flo_;
  PETex context_;
  BandFormat image_;
  BandRec band_;
};

TEST_F(DomainCursorTest, WithoutADomainEachLineIsOneRunInside) {
  EXPECT_EQ(Runs(0), (std::vector<int32_t>{8}));
  EXPECT_EQ(Runs(3), (std::vector<int32_t>{8}));
}

TEST_F(DomainCursorTest, RoiRunsCoverEachRowOnce) {
  // A rectangle partly left of column 0, one inside and one running past the right edge.
  const RoiRect kRects[] = {{-9, 0, 4, 1}, {2, 0, 3, 1}, {6, 1, 10, 1}, {0, 3, 8, 1}};
  UseRoi(kRects, 0, 0);
  EXPECT_EQ(Runs(0), (std::vector<int32_t>{-2, 3, -3}));
  EXPECT_EQ(Runs(1), (std::vector<int32_t>{-6, 2}));
  EXPECT_EQ(Runs(2), (std::vector<int32_t>{-8}));
  EXPECT_EQ(Runs(3), (std::vector<int32_t>{8})) << "a rectangle from column 0 starts inside";
  EXPECT_EQ(Runs(0), (std::vector<int32_t>{-2, 3, -3})) << "an earlier row again";
  UseRoi(kRects, 12, 0);
  EXPECT_EQ(Runs(0), (std::vector<int32_t>{-3, 4, -1})) << "moved right by 12";
  UseRoi(kRects, 0, 2);
  EXPECT_EQ(Runs(0), (std::vector<int32_t>{-8})) << "moved down by 2";
  EXPECT_EQ(Runs(2), (std::vector<int32_t>{-2, 3, -3}));
}

TEST_F(DomainCursorTest, AnRoiBesideTheImageMissesEveryLine) {
  const RoiRect kRects[] = {{5, 0, 3, 4}};
  UseRoi(kRects, -20, 0);
  EXPECT_EQ(Runs(0), (std::vector<int32_t>{-8}));
  EXPECT_TRUE(band_.domain.missesBand);
  EXPECT_EQ(Runs(3), (std::vector<int32_t>{-8}));
  UseRoi({}, 0, 0);
  EXPECT_EQ(Runs(1), (std::vector<int32_t>{-8})) << "an empty ROI";
}

TEST_F(DomainCursorTest, RoiDataMissingWhenARunIsAskedForIsAnImplementationError) {
  PEDef element;
  context_.element = &element;
  context_.domain.kind = DomainKind::Roi;
  band_.domain.x = 0;
  EXPECT_EQ(DomainNextRun(flo_, context_, band_), 0);
  EXPECT_TRUE(flo_.Failed());
}

TEST_F(DomainCursorTest, ControlPlaneRunsFollowItsBitsAtTheOffset) {
  BandFormat plane;
  plane.width = 6;
  plane.height = 4;
  context_.receptors[1].band[0].format = &plane;
  // Plane columns 0-5: 1 1 0 1 0 0.
  const uint8_t line[4] = {0xD0, 0, 0, 0};
  struct Case {
    int32_t offsetX;
    std::vector<int32_t> runs;
  };
  const Case cases[] = {
      {0, {2, -1, 1, -4}},  // narrower than the image: outside to the end
      {-3, {1, -7}},        // starts at plane column 3
      {2, {-2, 2, -1, 1, -2}},
      {-1, {1, -1, 1, -5}},
  };
  context_.domain = {DomainKind::Plane, 1, 0, 0, false, {}};
  for (const Case& c : cases) {
    context_.domain.offsetX = c.offsetX;
    band_.domain = {};
    band_.domain.planeLine = line;
    band_.domain.index = c.offsetX < 0 ? static_cast<uint32_t>(-c.offsetX) : 0;
    std::vector<int32_t> runs;
    while (const int32_t run = DomainNextRun(flo_, context_, band_)) runs.push_back(run);
    EXPECT_EQ(runs, c.runs) << "offset " << c.offsetX;
  }
  band_.domain = {};
  band_.domain.lineOutside = true;
  EXPECT_EQ(DomainNextRun(flo_, context_, band_), -8);
  EXPECT_EQ(DomainNextRun(flo_, context_, band_), 0);
}

// A line of the plane that has not come yet: the element stops, and without purging its plane band becomes ready
// only when more of the plane has come.
TEST_F(DomainCursorTest, AControlPlaneLineNotYetThereMakesTheElementWait) {
  BandFormat plane;
  plane.width = 8;
  plane.height = 4;
  BandRec& planeBand = context_.receptors[1].band[0];
  planeBand.format = &plane;
  planeBand.available = 2;
  planeBand.threshold = 1;
  context_.receptors[1].ready = planeBand.Bit();
  context_.domain = {DomainKind::Plane, 1, 0, 0, false, {}};
  band_.current = 1;
  EXPECT_FALSE(DomainLineStart(flo_, context_, band_, false));
  EXPECT_EQ(planeBand.threshold, 3u);
  EXPECT_EQ(context_.receptors[1].ready & planeBand.Bit(), 0);
}

}  // namespace
}  // namespace xserver::xie
