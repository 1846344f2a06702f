#include "xserver/core/region/band_writer.h"

#include <algorithm>

namespace xserver {
namespace {

// A store above this size is given back when less than half of it is used.
constexpr std::size_t kShrinkThreshold = 50;

}  // namespace

void BandWriter::BeginBand(std::int16_t top, std::int16_t bottom) {
  CoalesceBand();
  top_ = top;
  bottom_ = bottom;
}

void BandWriter::AddBands(std::span<const BoxRec> bands) {
  if (bands.empty()) return;

  // Only the first band can continue what is there; the others already differ from their neighbours.
  const auto first = FirstBand(bands);
  BeginBand(first.front().y1, first.front().y2);
  for (const BoxRec& box : first) Add(box.x1, box.x2);
  CoalesceBand();

  const auto rest = bands.subspan(first.size());
  if (rest.empty()) return;
  boxes_.insert(boxes_.end(), rest.begin(), rest.end());
  currentBand_ = boxes_.size();
  previousBand_ = currentBand_ - 1;
  while (previousBand_ > 0 && boxes_[previousBand_ - 1].y1 == boxes_.back().y1) --previousBand_;
}

// Merges the band just written into the one above when they touch and have the same columns.
void BandWriter::CoalesceBand() {
  const std::span all{boxes_};
  const auto upper = all.subspan(previousBand_, currentBand_ - previousBand_);
  const auto lower = all.subspan(currentBand_);
  if (lower.empty()) return;

  const auto sameColumns = [](const BoxRec& a, const BoxRec& b) { return a.x1 == b.x1 && a.x2 == b.x2; };
  if (!upper.empty() && upper.front().y2 == lower.front().y1 && std::ranges::equal(upper, lower, sameColumns)) {
    for (BoxRec& box : upper) box.y2 = lower.front().y2;
    boxes_.resize(currentBand_);
    return;
  }
  previousBand_ = currentBand_;
  currentBand_ = boxes_.size();
}

RegionRec BandWriter::Finish() {
  CoalesceBand();
  RegionRec region;
  if (boxes_.empty()) return region;

  region.extents_ = boxes_.front();
  if (boxes_.size() == 1) return region;

  for (const BoxRec& box : boxes_) region.extents_ = BoundingBox(region.extents_, box);
  if (boxes_.capacity() > kShrinkThreshold && boxes_.size() < boxes_.capacity() / 2) boxes_.shrink_to_fit();
  region.boxes_ = std::move(boxes_);
  return region;
}

}  // namespace xserver
