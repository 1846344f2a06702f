// The GDI layer's procedures for GCs. Validation computes the composite clip and chooses the drawing operations.
#pragma once

#include "xserver/core/records/gc.h"

namespace xserver {

// A one-shot request from the settings: the next validation of a GC chooses its operations again, whatever else holds.
extern bool revalidateGCFlag;

bool gdiCreateGC(GCRec& gc);
// Gives back the GDI objects of the GC and of its backing GC; they are made again when needed.
void gdiReleaseGCClip(GCRec& gc);

}  // namespace xserver
