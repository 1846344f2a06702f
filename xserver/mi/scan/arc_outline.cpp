/*
 * Turns one arc of a wide line into spans and finds the faces at its two ends. A flat arc becomes
 * one rectangle. Any other is made a counter-clockwise range, folded quadrant by quadrant onto the
 * first, and split into sweeps that several quadrants can share; each sweep is scanned once
 * against the ellipse's span table. A whole ellipse can be read straight from that table instead.
 */
#include "xserver/mi/scan/arc_outline.h"

#include "xserver/mi/scan/arc_span_table.h"
#include "xserver/mi/scan/arc_sweep.h"

namespace xserver {
namespace {

constexpr int kQuadrants = 4;

// An arc as a counter-clockwise range of angles that starts within the first turn.
struct AngleRange {
  // A clockwise arc is taken from its far end: 30 degrees with extent -60 becomes 330 to 390. A
  // full circle starts at 0, so that it fills exactly four quadrants.
  explicit AngleRange(const ArcShape& arc)
      : start(std::abs(arc.extent) == kFullCircle ? 0 : Modulo(arc.angle + std::min(arc.extent, 0), kFullCircle)),
        finish(start + std::abs(arc.extent)) {}

  // Quadrants are counted on beyond the first turn.
  int FirstQuadrant() const { return start / kQuarterCircle; }
  // Less one unit, so that a range ending on an axis does not enter the quadrant beyond it.
  int LastQuadrant() const { return finish == start ? FirstQuadrant() : (finish - 1) / kQuarterCircle; }

