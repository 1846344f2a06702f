// Lines of width 0 by the midpoint rule: each segment is clipped to the box, and its error term is moved on to the
// first pixel inside, so that clipping does not change which pixels it touches.
#include "xserver/mi/scan/thin_line.h"

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "xserver/mi/scan/figures.h"

namespace xserver {
namespace {

// Beyond this many steps from an end, a cut is counted from the other end.
constexpr std::int64_t kMaxNearSteps = 32767;

// The steps along the other axis to the first (or, at the end, the last) pixel that has made `steps` steps along
// the cut axis. `along` is the difference along the cut axis and `across` the other; `major` says whether the cut
// axis is the line's major one.
std::int64_t StepsAcross(std::int64_t steps, std::int64_t along, std::int64_t across, bool major, bool atStart,
                         bool nearAnchor) {
  const std::int64_t product = 2 * steps * across;
  const std::int64_t divisor = 2 * along;
  if (major) {
    // Near the start and far from the end the tie steps; the other two round it back.
    const bool tieSteps = atStart == nearAnchor;
    return (product + along - (tieSteps ? 0 : 1)) / divisor;
  }
  if (!nearAnchor) return (product + across - (atStart ? 0 : 1)) / divisor;
  return (product - across - (atStart ? 1 : 0)) / divisor + 1;
}

struct ClipEnd {
  Offset at;
  Offset original;
  unsigned outcode = 0;
  unsigned clipped = 0;
};

struct Cut {
  bool alongX;
  int limit;
};

// The first limit that a point violates, in the order left, above, right, below.
Cut FirstCut(const ClipBox& box, unsigned code) {
  if (code & outcode::kLeft) return {true, box.left};
  if (code & outcode::kAbove) return {false, box.top};
  if (code & outcode::kRight) return {true, box.right};
  return {false, box.bottom};
}

// Moves the end onto the first limit that it violates.
void CutEnd(const ClipBox& box, ClipEnd& end, const ClipEnd& other, std::int64_t dx, std::int64_t dy, unsigned octants,
            bool atStart) {
  const bool yMajor = octants & octant::kYMajor;
  const auto [cutsX, limit] = FirstCut(box, end.outcode);

  // The direction across, from this end towards the other.
  int sign = (octants & (cutsX ? octant::kYDecreasing : octant::kXDecreasing)) ? -1 : 1;
  if (!atStart) sign = -sign;

  const auto alongOf = [&](Offset point) { return cutsX ? point.x : point.y; };
  const auto acrossOf = [&](Offset point) { return cutsX ? point.y : point.x; };
  std::int64_t steps = std::abs(limit - alongOf(end.original));
  Offset anchor = end.original;
  bool nearAnchor = true;
  if (steps > kMaxNearSteps) {
    steps = std::abs(limit - alongOf(other.original));
    anchor = other.original;
    nearAnchor = false;
    sign = -sign;
  }
  const std::int64_t across = cutsX ? StepsAcross(steps, dx, dy, !yMajor, atStart, nearAnchor)
                                    : StepsAcross(steps, dy, dx, yMajor, atStart, nearAnchor);
  const int moved = static_cast<int>(acrossOf(anchor) + sign * across);
  end.at = cutsX ? Offset{limit, moved} : Offset{moved, limit};
}

// Spans of one pixel's height; a pixel on the row of the last span joins it.
class ThinSpans {
 public:
  explicit ThinSpans(const ClipBox& box) {
    spans_.reserve(static_cast<std::size_t>(std::max(box.right - box.left, box.bottom - box.top)) + 1);
  }

  void Add(int x, int y) {
    if (!spans_.empty() && spans_.back().y == y) {
      Span& last = spans_.back();
      if (x < last.x) last.x = x;
      ++last.width;
      return;
    }
    spans_.push_back({x, y, 1});
  }

  void Flush(SpanPainter& painter) {
    if (!spans_.empty()) painter.PaintSpans(Ink::Foreground, spans_, SpanOrder::Any);
    spans_.clear();
  }

