/*
 * Carries pixels through a resize in two steps: the constructor gathers the screen areas worth
 * keeping, grouped by gravity, and MoveIntoPlace copies them once the new clips are known. A copy
 * may destroy the source of a later one, so the groups are handled in gravity order against a
 * shrinking record of what is still intact. What arrives is taken out of the exposures in valdata,
 * so the second step belongs between validation and the handling of those exposures.
 */
#include "xserver/mi/windows/gravity.h"

#include "xserver/core/windows/mapping.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/mi/windows/desktop_clip.h"

namespace xserver {

GravityContents::GravityContents(WindowRec& window, Offset growth)
    : window_(window), oldCorner_(PositionOf(window)), growth_(growth), intact_(window.winSize) {
  for (WindowRec* child = window.firstChild; child; child = child->nextSib) {
    if (child->winGravity == Gravity::Unmap) {
      UnmapWindow(*child, true);
      continue;
    }
    auto& region = RegionOf(child->winGravity);
    region = region ? miUnion(*region, child->borderClip) : child->borderClip;
  }
  if (window.bitGravity != Gravity::Forget) oldClip_ = window.clipList;
}

Offset GravityContents::MotionOf(Gravity gravity) const {
  // Reads the window's current position, so the result is the real distance only after the window
  // has been moved.
  return GravityTranslate(PositionOf(window_), oldCorner_, growth_, gravity) - oldCorner_;
}

void GravityContents::AddOwnBits() {
  const Gravity gravity = window_.bitGravity;
  // The old clip is moved to its destination to be trimmed by the new clip list, then moved back,
  // since regions_ holds sources.
  RegionRec bits = miIntersect(oldClip_->Translated(MotionOf(gravity)), window_.clipList);
  // Children that are copied later must not be overwritten before their turn.
  for (size_t later = static_cast<size_t>(gravity) + 1; later < kGravities; ++later) {
    if (regions_[later]) bits -= *regions_[later];
  }
  bits.Translate(-MotionOf(gravity));
  auto& region = RegionOf(gravity);
  region = region ? miUnion(*region, bits) : bits;
}

void GravityContents::NoteRestored(Gravity gravity, const RegionRec& restored) {
  for (WindowRec* child = window_.firstChild; child; child = child->nextSib) {
    if (child->winGravity != gravity) continue;
    const RegionRec valid = miIntersect(child->borderClip, restored);
    TraverseTree(*child, [&](WindowRec& inferior) {
      if (!inferior.valdata) return Walk::SkipChildren;
      // Replaces what validation noted: the whole visible area counts as exposed, except what the
      // copy brought.
      inferior.valdata->exposed = miSubtract(inferior.clipList, valid);
      inferior.valdata->borderExposed = miSubtract(miSubtract(inferior.borderClip, inferior.winSize), valid);
      return Walk::Children;
    });
  }
  if (gravity == window_.bitGravity && window_.valdata) window_.valdata->exposed -= restored;
}

void GravityContents::MoveIntoPlace() {
  // The copies are clipped to the border clip only, so what would land on the border is left out here.
  for (size_t index = 0; window_.HasBorder() && index < kGravities; ++index) {
    if (regions_[index]) *regions_[index] &= window_.winSize.Translated(-MotionOf(static_cast<Gravity>(index)));
  }
  if (oldClip_) AddOwnBits();

  RegionRec written;
  for (size_t index = 0; index < kGravities; ++index) {
    if (!regions_[index]) continue;
    const auto gravity = static_cast<Gravity>(index);
    const Offset motion = MotionOf(gravity);
    // A source must still be intact, and its destination not yet written. With a motion of 10 to
    // the right and 0 to 20 written, sources from -10 to 10 drop out.
    RegionRec region = miSubtract(miIntersect(*regions_[index], intact_), written.Translated(-motion));
    if (motion != Offset{}) {
      // CopyWindow leaves the region moved to its destination, less what it could not copy.
      const Offset from = PositionOf(window_) - motion;
      window_.screen->CopyWindow(window_, {static_cast<int16_t>(from.x), static_cast<int16_t>(from.y)}, region);
    }
    // The region is now at its destination, whose former pixels can no longer serve as a source.
    intact_ -= region;
    NoteRestored(gravity, region);
    written |= region;
  }
}

}  // namespace xserver