  // Must stay declared before finish, whose initialiser reads it.
  int start;
  int finish;
};

// An angle as it appears when its quadrant is mirrored onto the first.
int FoldAngle(int angle, int quadrant) {
  // Clamping cuts off what lies outside the quadrant: of 30 to 200 degrees, quadrant 1 gets 0 and
  // 90, which the mirror swaps.
  const int within = std::clamp(angle - quadrant * kQuarterCircle, 0, kQuarterCircle);
  return quadrant % 2 == 0 ? within : kQuarterCircle - within;
}

std::vector<Sweep> QuadrantBands(const AngleRange& range) {
  std::vector<Sweep> bands;
  for (int quadrant = range.FirstQuadrant(); quadrant <= range.LastQuadrant(); ++quadrant) {
    const int a = FoldAngle(range.start, quadrant);
    const int b = FoldAngle(range.finish, quadrant);
    bands.push_back({std::min(a, b), std::max(a, b), 1u << (quadrant % kQuadrants)});
  }
  return bands;
}

// Takes the lowest range of angles that is the same in all bands that reach it, so that it is converted only once.
Sweep TakeSweep(std::vector<Sweep>& bands) {
  // Needs at least one band. Bands 30 to 90, 0 to 90 and 0 to 20 give the sweeps 0 to 20 for the
  // last two, 20 to 30 for the second, and 30 to 90 for the first two.
  Sweep sweep = std::ranges::min(bands, {}, &Sweep::from);
  for (const Sweep& band : bands) {
    const bool shares = band.from == sweep.from;
    sweep.to = std::min(sweep.to, shares ? band.to : band.from);
    if (shares) sweep.quadrants |= band.quadrants;
  }
  for (Sweep& band : bands) {
    if (band.from == sweep.from) band.from = sweep.to;
  }
  // An arc without extent has one empty band, which still yields a sweep before it goes.
  std::erase_if(bands, [](const Sweep& band) { return band.from == band.to; });
  return sweep;
}

// The point at an angle of the protocol, y downwards.
Vector FlatArcPoint(const ArcShape& arc, int angle) {
  const double degrees = -1.0 * angle / kAngleUnitsPerDegree;
  return {arc.HalfSize().x * DegCos(degrees), arc.HalfSize().y * DegSin(degrees)};
}

ArcFace FaceOfFlatArc(const ArcShape& arc, ArcEnd end, int lineWidth) {
  const Vector start = FlatArcPoint(arc, arc.angle);
  const Vector finish = FlatArcPoint(arc, arc.angle + arc.extent);
  // The sign follows the direction of travel. Going right with width 4, across is (0, 2): the
  // start's clock point lies 2 above the line and the finish's 2 below it.
  const double half = (finish.x - start.x) + (finish.y - start.y) < 0 ? -lineWidth / 2.0 : lineWidth / 2.0;
  const Vector across = arc.height != 0 ? Vector{-half, 0} : Vector{0, half};
  if (end == ArcEnd::Start) return {start - across, start, start + across};
  return {finish + across, finish, finish - across};
}

// An arc without width or height is one rectangle along the stretch that it travels.
void miDegenerateArc(SpanList& spans, const ArcShape& arc, int lineWidth) {
  Vector low = FlatArcPoint(arc, arc.angle);
  Vector high = low;
  const auto include = [&](int angle) {
    const Vector point = FlatArcPoint(arc, angle);
    low = {std::min(low.x, point.x), std::min(low.y, point.y)};
    high = {std::max(high.x, point.x), std::max(high.y, point.y)};
  };
  include(arc.angle + arc.extent);
  const int first = arc.angle + std::min(arc.extent, 0);
  const int last = arc.angle + std::max(arc.extent, 0);
  // Travel turns back at the axes, so the stretch can reach past both ends: with width 10, -60 to
  // 60 degrees starts and ends at x 2.5 but touches 5 at angle 0.
  for (int axis = first + Modulo(-first, kQuarterCircle); axis < last; axis += kQuarterCircle) include(axis);

  const bool vertical = low.y != high.y;
  (vertical ? low.x : low.y) = -lineWidth / 2.0;
  (vertical ? high.x : high.y) = lineWidth / 2.0;
  low = low + arc.HalfSize();
  high = high + arc.HalfSize();

  const RowRange rows = spans.VisibleRows(arc.y + Ceiling(low.y), arc.y + Ceiling(high.y));
  for (int y = rows.first; y < rows.end; ++y) spans.Add(y, arc.x + Ceiling(low.x), arc.x + Ceiling(high.x));
}

}  // namespace

ArcFace FaceOfArc(const ArcShape& arc, ArcEnd end, int lineWidth) {
  if (arc.IsFlat()) return FaceOfFlatArc(arc, end, lineWidth);

  const AngleRange range{arc};
  // For a clockwise arc the range starts at the arc's finish.
  const bool atRangeStart = (end == ArcEnd::Start) == (arc.extent >= 0);
  const int quadrant = atRangeStart ? range.FirstQuadrant() : range.LastQuadrant();
  const EllipseOffset ellipse{arc.width, arc.height, lineWidth};
  const auto normal = ellipse.NormalAt(FoldAngle(atRangeStart ? range.start : range.finish, quadrant));

  const bool leftHalf = (quadrant + 1) % kQuadrants >= 2;
  const bool upperHalf = quadrant % kQuadrants < 2;
  const auto place = [&](Vector point) {
    return Vector{leftHalf ? -point.x : point.x, upperHalf ? -point.y : point.y};
  };
  if (atRangeStart) return {place(normal.inner), place(normal.center), place(normal.outer)};
  return {place(normal.outer), place(normal.center), place(normal.inner)};
}

void miArcOutline(SpanList& spans, const ArcShape& arc, int lineWidth) {
  if (arc.IsFlat()) return miDegenerateArc(spans, arc, lineWidth);
  const auto table = miGetArcSpanTable(lineWidth, arc.width, arc.height);
  for (auto bands = QuadrantBands(AngleRange{arc}); !bands.empty();) {
    AddSweep(spans, arc, lineWidth, *table, TakeSweep(bands));
  }
}

void miDrawFullEllipse(SpanList& spans, const ArcShape& arc, int lineWidth) {
  const auto held = miGetArcSpanTable(lineWidth, arc.width, arc.height);
  const ArcSpanTable& table = *held;
  const int x = arc.x + arc.width / 2;
  const int upperMiddle = arc.y + arc.height / 2;
  // With an odd height each half has a middle row of its own; with an even one they share it, and
  // the loop below takes it as upper.
  const int lowerMiddle = upperMiddle + (arc.height & 1);

  if (table.top) spans.Add(upperMiddle - table.k - 1, x, x + 1);
  const RowRange rows = spans.VisibleRows(upperMiddle - table.k, lowerMiddle + table.k + 1);
  for (int y = rows.first; y < rows.end; ++y) {
    const bool upper = y <= upperMiddle;
    const int index = table.k - (upper ? upperMiddle - y : y - lowerMiddle);
    const ArcRow& row = table.rows[static_cast<std::size_t>(index)];
    spans.Add(y, x + row.leftX, x + row.leftX + row.leftWidth);
    // The upper half leaves this pixel open; the lower half closes it.
    if (table.hole && index == table.solidRows && !upper) spans.Add(y, x, x + 1);
    if (index >= table.solidRows) spans.Add(y, x + row.rightX, x + row.rightX + row.rightWidth);
  }
}

}  // namespace xserver
