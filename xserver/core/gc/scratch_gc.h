// The GCs and the default stipple that the server keeps for its own drawing.
#pragma once

#include "xserver/core/gc/graphics_context.h"

namespace xserver {

void FreeScratchGC(GCRec& gc);

struct ScratchGCDeleter {
  void operator()(GCRec* gc) const { FreeScratchGC(*gc); }
};
using BorrowedGC = std::unique_ptr<GCRec, ScratchGCDeleter>;

// A GC with default values and without graphics exposures; null when none can be made.
BorrowedGC GetScratchGC(int depth, ScreenRec& screen);
// One that is not shared, with graphics exposures.
OwnedGC CreateScratchGC(ScreenRec& screen, int depth);

// A new pixmap of one colour, as near to the given size as the screen likes for that use.
PixmapRef CreateSolidPixmap(ScreenRec& screen, SizeClass use, uint16_t size, int depth, Pixel pixel);

bool CreateGCperDepth(ScreenRec& screen);
void FreeGCperDepth(ScreenRec& screen);
bool CreateDefaultStipple(ScreenRec& screen);
void FreeDefaultStipple(ScreenRec& screen);

}  // namespace xserver
