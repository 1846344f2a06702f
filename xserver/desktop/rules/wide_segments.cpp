#include "xserver/desktop/rules/wide_segments.h"

#include <array>
#include <cstdlib>

namespace xserver {
namespace {

constexpr int kMinLineWidth = 40;
constexpr size_t kMinSegments = 40;
constexpr int kCoverageSize = 1024;
constexpr size_t kMaxRectangles = 25;

}  // namespace

std::optional<std::vector<Rect>> MergeWideSegments(std::span<const Segment> segments, int lineWidth) {
  if (lineWidth < kMinLineWidth || segments.size() < kMinSegments) return std::nullopt;

  // Vertical segments are mirrored into horizontal ones, and their rectangles back.
  const bool horizontal = segments[0].y1 == segments[0].y2;
  const auto lying = [&](const Segment& s) { return horizontal ? s : Segment{s.y1, s.x1, s.y2, s.x2}; };
  const Segment first = lying(segments[0]);
  const auto [start, end] = std::minmax(first.x1, first.x2);

  std::array<bool, kCoverageSize> covered{};
  for (const Segment& given : segments) {
    const Segment segment = lying(given);
    const int top = segment.y1 - lineWidth / 2;
    if (segment.y1 != segment.y2 || top < 0 || top + lineWidth > kCoverageSize) return std::nullopt;
    if (std::min(segment.x1, segment.x2) != start || std::max(segment.x1, segment.x2) != end) return std::nullopt;
    std::fill_n(&covered[static_cast<size_t>(top)], lineWidth, true);
  }

  std::vector<Rect> rectangles;
  const auto length = static_cast<uint16_t>(end - start);
  for (auto run = covered.begin(); (run = std::find(run, covered.end(), true)) != covered.end();) {
    const auto runEnd = std::find(run, covered.end(), false);
    const auto top = static_cast<int16_t>(run - covered.begin());
    const auto rows = static_cast<uint16_t>(runEnd - run);
    rectangles.push_back(horizontal ? Rect{start, top, length, rows} : Rect{top, start, rows, length});
    run = runEnd;
  }
  if (rectangles.size() > kMaxRectangles) return std::nullopt;
  return rectangles;
}

}  // namespace xserver
