// A device context together with what is selected and set in it, so that a run of drawing requests makes no redundant
// calls to GDI.
#pragma once

#include <windows.h>

#include <optional>

#include "base/win/handles.h"
#include "xserver/core/region/region.h"
#include "xserver/gdi/device/selection.h"

namespace xserver {

// A clip region in a device context's coordinates. GDI copies it when it is selected, so a number tells them apart.
struct DeviceClip {
  win::Region region;
  uint64_t identity = 0;

  static DeviceClip From(const RegionRec& region, Offset shift);
};

class GdiDCState {
 public:
  GdiDCState() = default;
  GdiDCState(const GdiDCState&) = delete;
  GdiDCState& operator=(const GdiDCState&) = delete;

  HDC Dc() const { return dc_; }
  void Attach(HDC dc) { dc_ = dc; }
  // Puts back everything that was selected, and hands the device context to the caller for releasing.
  HDC Detach();
  // `gdiRestoreDC`: puts back everything that was selected, and keeps the device context.
  void Restore();

  bool SelectPen(GdiObject& pen) { return pen_.Select(dc_, pen); }
  bool SelectBrush(GdiObject& brush) { return brush_.Select(dc_, brush); }
  bool SelectPatternBrush(GdiObject& brush, Offset origin);
  bool SelectFont(GdiObject& font) { return font_.Select(dc_, font); }

  void SelectPalette(HPALETTE palette);
  // Has the palette realised again before the next drawing.
  void MarkPaletteStale() { paletteStale_ = true; }

  void SelectClip(const DeviceClip& clip);
  void RemoveClip() { SelectClip({}); }
  // For when Windows may have changed the clip.
  void ForgetClip() { clip_.reset(); }

  void SetTextColor(COLORREF color);
  void SetBackgroundColor(COLORREF color);
  void SetBackgroundMode(int mode);
  void SetMix(int rop2);

 private:
  HDC dc_ = nullptr;
  SelectionSlot pen_;
  SelectionSlot brush_;
  SelectionSlot font_;
  HPALETTE palette_ = nullptr;
  HPALETTE originalPalette_ = nullptr;
  bool paletteStale_ = false;
  std::optional<uint64_t> clip_;
  std::optional<Offset> brushOrigin_;
  std::optional<COLORREF> textColor_;
  std::optional<COLORREF> backgroundColor_;
  std::optional<int> backgroundMode_;
  std::optional<int> mix_;
};

}  // namespace xserver
