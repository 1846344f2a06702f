// Filled polygons: convex ones by walking their two sides, all others through an active edge list.
#include <algorithm>

#include "xserver/mi/scan/arithmetic.h"
#include "xserver/mi/scan/figures.h"

namespace xserver {
namespace {

// How many spans are painted together: a convex polygon's rows, and the runs of any other polygon.
constexpr std::size_t kConvexSpansPerBatch = 5000;
constexpr std::size_t kGeneralSpansPerBatch = 200;

// An edge covers the rows from its upper end down to, but not including, its lower end.
struct Edge {
  Offset upper;
  Offset lower;
  int winding = 0;

  // The first pixel of the row that is not left of the edge.
  int XAt(int y) const {
    return upper.x + static_cast<int>(CeilDivide(std::int64_t{y - upper.y} * (lower.x - upper.x), lower.y - upper.y));
  }
};

// One side of a convex polygon, from the top vertex downwards.
class Side {
 public:
  Side(std::span<const Offset> points, std::size_t top, std::size_t step)
      : points_(points), next_(top), step_(step), edge_{points[top], points[top]} {}

  const Edge& Current() const { return edge_; }

  void TurnAt(int y) {
    if (edge_.lower.y != y) return;
    next_ = (next_ + step_) % points_.size();
    edge_ = {edge_.lower, points_[next_]};
  }

 private:
  std::span<const Offset> points_;
  std::size_t next_;
  std::size_t step_;
  Edge edge_;
};

void miFillConvexPoly(SpanPainter& painter, std::span<const Offset> points) {
  const auto top = static_cast<std::size_t>(std::ranges::min_element(points, {}, &Offset::y) - points.begin());
  const int bottom = std::ranges::max(points, {}, &Offset::y).y;
  Side forward{points, top, 1};
  Side backward{points, top, points.size() - 1};

  SpanList spans{painter.Bounds()};
  for (int y = points[top].y; y != bottom;) {
    forward.TurnAt(y);
    backward.TurnAt(y);
    const int nextVertexRow = std::min(forward.Current().lower.y, backward.Current().lower.y);
    if (nextVertexRow < y) return;  // the client's claim that the polygon is convex was false

    const RowRange rows = spans.VisibleRows(y, nextVertexRow);
    for (int row = rows.first; row < rows.end; ++row) {
      const int a = forward.Current().XAt(row);
      const int b = backward.Current().XAt(row);
      spans.Add(row, std::min(a, b), std::max(a, b));
      if (spans.Spans().size() == kConvexSpansPerBatch) spans.Flush(painter, SpanOrder::ByRow);
    }
    y = nextVertexRow;
  }
  spans.Flush(painter, SpanOrder::ByRow);
}

// The edges that are not horizontal, by their first row.
std::vector<Edge> BuildEdgeTable(std::span<const Offset> points) {
  std::vector<Edge> edges;
  edges.reserve(points.size());
  Offset previous = points.back();
  for (const Offset& point : points) {
    if (previous.y < point.y) edges.push_back({previous, point, 1});
    if (previous.y > point.y) edges.push_back({point, previous, -1});
    previous = point;
  }
  std::ranges::sort(edges, {}, [](const Edge& edge) { return edge.upper.y; });
  return edges;
}

struct Crossing {
  int x;
  const Edge* edge;
};

void AddInsideRuns(SpanPainter& painter, SpanList& spans, int y, std::span<const Crossing> crossings, FillRule rule) {
  int depth = 0;
  int left = 0;
  for (const Crossing& crossing : crossings) {
    if (depth == 0) left = crossing.x;
    depth = rule == FillRule::EvenOdd ? 1 - depth : depth + crossing.edge->winding;
    if (depth != 0) continue;
    spans.Add(y, left, crossing.x);
    if (spans.Spans().size() == kGeneralSpansPerBatch) spans.Flush(painter, SpanOrder::ByRow);
  }
}

void miFillGeneralPoly(SpanPainter& painter, std::span<const Offset> points, FillRule rule) {
  const std::vector<Edge> edges = BuildEdgeTable(points);
  const auto [top, bottom] = std::ranges::minmax(points, {}, &Offset::y);

  SpanList spans{painter.Bounds()};
  std::vector<Crossing> active;
  auto waiting = edges.begin();
  const RowRange rows = spans.VisibleRows(top.y, bottom.y);
  for (int y = rows.first; y < rows.end; ++y) {
    for (; waiting != edges.end() && waiting->upper.y <= y; ++waiting) active.push_back({0, &*waiting});
    std::erase_if(active, [y](const Crossing& crossing) { return crossing.edge->lower.y <= y; });
    for (Crossing& crossing : active) crossing.x = crossing.edge->XAt(y);
    if (!std::ranges::is_sorted(active, {}, &Crossing::x)) std::ranges::sort(active, {}, &Crossing::x);

    AddInsideRuns(painter, spans, y, active, rule);
  }
  spans.Flush(painter, SpanOrder::ByRow);
}

}  // namespace

void ScanPolygon(SpanPainter& painter, std::span<const Offset> points, PolyShape shape, FillRule rule) {
  if (points.size() < 3) return;
  if (shape == PolyShape::Convex) {
    miFillConvexPoly(painter, points);
  } else {
    miFillGeneralPoly(painter, points, rule);
  }
}

}  // namespace xserver
