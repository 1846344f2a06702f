/*
 * Walks a polyline pixel by pixel and notes the walk's state wherever a segment starts or a dash
 * ends. One DashPosition lasts for the whole call, so the pattern runs on across joints, while the
 * error term starts afresh with each segment. A closing record with the last point is added after
 * the walk.
 */
#include "xserver/mi/scan/thin_dashes.h"

#include <cstdlib>

namespace xserver {
namespace {

// The list grows by this many records at a time.
constexpr std::size_t kRecordGrowth = 16;

class DashPosition {
 public:
  DashPosition(std::span<const std::uint8_t> dashes, int offset) : dashes_(dashes), remaining_(Length()) {
    // Each pass takes off at least one pixel, because Length is never below 1, so the loop ends
    // even for an empty list or zero dashes.
    for (; offset >= remaining_; Next()) offset -= remaining_;
    remaining_ -= offset;
  }

  std::uint32_t Parity() const { return parity_; }
  void FlipParity() { parity_ = ~parity_; }
  // Uses up one pixel; true when that ended the dash.
  bool Step() {
    if (--remaining_ > 0) return false;
    Next();
    return true;
  }

 private:
  int Length() const { return dashes_.empty() ? 1 : std::max<int>(dashes_[index_], 1); }
  void Next() {
    if (++index_ >= dashes_.size()) index_ = 0;
    remaining_ = Length();
    // The parity turns at each dash, not with the index, so a list of odd length swaps on and off
    // on every pass.
    FlipParity();
  }

  // Length reads the list and the index while remaining_ is being initialised, so both must be
  // declared before it.
  std::span<const std::uint8_t> dashes_;
  std::size_t index_ = 0;
  int remaining_;
  std::uint32_t parity_ = DashSegment::kEven;
};

void Add(std::vector<DashSegment>& records, const DashSegment& record) {
  if (records.size() == records.capacity()) records.reserve(records.size() + kRecordGrowth);
  records.push_back(record);
}

}  // namespace

std::vector<DashSegment> miDashPolyline(std::span<const Offset> points, std::span<const std::uint8_t> dashes,
                                        int dashOffset) {
  std::vector<DashSegment> records;
  DashPosition dash{dashes, dashOffset};
  bool lastDashEndedAtEnd = false;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Offset from = points[i - 1];
    const Offset to = points[i];
    if (from == to) continue;
    const bool lastSegment = i + 1 == points.size();

    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    // A diagonal counts as y-major, since the comparison is strict.
    const bool xMajor = std::abs(dx) > std::abs(dy);
    const int major = xMajor ? std::abs(dx) : std::abs(dy);
    const int minor = xMajor ? std::abs(dy) : std::abs(dx);
    const int e1 = 2 * minor;
    const int e2 = e1 - 2 * major;
    int e = e1 - major;
    Offset at = from;
    const auto record = [&](bool newLine) {
      Add(records,
          {static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y), e1, e2, e, dash.Parity(), newLine});
    };

    record(true);
    lastDashEndedAtEnd = false;
    for (int step = 1; step <= major; ++step) {
      // The dash is stepped before the point moves, so a record made below pairs the new point
      // with the parity of the dash that starts there.
      const bool dashEnded = dash.Step();
      // On a tie the minor step is taken only when x increases.
      const bool minorStep = !((dx > 0 && e < 0) || (dx <= 0 && e <= 0));
      (xMajor ? at.x : at.y) += (xMajor ? dx : dy) < 0 ? -1 : 1;
      if (minorStep) {
        (xMajor ? at.y : at.x) += (xMajor ? dy : dx) < 0 ? -1 : 1;
        e += e2;
      } else {
        e += e1;
      }
      if (!dashEnded) continue;
      // A dash that ends at a joint gets no record here, as the next segment's first record covers
      // it.
      if (step < major || lastSegment) record(false);
      lastDashEndedAtEnd = step == major && lastSegment;
    }
  }

  // The last point closes the last dash; a dash that would start there has no pixels.
  if (lastDashEndedAtEnd) {
    // Its record is dropped and the parity turned back to that of the dash that was really drawn.
    records.pop_back();
    dash.FlipParity();
  }
  const Offset last = points.empty() ? Offset{} : points.back();
  // This is added even without points, so the result is never empty and its size less one is a
  // valid count.
  Add(records, {static_cast<std::int16_t>(last.x), static_cast<std::int16_t>(last.y), 0, 0, 0, dash.Parity(), false});
  return records;
}

}  // namespace xserver
