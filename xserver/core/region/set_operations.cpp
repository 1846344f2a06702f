// Union, intersection and difference by one walk over the bands of two regions, and regions from unordered boxes.
#include <algorithm>
#include <tuple>

#include "xserver/core/region/band_writer.h"
#include "xserver/core/region/region.h"

namespace xserver {
namespace {

using Band = std::span<const BoxRec>;

// Each operation says which operand's rows survive where the other has none, and how two bands of the same rows
// combine.
struct Intersection {
  static constexpr bool kKeepFirst = false;
  static constexpr bool kKeepSecond = false;

  static void Combine(BandWriter& out, Band first, Band second) {
    auto a = first.begin();
    auto b = second.begin();
    while (a != first.end() && b != second.end()) {
      const std::int16_t right = std::min(a->x2, b->x2);
      out.Add(std::max(a->x1, b->x1), right);
      if (a->x2 == right) ++a;
      if (b->x2 == right) ++b;
    }
  }
};

struct Union {
  static constexpr bool kKeepFirst = true;
  static constexpr bool kKeepSecond = true;

  static void Combine(BandWriter& out, Band first, Band second) {
    auto a = first.begin();
    auto b = second.begin();
    while (a != first.end() || b != second.end()) {
      const bool takeFirst = b == second.end() || (a != first.end() && a->x1 < b->x1);
      const BoxRec& box = takeFirst ? *a++ : *b++;
      out.Add(box.x1, box.x2);
    }
  }
};

struct Difference {
  static constexpr bool kKeepFirst = true;
  static constexpr bool kKeepSecond = false;

  static void Combine(BandWriter& out, Band minuend, Band subtrahend) {
    auto hole = subtrahend.begin();
    for (const BoxRec& box : minuend) {
      std::int16_t fence = box.x1;
      for (; hole != subtrahend.end() && hole->x1 < box.x2; ++hole) {
        out.Add(fence, hole->x1);
        fence = std::max(fence, hole->x2);
        if (hole->x2 > box.x2) break;  // it reaches into the next box too
      }
      out.Add(fence, box.x2);
    }
  }
};

// The bands of one operand that the walk has not finished with.
class BandCursor {
 public:
  explicit BandCursor(const RegionRec& region) : rest_(region.Boxes()), band_(FirstBand(rest_)) {}

  bool Done() const { return rest_.empty(); }
  Band Current() const { return band_; }
  std::int16_t Top() const { return std::max(band_.front().y1, doneTo_); }
  std::int16_t Bottom() const { return band_.front().y2; }

  // Finishes with all rows above y; `out`, when given, receives them.
  void AdvanceTo(int y, BandWriter* out) {
    if (!Done() && band_.front().y1 < doneTo_ && Bottom() <= y) FinishRows(Bottom(), out);

    const auto whole = std::ranges::partition_point(rest_, [y](const BoxRec& box) { return box.y2 <= y; });
    if (out) out->AddBands({rest_.begin(), whole});
    Drop(static_cast<std::size_t>(whole - rest_.begin()));

    if (!Done() && Top() < y) FinishRows(static_cast<std::int16_t>(y), out);
  }

  // Finishes with the rows of the current band above y.
  void FinishRows(std::int16_t y, BandWriter* out = nullptr) {
    if (out) {
      out->BeginBand(Top(), y);
      for (const BoxRec& box : band_) out->Add(box.x1, box.x2);
    }
    doneTo_ = y;
    if (y == Bottom()) Drop(band_.size());
  }

 private:
  void Drop(std::size_t count) {
    if (count == 0) return;
    rest_ = rest_.subspan(count);
    band_ = FirstBand(rest_);
  }

