/*
 * Cuts a request's arcs into drawable pieces and records where caps and joins go. The splitter
 * starts after a break between arcs and goes round all of them once: each arc is added, cut into
 * dashes by the ruler if the stroke is dashed, and then linked to its successor by a join or by
 * caps. The dash position and the last piece carry over from step to step, so the order of these
 * calls matters.
 */
#include "xserver/mi/scan/arc_pieces.h"

#include "xserver/mi/scan/arc_length.h"

namespace xserver {
namespace {

constexpr std::size_t kMaxPieces = 1 << 21;

Vector PointOnArc(const ArcRec& arc, int angle) {
  const double degrees = 1.0 * angle / kAngleUnitsPerDegree;
  return {arc.x + arc.width / 2.0 * (1 + DegCos(degrees)), arc.y + arc.height / 2.0 * (1 - DegSin(degrees))};
}

bool EndsMeet(const ArcRec& arc, const ArcRec& next) {
  const Vector gap = PointOnArc(arc, arc.angle1 + arc.Extent()) - PointOnArc(next, next.angle1);
  // The points come from sines and cosines, so they are compared with a tolerance.
  return std::abs(gap.x) <= kEpsilon && std::abs(gap.y) <= kEpsilon;
}

// Measures an arc off in dashes: a straight one in pixels, any other along its ellipse.
class DashRuler {
 public:
  // Straight means one run over the whole line, left to right from 180 degrees or top to bottom
  // from 90. Any other flat arc is measured by angle like a curved one.
  explicit DashRuler(const ArcShape& arc)
      : arc_(arc),
        horizontal_(arc.height == 0 && arc.angle % kFullCircle == kHalfCircle && arc.extent == kHalfCircle),
        vertical_(arc.width == 0 && arc.angle % kFullCircle == kQuarterCircle && arc.extent == kHalfCircle) {
    if (horizontal_ || vertical_) {
      end_ = horizontal_ ? arc.width : arc.height;
      return;
    }
    // A clockwise arc is measured in the mirror, so that the position always grows.
    map_.emplace(arc.width, arc.height);
    // With angle 90 and extent -60 degrees the position runs from 270 to 330; Take mirrors it back
    // to 90 and 30.
    position_ = Mirrored(Modulo(arc.angle, kFullCircle));
    end_ = position_ + std::abs(arc.extent);
  }

  bool Done() const { return position_ == end_; }

  // The next stretch of at most `length` pixels; its own length is taken off `length`.
  ArcShape Take(int& length) {
    const int from = position_;
    if (!map_) {
      const int taken = std::min(length, end_ - from);
      position_ += taken;
      length -= taken;
      if (horizontal_) return {arc_.x + from, arc_.y, taken, 0, kHalfCircle, kHalfCircle};
      return {arc_.x, arc_.y + from, 0, taken, kQuarterCircle, kHalfCircle};
    }

    // At least one angle unit is taken, or a dash shorter than that would never get on.
    position_ = std::max(ArcDashEnd(length), from + 1);
    const int extent = Mirrored(position_) - Mirrored(from);
    return {arc_.x, arc_.y, arc_.width, arc_.height, Modulo(Mirrored(from), kFullCircle), extent};
  }

 private:
  int Mirrored(int angle) const { return arc_.extent < 0 ? kFullCircle - angle : angle; }

  int ArcDashEnd(int& length) const {
    const double travelled = map_->AngleToArcLength(position_);
    const int reached = map_->ArcLengthToAngle(travelled + length);
    if (reached <= end_) {
      length = 0;
      return reached;
    }
    // The rest of the dash can go on into the next arc: of 10 pixels with 6.7 left here, 4 remain.
    length -= static_cast<int>(map_->AngleToArcLength(end_) - travelled);
    return end_;
  }

  ArcShape arc_;
  bool horizontal_;
  bool vertical_;
  std::optional<ArcLengthMap> map_;
  int position_ = 0;
  int end_ = 0;
};

class ArcSplitter {
 public:
  ArcSplitter(std::span<const ArcRec> arcs, const Stroke& stroke)
      : arcs_(arcs), stroke_(stroke), firstDash_(stroke), dash_(firstDash_) {}

  std::optional<ArcPieces> Split() {
    const std::size_t start = BeginChain();
    std::size_t index = start;
    do {
      const std::size_t next = (index + 1) % arcs_.size();
      AddArc(arcs_[index]);
      Link(index != next && Joins(arcs_[index], arcs_[next]), next == start);
      if (lists_.foreground.pieces.size() > kMaxPieces) return std::nullopt;
      index = next;
    } while (index != start);

    for (ArcPieceList* list : {&lists_.foreground, &lists_.background}) {
      if (list->pieces.empty()) continue;
      // Its counts are brought up to date, as caps and joins may have been added after the piece
      // itself.
      ArcPiece& last = list->pieces.back();
      last = {last.arc, true, list->caps.size(), list->joins.size(), last.selfJoin};
    }
    return std::move(lists_);
  }

