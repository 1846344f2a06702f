// Keeps the pixels of a window and of its children through a resize. Everything of one gravity moves by the same
// distance, so it is copied in one go.
#pragma once

#include <array>
#include <optional>

#include "xserver/core/records/screen.h"

namespace xserver {

class GravityContents {
 public:
  // Before the resize: notes what is on the screen, and unmaps the children whose gravity asks for it.
  GravityContents(WindowRec& window, Offset growth);

  // After validation: copies what is still visible, and takes it out of the pending exposures.
  void MoveIntoPlace();

 private:
  static constexpr size_t kGravities = static_cast<size_t>(Gravity::Static) + 1;

  std::optional<RegionRec>& RegionOf(Gravity gravity) { return regions_[static_cast<size_t>(gravity)]; }
  Offset MotionOf(Gravity gravity) const;
  void AddOwnBits();
  void NoteRestored(Gravity gravity, const RegionRec& restored);

  WindowRec& window_;
  Offset oldCorner_;
  Offset growth_;
  // All in the old coordinates.
  RegionRec intact_;
  std::optional<RegionRec> oldClip_;
  std::array<std::optional<RegionRec>, kGravities> regions_;
};

}  // namespace xserver