 private:
  std::vector<Span> spans_;
};

// Walks one segment, leaving its end pixel to the next segment unless the end was clipped. Returns where the walk
// ends, or nothing when no part of the segment is inside the box.
std::optional<Offset> WalkSegment(ThinSpans& spans, const ClipBox& box, Offset from, Offset to, unsigned fromOutcode,
                                  unsigned toOutcode, unsigned& endClipped) {
  const std::int64_t dx = std::abs(std::int64_t{to.x} - from.x);
  const std::int64_t dy = std::abs(std::int64_t{to.y} - from.y);
  const unsigned octants = Octant(from, to);
  const bool yMajor = octants & octant::kYMajor;
  const int signX = octants & octant::kXDecreasing ? -1 : 1;
  const int signY = octants & octant::kYDecreasing ? -1 : 1;

  // Along the major axis and across it.
  const std::int64_t major = yMajor ? dy : dx;
  const std::int64_t minor = yMajor ? dx : dy;
  const std::int64_t e1 = 2 * minor;
  const std::int64_t e2 = e1 - 2 * major;
  std::int64_t e = e1 - major;
  std::int64_t length = major;

  Offset start = from;
  Offset end = to;
  endClipped = 0;
  if (fromOutcode | toOutcode) {
    unsigned startClipped = 0;
    const ClipResult result =
        miClipThinLine(box, start, end, dx, dy, startClipped, endClipped, octants, fromOutcode, toOutcode);
    if (result == ClipResult::Rejected) return std::nullopt;
    length = yMajor ? std::abs(end.y - start.y) : std::abs(end.x - start.x);
    if (endClipped) ++length;
    if (startClipped) {
      const std::int64_t clipX = std::abs(start.x - from.x);
      const std::int64_t clipY = std::abs(start.y - from.y);
      const std::int64_t clipMajor = yMajor ? clipY : clipX;
      const std::int64_t clipMinor = yMajor ? clipX : clipY;
      e += clipMinor * e2 + (clipMajor - clipMinor) * e1;
    }
  }

  const std::int64_t e3 = e2 - e1;
  e -= e1;
  int x = start.x;
  int y = start.y;
  for (std::int64_t step = 0; step < length; ++step) {
    spans.Add(x, y);
    e += e1;
    if (yMajor) {
      if (e >= 0) {
        x += signX;
        e += e3;
      }
      y += signY;
    } else {
      if (e >= 0) {
        y += signY;
        e += e3;
      }
      x += signX;
    }
  }
  return Offset{x, y};
}

}  // namespace

unsigned Outcode(const ClipBox& box, Offset point) {
  unsigned code = 0;
  if (point.x < box.left) {
    code |= outcode::kLeft;
  } else if (point.x > box.right) {
    code |= outcode::kRight;
  }
  if (point.y < box.top) {
    code |= outcode::kAbove;
  } else if (point.y > box.bottom) {
    code |= outcode::kBelow;
  }
  return code;
}

unsigned Octant(Offset from, Offset to) {
  const std::int64_t dx = std::int64_t{to.x} - from.x;
  const std::int64_t dy = std::int64_t{to.y} - from.y;
  unsigned octants = 0;
  if (dx < 0) octants |= octant::kXDecreasing;
  if (dy < 0) octants |= octant::kYDecreasing;
  if (std::abs(dx) <= std::abs(dy)) octants |= octant::kYMajor;
  return octants;
}

ClipResult miClipThinLine(const ClipBox& box, Offset& start, Offset& end, std::int64_t dx, std::int64_t dy,
                          unsigned& startClipped, unsigned& endClipped, unsigned octants, unsigned startOutcode,
                          unsigned endOutcode) {
  ClipEnd ends[2] = {{start, start, startOutcode}, {end, end, endOutcode}};
  bool swapped = false;
  ClipResult result = ClipResult::Accepted;
  for (;;) {
    if (ends[0].outcode & ends[1].outcode) {
      for (ClipEnd& each : ends) each.clipped = each.outcode;
      result = ClipResult::Rejected;
      break;
    }
    if (!(ends[0].outcode | ends[1].outcode)) break;

    // The end with a nonzero outcode is cut first.
    if (ends[0].outcode == 0) {
      std::swap(ends[0], ends[1]);
      swapped = !swapped;
    }
    ends[0].clipped |= ends[0].outcode;
    CutEnd(box, ends[0], ends[1], dx, dy, octants, !swapped);
    ends[0].outcode = Outcode(box, ends[0].at);
  }

  if (swapped) std::swap(ends[0], ends[1]);
  startClipped = ends[0].clipped;
  endClipped = ends[1].clipped;
  if (result == ClipResult::Accepted) {
    start = ends[0].at;
    end = ends[1].at;
  }
  return result;
}

void ScanThinLine(SpanPainter& painter, std::span<const Offset> points, CapStyle cap, const ClipBox& box) {
  if (points.size() < 2 || box.right < box.left || box.bottom < box.top) return;

  ThinSpans spans{box};
  unsigned previousOutcode = Outcode(box, points[0]);
  unsigned endClipped = 0;
  std::optional<Offset> reached;
  for (std::size_t i = 1; i < points.size(); ++i) {
    spans.Flush(painter);
    const unsigned outcode = Outcode(box, points[i]);
    reached = WalkSegment(spans, box, points[i - 1], points[i], previousOutcode, outcode, endClipped);
    previousOutcode = outcode;
  }

  const bool closed = points.back() == points.front() && points.size() > 2;
  if (!endClipped && reached && cap != CapStyle::NotLast && !closed) spans.Add(reached->x, reached->y);
  spans.Flush(painter);
}

}  // namespace xserver
