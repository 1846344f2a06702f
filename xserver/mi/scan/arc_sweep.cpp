/*
 * Turns one sweep, a range of angles in the first quadrant, into spans in the quadrants it stands
 * for. The scanner goes over the rows from the outermost inwards, and past the horizontal axis if
 * the sweep reaches there. Rows down to the axis start from the span table; ends that do not lie
 * on the inner or outer curve within the sweep are replaced by where the row meets a face or the
 * envelope between the faces. The quadrant bits then decide into which halves the row is mirrored.
 */
#include "xserver/mi/scan/arc_sweep.h"

#include <limits>

namespace xserver {
namespace {

// The bits follow the quadrants counter-clockwise, as QuadrantBands sets them.
constexpr unsigned kUpperRight = 1;
constexpr unsigned kUpperLeft = 2;
constexpr unsigned kLowerLeft = 4;
constexpr unsigned kLowerRight = 8;
constexpr unsigned kLowerHalf = kLowerLeft | kLowerRight;

template <typename T>
struct Interval {
  T low{};
  T high{};

  bool Holds(T value) const { return low <= value && value <= high; }
};

// The straight end of a sweep, from the inner curve to the outer one.
class FaceLine {
 public:
  explicit FaceLine(const EllipseOffset::Normal& normal)
      : rows_{normal.inner.y, normal.outer.y}, valid_(normal.inner.y != normal.outer.y) {
    if (!valid_) return;
    // Inner (3, 4) and outer (6, 8) give slope 0.75 and intercept 0, so the face is at x 4.5 in
    // row 6.
    slope_ = (normal.inner.x - normal.outer.x) / (normal.inner.y - normal.outer.y);
    intercept_ = normal.inner.x - normal.inner.y * slope_;
  }

  // A horizontal face bounds no row from the side.
  bool Valid() const { return valid_; }
  // XAt also extends the line past the face, so this is asked first where only the face itself
  // counts.
  bool Crosses(double y) const { return valid_ && rows_.Holds(y); }
  double XAt(double y) const { return slope_ * y + intercept_; }

 private:
  Interval<double> rows_;
  bool valid_;
  double slope_ = 0;
  double intercept_ = 0;
};

// Rows are counted from the middle of the ellipse outwards. Where a row ends on the inner or the outer curve it takes
// that end from the table; elsewhere it ends on a face, or on the envelope of the faces in between.
class SweepScanner {
 public:
  SweepScanner(SpanList& spans, const ArcShape& arc, int lineWidth, const ArcSpanTable& table, const Sweep& sweep)
      : spans_(spans),
        sweep_(sweep),
        table_(table),
        ellipse_(arc.width, arc.height, lineWidth),
        first_(ellipse_.NormalAt(sweep.from)),
        last_(ellipse_.NormalAt(sweep.to)),
        right_(first_),
        left_(last_),
        fraction_{(arc.width & 1) * 0.5, (arc.height & 1) * 0.5},
        centerColumn_(arc.x + arc.width / 2),
        upperMiddle_(arc.y + arc.height / 2),
        lowerMiddle_(upperMiddle_ + (arc.height & 1)),
        outer_{first_.outer.y, last_.outer.y} {
    // The inner curve may turn between the faces, so its extreme within the sweep can widen the
    // rows beyond those of the two ends.
    const double tail = ellipse_.InnerYFromY(std::max(std::min(ellipse_.TailY(), last_.center.y), first_.center.y));
    inner_ = {std::min({first_.inner.y, last_.inner.y, tail}), std::max({first_.inner.y, last_.inner.y, tail})};
    innerRows_ = RowsOf(inner_);
    outerRows_ = RowsOf(outer_);
  }

  void Scan() {
    // Drawn by the upper right quadrant alone, so that it appears once.
    if (table_.top && sweep_.to == kQuarterCircle) AddRight(table_.k + 1, 0, 1, sweep_.quadrants & kUpperRight);

    const int lowest = std::min(innerRows_.low, outerRows_.low);
    // Rows above k have no entry in the table.
    const int highest = std::min(std::max(innerRows_.high, outerRows_.high), table_.k);
    for (int y = highest; y >= lowest; --y) {
      if (!Visible(y)) {
        // The loop's own step then lands on the visible row.
        y = VisibleBelow(y) + 1;
        continue;
      }
      if (y >= 0) {
        TableRow(y, y == lowest);
      } else {
        RowBeyondAxis(y);
      }
    }
  }

 private:
  Interval<int> RowsOf(Interval<double> range) const {
    // An odd height puts rows at half distances: 0.5 to 6.5 covers rows 0 to 6.
    return {Ceiling(range.low - fraction_.y), Floor(range.high - fraction_.y)};
  }

