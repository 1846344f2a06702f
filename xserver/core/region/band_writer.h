// Builds a region from top to bottom, one band at a time, keeping the region's invariants as it goes.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "xserver/core/region/region.h"

namespace xserver {

class BandWriter {
 public:
  explicit BandWriter(std::size_t expectedBoxes = 0) { boxes_.reserve(expectedBoxes); }

  // Ends the current band and starts one that lies below it.
  void BeginBand(std::int16_t top, std::int16_t bottom);
  // Adds columns to the band. Runs come in the order of their left ends; those that touch or overlap are joined.
  void Add(std::int16_t left, std::int16_t right);
  // Adds whole bands of a valid region that lie below everything written so far.
  void AddBands(std::span<const BoxRec> bands);

  // Whether two runs of one band shared a pixel.
  bool Overlapped() const { return overlapped_; }
  RegionRec Finish();

 private:
  void CoalesceBand();

  std::vector<BoxRec> boxes_;
  std::size_t previousBand_ = 0;
  std::size_t currentBand_ = 0;
  std::int16_t top_ = 0;
  std::int16_t bottom_ = 0;
  bool overlapped_ = false;
};

inline void BandWriter::Add(std::int16_t left, std::int16_t right) {
  if (left >= right) return;
  if (boxes_.size() > currentBand_ && left <= boxes_.back().x2) {
    overlapped_ |= left < boxes_.back().x2;
    boxes_.back().x2 = std::max(boxes_.back().x2, right);
    return;
  }
  boxes_.push_back({left, top_, right, bottom_});
}

}  // namespace xserver
