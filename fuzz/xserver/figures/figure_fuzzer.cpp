// Any points, arcs and line attributes must give spans inside the bounds.
#include <cstdlib>

#include "base/byte_reader.h"
#include "xserver/mi/scan/figures.h"

namespace {

using namespace xserver;

// Aborts on any box that is empty or reaches outside the 32 x 32 bounds. Spans are turned into
// boxes one row high, so one check serves both ways of painting.
class BoundsChecker : public SpanPainter {
 public:
  BoundsChecker() : SpanPainter({0, 0, 32, 32}) {}

  void PaintSpans(Ink ink, std::span<const Span> spans, SpanOrder) override {
    for (const Span& span : spans) PaintBox(ink, BoxAt(span.x, span.y, span.width, 1));
  }
  void PaintBox(Ink /*ink*/, const BoxRec& box) override {
    if (!box.HasArea() || !Bounds().Contains(box)) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The choices and the stroke use nine bytes, which leaves room for four whole arcs of twelve
  // bytes.
  constexpr size_t kMostBytes = 60;
  base::ByteReader in{std::span{data, std::min(size, kMostBytes)}};
  const auto coordinate = [&] { return static_cast<int16_t>(in.U16()); };
  const uint8_t choices = in.U8();
  // Setting the low bit keeps the first dash from being zero: 0 becomes 1 and 6 becomes 7.
  const uint8_t dashes[] = {static_cast<uint8_t>(in.U8() | 1), 200};
  const Stroke stroke{in.U16(), LineStyle(in.U8() % 3), CapStyle(in.U8() % 4), JoinStyle(in.U8() % 3), dashes,
                      in.U16(), (choices & 1) != 0};

  std::vector<ArcRec> arcs;
  std::vector<Point> points;
  while (in) {
    arcs.push_back({coordinate(), coordinate(), in.U16(), in.U16(), coordinate(), coordinate()});
    points.push_back({arcs.back().x, arcs.back().y});
    // Each arc gives two points, its corner and its pair of angles, so lines and arcs are drawn
    // from the same bytes.
    points.push_back({arcs.back().angle1, arcs.back().angle2});
  }

  BoundsChecker painter;
  const auto path = AbsolutePoints(choices & 2 ? CoordMode::Previous : CoordMode::Origin, points);
  // Convex is claimed without regard to the points, so the bounds must hold even when the claim is
  // false.
  ScanPolygon(painter, path, choices & 4 ? PolyShape::Convex : PolyShape::Complex, FillRule(choices >> 3 & 1));
  ScanThinLine(painter, path, stroke.cap);
  if (stroke.Dashed()) ScanDashedLine(painter, path, stroke);
  // A solid line of width zero is left out here, as the thin line above has no width.
  if (!stroke.Dashed() && stroke.width > 0) ScanWideLine(painter, path, stroke);
  ScanFilledArcs(painter, arcs, ArcMode(choices >> 4 & 1));
  ScanArcOutlines(painter, arcs, stroke);
  return 0;
}