  bool Visible(int y) const {
    const Interval<int> rows{spans_.Bounds().y1, spans_.Bounds().y2 - 1};
    return rows.Holds(upperMiddle_ - y) || rows.Holds(lowerMiddle_ + y);
  }

  // The nearest row below y that is visible in either half, or a row below every other.
  int VisibleBelow(int y) const {
    const BoxRec& bounds = spans_.Bounds();
    const Interval<int> upper{upperMiddle_ - (bounds.y2 - 1), upperMiddle_ - bounds.y1};
    const Interval<int> lower{bounds.y1 - lowerMiddle_, bounds.y2 - 1 - lowerMiddle_};
    // Halved to leave room for the steps around it without overflow.
    int below = std::numeric_limits<int>::min() / 2;
    for (const Interval<int>& rows : {upper, lower}) {
      // With both middles at 50 and rows 0 to 39 visible, y = 60 goes to 50 and y = 11 to -11.
      if (rows.low < y) below = std::max(below, std::min(rows.high, y - 1));
    }
    return below;
  }

  int LeftColumn(double x) const { return Ceiling(fraction_.x - x); }
  int RightColumn(double x) const { return Ceiling(fraction_.x + x); }
  double InnerRadius() const { return ellipse_.HalfWidth() - ellipse_.HalfLineWidth(); }

  void TableRow(int y, bool lowest) {
    const int index = table_.k - y;
    const ArcRow& row = table_.rows[static_cast<std::size_t>(index)];
    const unsigned quadrants = sweep_.quadrants;
    if (table_.hole && index == table_.solidRows) RowSpan(y, {0, 0, 0, 1}, quadrants & kLowerHalf);

    if (y == 0 && table_.bot) {
      // The axis row belongs to the lower half, unless the sweep reaches across it.
      const unsigned owners = lowest ? quadrants & kLowerHalf : quadrants;
      // In the table, an axis row without a hole has a right run that is not positive.
      const bool solid = row.rightWidth <= 0;
      RowSpan(0, NarrowedAtAxis(solid ? SplitAtCenter(row) : row), owners);
      if (solid) TailSpan(y, row, owners);
    } else if (index < table_.solidRows) {
      RowSpan(y, SplitAtCenter(row), quadrants);
      TailSpan(y, row, quadrants);
    } else {
      RowSpan(y, row, quadrants);
    }
  }

  static ArcRow SplitAtCenter(const ArcRow& solid) {
    // Left and right quadrants are drawn apart: a row from -5 to 5 becomes -5 to 0 and 0 to 5.
    return {solid.leftX, -solid.leftX, 0, solid.leftX + solid.leftWidth};
  }

  ArcRow NarrowedAtAxis(const ArcRow& row) const {
    if (!innerRows_.Holds(0) || !left_.Crosses(0) || left_.XAt(0) <= 0) return row;
    // Where the left face meets the axis nearer to the centre than the inner curve does, the runs
    // grow inwards to it.
    const double x = std::min(InnerRadius(), left_.XAt(0));
    return {row.leftX, LeftColumn(x) - row.leftX, RightColumn(x), row.rightX + row.rightWidth - RightColumn(x)};
  }

  // A line wider than the ellipse reaches into the opposite half.
  void RowBeyondAxis(int y) {
    const double exactY = y + fraction_.y;
    double x = -SafeSqrt(InnerRadius() * InnerRadius() - exactY * exactY);
    if (!ellipse_.IsCircle()) {
      x = TailX(exactY);
      if (left_.Crosses(exactY)) x = std::min(x, left_.XAt(exactY));
      if (right_.Crosses(exactY)) x = std::min(x, right_.XAt(exactY));
    }
    // The runs are empty at first; RowSpan moves the ends that the curves do not supply.
    RowSpan(y, {LeftColumn(x), 0, RightColumn(x), 0}, sweep_.quadrants);
  }

  // The part of a solid row that the inner curve's loop carries across the vertical axis.
  void TailSpan(int y, const ArcRow& row, unsigned quadrants) {
    // The two cancel out where the inner curve has no loop; with -2 for both, the loop reaches
    // from -2 to 2.
    if (row.rightX + row.rightWidth == 0) return;
    const int leftEnd = -row.rightWidth;
    const int rightStart = row.rightX;
    if (outerRows_.Holds(y)) return RowSpan(y, {0, leftEnd, rightStart, -rightStart}, quadrants);
    if (ellipse_.IsCircle()) return;

    const double exactY = y + fraction_.y;
    const double x = TailX(exactY);
    const double loopX = rightStart - fraction_.x;
    if (exactY == 0 && x == loopX) return;
    if (right_.Crosses(exactY)) {
      const double faceX = right_.XAt(exactY);
      AddLeft(y, LeftColumn(x), leftEnd, quadrants);
      AddRight(y, rightStart, RightColumn(faceX > loopX && faceX < x ? faceX : x), quadrants);
    }
    RowSpan(y, {LeftColumn(x), 0, RightColumn(x), 0}, quadrants);
  }

