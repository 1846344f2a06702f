// Regions of interest: a list of rectangles made canonical (non-overlapping, in rows of equal
// spans, touching spans merged, equal neighbouring rows joined) and the run-length ROI data that
// carries it through a photoflo.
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

// The rectangles of ROI data, in the order of its rows; empty for data that is malformed.
std::vector<RoiRect> RoiToRectangles(std::span<const uint32_t> roi);

inline constexpr size_t kRoiHeaderWords = 6;

}  // namespace xserver::xie
