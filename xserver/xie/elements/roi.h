// Regions of interest: a list of rectangles made canonical (non-overlapping, in rows of equal
// spans, touching spans merged, equal neighbouring rows joined), the run-length ROI data that
// carries it through a photoflo, and the runs of one image line inside and outside it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace xserver::xie {

struct RoiRect {
  int32_t x = 0, y = 0;
  uint32_t width = 0, height = 0;
};

// The ROI data of the rectangles, as 32-bit words in the server's order: x, y, width and height
// of the bounding box, the number of runs, the byte length of the data, then per row band its
// first row, its rows, its number of runs and per run the gap before it and its length.
// Rectangles of width or height 0 are dropped.
std::vector<uint32_t> RectanglesToRoi(std::span<const RoiRect> rectangles);

// The runs of image row `row` of a band `width` pixels wide, with the ROI placed at the offset:
// positive counts inside, negated counts outside, covering the row exactly from column 0.
// Empty for ROI data that is malformed.
std::vector<int32_t> DomainRuns(std::span<const uint32_t> roi, int64_t row, int32_t offsetX, int32_t offsetY,
                                uint32_t width);

// The rectangles of ROI data, in the order of its rows; empty for data that is malformed.
std::vector<RoiRect> RoiToRectangles(std::span<const uint32_t> roi);

inline constexpr size_t kRoiHeaderWords = 6;

}  // namespace xserver::xie