  Band rest_;
  Band band_;
  std::int16_t doneTo_ = INT16_MIN;
};

RegionRec OneBox(const BoxRec& box) {
  RegionRec region;
  region.Reset(box);
  return region;
}

// An operation that empties a region keeps its first operand's corner, as Clear does.
RegionRec EmptyAt(const BoxRec& from) { return OneBox({from.x1, from.y1, from.x1, from.y1}); }

// Both regions must have area.
template <typename Operation>
RegionRec miRegionOp(const RegionRec& first, const RegionRec& second, bool* overlapped = nullptr) {
  constexpr std::size_t kRoomForSplits = 8;
  BandWriter out{Operation::kKeepFirst ? first.BoxCount() + second.BoxCount() + kRoomForSplits : kRoomForSplits};
  BandWriter* const keepFirst = Operation::kKeepFirst ? &out : nullptr;
  BandWriter* const keepSecond = Operation::kKeepSecond ? &out : nullptr;

  BandCursor a{first};
  BandCursor b{second};
  while (!a.Done() && !b.Done()) {
    if (a.Top() < b.Top()) {
      a.AdvanceTo(b.Top(), keepFirst);
    } else if (b.Top() < a.Top()) {
      b.AdvanceTo(a.Top(), keepSecond);
    } else {
      const std::int16_t bottom = std::min(a.Bottom(), b.Bottom());
      out.BeginBand(a.Top(), bottom);
      Operation::Combine(out, a.Current(), b.Current());
      a.FinishRows(bottom);
      b.FinishRows(bottom);
    }
  }
  if (keepFirst) a.AdvanceTo(kMaxCoordinate, keepFirst);
  if (keepSecond) b.AdvanceTo(kMaxCoordinate, keepSecond);

  if (overlapped) *overlapped |= out.Overlapped();
  RegionRec result = out.Finish();
  if (result.Empty()) return EmptyAt(first.Extents());
  return result;
}

// A box without width or without height is not empty, and takes part as it stands.
bool Disjoint(const RegionRec& a, const RegionRec& b) {
  return a.Empty() || b.Empty() || !a.Extents().Overlaps(b.Extents());
}

// Whether `outer` is a single box around all of `inner`.
bool Encloses(const RegionRec& outer, const RegionRec& inner) {
  return outer.BoxCount() == 1 && outer.Extents().Contains(inner.Extents());
}

// Takes boxes from the front of a sorted list for as long as they form bands.
RegionRec TakeBandedRun(std::span<const BoxRec>& sorted, bool& overlapped) {
  BandWriter out;
  const BoxRec* band = nullptr;
  for (; !sorted.empty(); sorted = sorted.subspan(1)) {
    const BoxRec& box = sorted.front();
    if (!band || box.y1 >= band->y2) {
      band = &box;
      out.BeginBand(box.y1, box.y2);
    } else if (box.y1 != band->y1 || box.y2 != band->y2) {
      break;
    }
    out.Add(box.x1, box.x2);
  }
  overlapped |= out.Overlapped();
  return out.Finish();
}

}  // namespace

RegionRec miIntersect(const RegionRec& a, const RegionRec& b) {
  if (Disjoint(a, b)) return EmptyAt(a.Extents());
  if (a.BoxCount() == 1 && b.BoxCount() == 1) return OneBox(IntersectBoxes(a.Extents(), b.Extents()));
  if (&a == &b || Encloses(b, a)) return a;
  if (Encloses(a, b)) return b;
  return miRegionOp<Intersection>(a, b);
}

RegionRec miUnion(const RegionRec& a, const RegionRec& b) {
  if (a.Empty()) return b;
  if (&a == &b || b.Empty() || Encloses(a, b)) return a;
  if (Encloses(b, a)) return b;
  return miRegionOp<Union>(a, b);
}

RegionRec miSubtract(const RegionRec& minuend, const RegionRec& subtrahend) {
  if (Disjoint(minuend, subtrahend)) return minuend;
  if (&minuend == &subtrahend || Encloses(subtrahend, minuend)) return EmptyAt(minuend.Extents());
  return miRegionOp<Difference>(minuend, subtrahend);
}

RegionRec miInverse(const RegionRec& region, const BoxRec& box) { return miSubtract(RegionRec{box}, region); }

RegionRec& RegionRec::operator&=(const RegionRec& other) {
  if (!extents_.HasArea() || !Encloses(other, *this)) *this = miIntersect(*this, other);
  return *this;
}

RegionRec& RegionRec::operator|=(const RegionRec& other) {
  if (!other.Empty()) *this = miUnion(*this, other);
  return *this;
}

RegionRec& RegionRec::operator-=(const RegionRec& other) {
  if (!Disjoint(*this, other)) *this = miSubtract(*this, other);
  return *this;
}

RegionRec RegionRec::FromBoxes(std::vector<BoxRec> boxes, bool* overlapped) {
  std::erase_if(boxes, [](const BoxRec& box) { return !box.HasArea(); });
  const auto position = [](const BoxRec& box) { return std::tuple{box.y1, box.x1}; };
  if (!std::ranges::is_sorted(boxes, {}, position)) std::ranges::sort(boxes, {}, position);

  bool anyOverlap = false;
  std::vector<RegionRec> runs;
  for (std::span<const BoxRec> rest{boxes}; !rest.empty();) runs.push_back(TakeBandedRun(rest, anyOverlap));

  // Uniting neighbours in rounds keeps the operands of similar size.
  for (std::size_t stride = 1; stride < runs.size(); stride *= 2) {
    for (std::size_t i = 0; i + stride < runs.size(); i += 2 * stride) {
      runs[i] = miRegionOp<Union>(runs[i], runs[i + stride], &anyOverlap);
      runs[i + stride].Clear();
    }
  }
  if (overlapped) *overlapped = anyOverlap;
  return runs.empty() ? RegionRec{} : std::move(runs.front());
}

RegionRec miRectsToRegion(std::span<const Rect> rects) {
  std::vector<BoxRec> boxes;
  boxes.reserve(rects.size());
  for (const Rect& rect : rects) {
    boxes.push_back({rect.x, rect.y, ClampCoordinate(rect.x + rect.width), ClampCoordinate(rect.y + rect.height)});
  }
  return RegionRec::FromBoxes(std::move(boxes));
}

}  // namespace xserver
