/*
 * Fills a small convex polygon row by row. The outline is split at its highest and lowest vertices
 * into two chains of sides, the turn at the top vertex decides which chain is the right one, and
 * each visible row is filled from the left chain to the right one.
 */
#include "xserver/mi/scan/convex_edges.h"

#include <array>

namespace xserver {
namespace {

constexpr std::size_t kMaxSides = 4;

struct EdgeChain {
  std::array<PolyEdge, kMaxSides> edges;
  std::size_t count = 0;

  std::span<const PolyEdge> View() const { return {edges.data(), count}; }
};

// The sides from the top vertex to the bottom one, with or against the order of the vertices.
EdgeChain BuildPolyEdges(std::span<const Vector> vertices, std::span<const PolySlope> slopes, Offset origin,
                         std::size_t top, std::size_t bottom, bool forward) {
  const std::size_t count = vertices.size();
  EdgeChain chain;
  for (std::size_t i = top; i != bottom;) {
    // Adding count - 1 modulo count steps back by one without going below zero.
    const std::size_t next = (i + (forward ? 1 : count - 1)) % count;
    const PolySlope& slope = slopes[forward ? i : next];
    // A horizontal side bounds no row, and its dy of 0 could not serve as a divisor in XAt.
    if (slope.dy != 0) chain.edges[chain.count++] = {vertices[i].y, slope, origin};
    i = next;
  }
  return chain;
}

}  // namespace

PolyEdge::PolyEdge(double top, PolySlope slope, Offset origin) : origin_(origin), firstRow_(Ceiling(top) + origin.y) {
  // CeilDivide needs a positive divisor; the reversed slope describes the same line.
  if (slope.dy < 0) slope = slope.Reversed();
  dx_ = slope.dx;
  dy_ = slope.dy;
  // Rounding up loses nothing, as the other terms in XAt are integers: 2.5 / 2 and 3 / 2 both have
  // the ceiling 2.
  k_ = static_cast<std::int64_t>(std::ceil(slope.k));
}

void miFillEdgePolygon(SpanList& spans, std::span<const PolyEdge> left, std::span<const PolyEdge> right, int endRow) {
  if (left.empty() || right.empty()) return;
  const RowRange rows = spans.VisibleRows(right.front().FirstRow(), endRow);
  // Several sides may be passed at once, when clipping skips rows or a side is too short to
  // contain one.
  for (int y = rows.first; y < rows.end; ++y) {
    while (left.size() > 1 && left[1].FirstRow() <= y) left = left.subspan(1);
    while (right.size() > 1 && right[1].FirstRow() <= y) right = right.subspan(1);
    // The right side's own pixel is excluded, and a neighbour starts there.
    spans.Add(y, left.front().XAt(y), right.front().XAt(y));
  }
}

void AddConvexPolygon(SpanList& spans, std::span<const Vector> vertices, std::span<const PolySlope> slopes,
                      Offset origin) {
  // The first of the highest vertices and the last of the lowest.
  const auto [highest, lowest] = std::ranges::minmax_element(vertices, {}, &Vector::y);
  const auto top = static_cast<std::size_t>(highest - vertices.begin());
  const auto bottom = static_cast<std::size_t>(lowest - vertices.begin());

  const PolySlope& leaving = slopes[top];
  const PolySlope& arriving = slopes[(top + vertices.size() - 1) % vertices.size()];
  // The square (0,0), (2,0), (2,2), (0,2) arrives at its top by (0,-2) and leaves by (2,0); -4 <=
  // 0 makes it clockwise, so the forward chain is on the right.
  const bool clockwise = std::int64_t{arriving.dy} * leaving.dx <= std::int64_t{leaving.dy} * arriving.dx;

  const EdgeChain right = BuildPolyEdges(vertices, slopes, origin, top, bottom, clockwise);
  const EdgeChain left = BuildPolyEdges(vertices, slopes, origin, top, bottom, !clockwise);
  miFillEdgePolygon(spans, left.View(), right.View(), Ceiling(lowest->y) + origin.y);
}

}  // namespace xserver