  void RowSpan(int y, const ArcRow& row, unsigned quadrants) {
    const double exactY = y + fraction_.y;
    Interval<int> left{row.leftX, row.leftX + row.leftWidth};
    Interval<int> right{row.rightX, row.rightX + row.rightWidth};
    // The inner curve does not supply this row, so the inner ends come from the envelope or the
    // right face, whichever has the smaller x.
    if (!innerRows_.Holds(y)) {
      double x = HookX(exactY, true);
      if (right_.Crosses(exactY)) x = std::min(x, right_.XAt(exactY));
      left.high = LeftColumn(x);
      right.low = RightColumn(x);
    }
    // Likewise for the outer ends, with the larger x of the envelope and the left face.
    if (!outerRows_.Holds(y)) {
      double x = HookX(exactY, false);
      if (left_.Crosses(exactY)) x = std::max(x, left_.XAt(exactY));
      left.low = LeftColumn(x);
      right.high = RightColumn(x);
    }
    AddLeft(y, left.low, left.high, quadrants);
    AddRight(y, right.low, right.high, quadrants);
  }

  double HookX(double y, bool leftSide) const {
    if (const auto hook = ellipse_.HookX(y, first_.center.y, last_.center.y, leftSide)) return *hook;
    const FaceLine& own = leftSide ? left_ : right_;
    const FaceLine& other = leftSide ? right_ : left_;
    if (own.Crosses(y)) return own.XAt(y);
    return other.Valid() ? other.XAt(y) : InnerRadius();
  }

  // Where a row crosses the inner curve; of two crossings, the one that lies within the sweep.
  double TailX(double y) const {
    std::optional<double> first = ellipse_.AxisLoopX();
    std::optional<double> second = InnerRadius();
    if (y != 0) {
      const auto crossings = ellipse_.CrossRow(y);
      first = crossings.firstInner.value_or(0);
      second = crossings.secondInner;
    }
    // One of the two is always set: second on the axis row, first elsewhere.
    if (!first || !second) return first ? *first : *second;

    const bool pastLeftFace = left_.Crosses(y) && !outer_.Holds(y) && *first >= 0 && *second >= 0;
    const bool pastRightFace = right_.Crosses(y) && !inner_.Holds(y) && *first <= 0 && *second <= 0;
    return pastLeftFace || pastRightFace ? *second : *first;
  }

  void AddLeft(int y, int from, int to, unsigned quadrants) {
    // A negative y moves an upper row below the middle, and a lower row above it.
    if (quadrants & kUpperLeft) spans_.Add(upperMiddle_ - y, centerColumn_ + from, centerColumn_ + to);
    if (quadrants & kLowerLeft) spans_.Add(lowerMiddle_ + y, centerColumn_ + from, centerColumn_ + to);
  }

  void AddRight(int y, int from, int to, unsigned quadrants) {
    if (quadrants & kUpperRight) spans_.Add(upperMiddle_ - y, centerColumn_ + from, centerColumn_ + to);
    if (quadrants & kLowerRight) spans_.Add(lowerMiddle_ + y, centerColumn_ + from, centerColumn_ + to);
  }

  SpanList& spans_;
  const Sweep& sweep_;
  const ArcSpanTable& table_;
  // The initialisers of members below read this one and one another, so the order of declaration
  // must stay.
  EllipseOffset ellipse_;
  EllipseOffset::Normal first_;
  EllipseOffset::Normal last_;
  FaceLine right_;
  FaceLine left_;
  Vector fraction_;  // the centre's distance from the centre pixel
  int centerColumn_;
  int upperMiddle_;
  int lowerMiddle_;
  Interval<double> outer_;
  Interval<double> inner_;
  Interval<int> outerRows_;
  Interval<int> innerRows_;
};

}  // namespace

// The scanner refers to the table and the sweep instead of copying them, so it must not outlive
// this call.
void AddSweep(SpanList& spans, const ArcShape& arc, int lineWidth, const ArcSpanTable& table, const Sweep& sweep) {
  SweepScanner{spans, arc, lineWidth, table, sweep}.Scan();
}

}  // namespace xserver
