// Windows 95 and 98 have little room for GDI objects. When it runs short, caches are given up, and at last the bitmaps
// of pixmaps are swapped out to ordinary memory.
#pragma once

#include "xserver/core/records/gc.h"

namespace xserver {

// Never on Windows NT.
bool GdiResourcesAreLow();

// Frees as little as brings the resources back. What is being drawn on and with, if anything, is spared.
void gdiReclaimGdiResources(const PixmapRec* inUse = nullptr, const GCRec* gc = nullptr);

// Fills the pixmap's new bitmap with the contents that were swapped out.
void RestoreSavedBits(PixmapRec& pixmap);

}  // namespace xserver