 private:
  static bool Joins(const ArcRec& arc, const ArcRec& next) {
    return !arc.IsWhole() && !next.IsWhole() && EndsMeet(arc, next);
  }

  Ink CurrentInk() const { return dash_.On() ? Ink::Foreground : Ink::Background; }
  bool Drawn(Ink ink) const { return ink == Ink::Foreground || stroke_.DoubleDashed(); }

  // Finds the arc after the last break between arcs, and caps it. A closed chain starts at the first arc.
  std::size_t BeginChain() {
    // Searches backwards: if of three arcs only 0 and 1 do not meet, the chain starts at 1. A
    // single arc counts as a break.
    for (std::size_t index = arcs_.size(); index-- > 0;) {
      const std::size_t next = (index + 1) % arcs_.size();
      if (!arcs_[index].IsWhole() && index != next && EndsMeet(arcs_[index], arcs_[next])) continue;
      AddCap({CurrentInk(), 0}, ArcEnd::Start);
      return next;
    }
    return 0;
  }

  void AddCap(PieceRef at, ArcEnd end) {
    if (Drawn(at.ink)) lists_[at.ink].caps.push_back({at.piece, end});
  }

  void AddPiece(Ink ink, const ArcShape& arc, bool selfJoin) {
    ArcPieceList& list = lists_[ink];
    // Kept as an index, because the vector may move its pieces as it grows.
    lastPiece_ = {ink, list.pieces.size()};
    list.pieces.push_back({arc, false, list.caps.size(), list.joins.size(), selfJoin});
  }

  void AddArc(const ArcRec& arc) {
    const ArcShape shape = ArcShape::From(arc);
    lastPiece_.reset();
    if (stroke_.Dashed()) {
      if (DashRuler ruler{shape}; !ruler.Done()) return AddDashes(ruler, arc.IsWhole());
    }
    endInk_ = Drawn(CurrentInk()) ? CurrentInk() : Ink::Foreground;
    AddPiece(endInk_, shape, arc.IsWhole());
  }

  void AddDashes(DashRuler& ruler, bool whole) {
    for (bool first = true; !ruler.Done(); first = false) {
      int remaining = dash_.Remaining();
      const ArcShape dash = ruler.Take(remaining);
      // Read before the cursor is changed, since it belongs to the dash just taken.
      endInk_ = CurrentInk();
      dash_.SetRemaining(remaining);
      if (!Drawn(endInk_)) continue;

      // The outer ends of the arc are left to BeginChain and Link. Double dashes abut and get no
      // caps between them.
      if (!stroke_.DoubleDashed()) {
        const PieceRef piece{endInk_, lists_[endInk_].pieces.size()};
        if (!first) AddCap(piece, ArcEnd::Start);
        if (!ruler.Done()) AddCap(piece, ArcEnd::Finish);
      }
      AddPiece(endInk_, dash, whole && ruler.Done());
    }
  }

  // Joins the arc just added to its successor, or caps both.
  void Link(bool joined, bool wrapsAround) {
    // A new chain starts its dashes afresh.
    if (wrapsAround || !joined) dash_ = firstDash_;
    // Comes after the reset above, so that the ink is that of the dash with which the next arc
    // starts. Except at the wrap, the index is that of a piece still to be added.
    const PieceRef next{CurrentInk(), wrapsAround ? 0 : lists_[CurrentInk()].pieces.size()};
    ArcPiece* const last = lastPiece_ ? &lists_[lastPiece_->ink].pieces[lastPiece_->piece] : nullptr;
    if (last) last->render = !joined;

    const bool endDrawn = last && Drawn(endInk_);
    if (joined && endDrawn && Drawn(next.ink)) {
      // A join on the boundary between two dashes is drawn in the foreground.
      lists_[next.ink == endInk_ ? endInk_ : Ink::Foreground].joins.push_back({*lastPiece_, next});
      last->joinCount = lists_[endInk_].joins.size();
      return;
    }
    if (endDrawn && !last->selfJoin) {
      AddCap(*lastPiece_, ArcEnd::Finish);
      last->capCount = lists_[endInk_].caps.size();
    }
    // BeginChain has already capped the start of an open chain; a closed one that could not be
    // joined here gets its cap now.
    if (!wrapsAround || (joined && stroke_.Dashed())) AddCap(next, ArcEnd::Start);
  }

  std::span<const ArcRec> arcs_;
  const Stroke& stroke_;
  const DashCursor firstDash_;
  DashCursor dash_;
  ArcPieces lists_;
  Ink endInk_ = Ink::Foreground;       // of the dash in which the last arc ended
  std::optional<PieceRef> lastPiece_;  // of the last arc
};

}  // namespace

std::optional<ArcPieces> miSplitArcs(std::span<const ArcRec> arcs, const Stroke& stroke) {
  if (arcs.empty()) return ArcPieces{};
  return ArcSplitter{arcs, stroke}.Split();
}

}  // namespace xserver
