// Backing store keeps the hidden parts of a window, so that they can be put back without asking the client. It wraps
// some of the screen's procedures, and the GCs that draw on such windows.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

// Copy between the screen and a backing pixmap whose corner lies at `origin`, in root coordinates.
struct miBSFuncRec {
  // The region is in the pixmap's coordinates.
  void (*SaveAreas)(PixmapRec& pixmap, const RegionRec& region, Offset origin, WindowRec& window);
  // The region is in root coordinates.
  void (*RestoreAreas)(PixmapRec& pixmap, const RegionRec& region, Offset origin, WindowRec& window);
  // The last three are optional, and the GDI layer has none: its validation turns a clip bitmap into a region, and
  // backing pixmaps are read through the screen's own procedures.
  void (*SetClipmaskRgn)(GCRec& gc, const RegionRec& region) = nullptr;
  void (*GetImagePixmap)(DrawableRec& pixmap, Rect area, ImageFormat format, Pixel planeMask,
                         std::span<uint8_t> out) = nullptr;
  void (*GetSpansPixmap)(DrawableRec& pixmap, std::span<const Span> spans, std::span<uint8_t> out) = nullptr;
};

// The procedures that the screen has at this moment are the ones that are wrapped.
void miInitializeBackingStore(ScreenRec& screen, const miBSFuncRec& funcs);

// When memory is short: drops what was saved for the window. The protocol lets the server do that at any time; what
// is missing then is exposed when it comes into view.
void miBSReleaseBackingStore(WindowRec& window);

// Has `release` give up the Windows objects of the GC that repeats this one's drawing in backing store, if it has one.
void miBSReleaseBackingGCClip(GCRec& gc, void (*release)(GCRec&));

}  // namespace xserver
