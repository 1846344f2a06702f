#include "xserver/xie/elements/roi.h"

#include <algorithm>

namespace xserver::xie {
namespace {

struct Span {
  int64_t x1, x2;
  bool operator==(const Span&) const = default;
};

struct Band {
  int64_t y1, y2;
  std::vector<Span> spans;
};

// Merges overlapping and touching spans.
std::vector<Span> Union(std::vector<Span> spans) {
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.x1 < b.x1; });
  std::vector<Span> merged;
  for (const Span& span : spans) {
    if (!merged.empty() && span.x1 <= merged.back().x2)
      merged.back().x2 = std::max(merged.back().x2, span.x2);
    else
      merged.push_back(span);
  }
  return merged;
}

// Every row range between two rectangle edges is one band of the spans that cover it. The rows are
// swept from the top, so that each band looks only at the rectangles that reach it: a client's list
// may hold many thousands of rectangles.
std::vector<Band> MakeBands(std::span<const RoiRect> rectangles) {
  struct Box {
    int64_t y1, y2;
    Span span;
  };
  std::vector<Box> boxes;
  std::vector<int64_t> edges;
  for (const RoiRect& r : rectangles) {
    if (r.width == 0 || r.height == 0) continue;
    boxes.push_back({r.y, int64_t{r.y} + r.height, {r.x, int64_t{r.x} + r.width}});
    edges.push_back(boxes.back().y1);
    edges.push_back(boxes.back().y2);
  }
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.y1 < b.y1; });
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<Band> bands;
  std::vector<Box> active;
  size_t next = 0;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    std::erase_if(active, [&](const Box& box) { return box.y2 <= edges[i]; });
    for (; next < boxes.size() && boxes[next].y1 <= edges[i]; ++next) active.push_back(boxes[next]);
    if (active.empty()) continue;
    std::vector<Span> spans;
    for (const Box& box : active) spans.push_back(box.span);
    Band band{edges[i], edges[i + 1], Union(std::move(spans))};
    if (!bands.empty() && bands.back().y2 == band.y1 && bands.back().spans == band.spans)
      bands.back().y2 = band.y2;
    else
      bands.push_back(std::move(band));
  }
  return bands;
}

}  // namespace

std::vector<uint32_t> RectanglesToRoi(std::span<const RoiRect> rectangles) {
  const std::vector<Band> bands = MakeBands(rectangles);
  int64_t x1 = 0, x2 = 0, runs = 0;
  for (const Band& band : bands) {
    x1 = std::min(&band == &bands.front() ? band.spans.front().x1 : x1, band.spans.front().x1);
    x2 = std::max(&band == &bands.front() ? band.spans.back().x2 : x2, band.spans.back().x2);
    runs += static_cast<int64_t>(band.spans.size());
  }
  const int64_t y1 = bands.empty() ? 0 : bands.front().y1;
  const int64_t y2 = bands.empty() ? 0 : bands.back().y2;
  std::vector<uint32_t> roi{static_cast<uint32_t>(x1),      static_cast<uint32_t>(y1),   static_cast<uint32_t>(x2 - x1),
                            static_cast<uint32_t>(y2 - y1), static_cast<uint32_t>(runs), 0};
  for (const Band& band : bands) {
    roi.push_back(static_cast<uint32_t>(band.y1));
    roi.push_back(static_cast<uint32_t>(band.y2 - band.y1));
    roi.push_back(static_cast<uint32_t>(band.spans.size()));
    int64_t at = x1;
    for (const Span& span : band.spans) {
      roi.push_back(static_cast<uint32_t>(span.x1 - at));
      roi.push_back(static_cast<uint32_t>(span.x2 - span.x1));
      at = span.x2;
    }
  }
  roi[5] = static_cast<uint32_t>(roi.size() * 4);  // an offset, not an address
  return roi;
}

std::vector<RoiRect> RoiToRectangles(std::span<const uint32_t> roi) {
  if (roi.size() < kRoiHeaderWords) return {};
  std::vector<RoiRect> rectangles;
  const size_t end = std::min<size_t>(roi.size(), roi[5] / 4);
  size_t at = kRoiHeaderWords;
  while (at + 3 <= end) {
    const auto y = static_cast<int32_t>(roi[at]);
    const uint32_t rows = roi[at + 1];
    const uint32_t count = roi[at + 2];
    at += 3;
    if (at + 2 * uint64_t{count} > end) return {};
    int64_t x = static_cast<int32_t>(roi[0]);
    for (uint32_t k = 0; k < count; ++k) {
      x += roi[at + 2 * k];
      rectangles.push_back({static_cast<int32_t>(x), y, roi[at + 2 * k + 1], rows});
      x += roi[at + 2 * k + 1];
    }
    at += 2 * size_t{count};
  }
  return rectangles;
}

}  // namespace xserver::xie
