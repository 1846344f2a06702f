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
};

// The procedures that the screen has at this moment are the ones that are wrapped.
void miInitializeBackingStore(ScreenRec& screen, const miBSFuncRec& funcs);

// When memory is short: drops what was saved for a window that did not ask for it.
void miBSFreeForcedBackingStore(WindowRec& window);

// The GC that repeats this one's drawing in backing store, if it has one.
GCRec* miBSBackingGC(const GCRec& gc);

}  // namespace xserver
