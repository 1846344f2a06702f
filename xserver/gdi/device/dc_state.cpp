/*
 * Keeps a record of what is selected and set in one device context, and calls GDI only when a
 * request differs from it. Restore puts the original objects back and empties the record, and
 * Detach does so before it gives the device context away. Code that changes the device context
 * directly makes the record wrong, so such changes have to go through these methods or be followed
 * by forgetting the value.
 */
#include "xserver/gdi/device/dc_state.h"

#include <utility>

#include "xserver/gdi/device/native_regions.h"
#include "xserver/gdi/display/display_metrics.h"

namespace xserver {
namespace {

// Records the value; true when it is not the one recorded before.
template <class T>
bool Changes(std::optional<T>& recorded, T value) {
  // An empty record differs from every value, so the first setting after Restore reaches GDI.
  return std::exchange(recorded, value) != value;
}

}  // namespace

DeviceClip DeviceClip::From(const RegionRec& region, Offset shift) {
  // Numbers start at 1, which leaves 0 to the default DeviceClip that RemoveClip selects: a null
  // region, meaning no clip.
  static uint64_t lastIdentity = 0;
  return {gdiRegionToHrgn(region, shift), ++lastIdentity};
}

HDC GdiDCState::Detach() {
  Restore();
  return std::exchange(dc_, nullptr);
}

void GdiDCState::Restore() {
  if (!dc_) return;
  pen_.Restore();
  font_.Restore();
  brush_.Restore();
  if (originalPalette_) ::SelectPalette(dc_, originalPalette_, FALSE);
  RemoveClip();

  // The colours, modes and brush origin are not put back, only forgotten, so the next user has to
  // set what it needs.
  palette_ = originalPalette_ = nullptr;
  clip_.reset();
  brushOrigin_.reset();
  textColor_ = backgroundColor_ = std::nullopt;
  backgroundMode_ = mix_ = std::nullopt;
}

bool GdiDCState::SelectPatternBrush(GdiObject& brush, Offset origin) {
  // The origin is compared first so that it is recorded even when the brush is a different one.
  if (!Changes(brushOrigin_, origin) && brush_.Holds(brush)) return true;
  if (OnWindows95()) {
    // There a brush takes its origin when it is first selected.
    brush_.Restore();
    UnrealizeObject(brush.Handle());
  }
  SetBrushOrgEx(dc_, origin.x, origin.y, nullptr);
  return SelectBrush(brush);
}

void GdiDCState::SelectPalette(HPALETTE palette) {
  if (!palette) return;
  if (palette != palette_) {
    const HPALETTE replaced = ::SelectPalette(dc_, palette, FALSE);
    if (!replaced) return;
    // Only the first palette replaced is the original; later ones are our own.
    if (!originalPalette_) originalPalette_ = replaced;
    palette_ = palette;
    // A colour given as a palette index can mean another colour in the new palette, so both have
    // to be set again.
    textColor_ = backgroundColor_ = std::nullopt;
    paletteStale_ = true;
  }
  if (std::exchange(paletteStale_, false)) RealizePalette(dc_);
}

void GdiDCState::SelectClip(const DeviceClip& clip) {
  if (Changes(clip_, clip.identity)) SelectClipRgn(dc_, clip.region);
}

void GdiDCState::SetTextColor(COLORREF color) {
  if (Changes(textColor_, color)) ::SetTextColor(dc_, color);
}

void GdiDCState::SetBackgroundColor(COLORREF color) {
  if (Changes(backgroundColor_, color)) SetBkColor(dc_, color);
}

void GdiDCState::SetBackgroundMode(int mode) {
  if (Changes(backgroundMode_, mode)) SetBkMode(dc_, mode);
}

void GdiDCState::SetMix(int rop2) {
  if (Changes(mix_, rop2)) SetROP2(dc_, rop2);
}

}  // namespace xserver
