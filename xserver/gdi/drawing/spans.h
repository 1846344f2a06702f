// The FillSpans operation, through which every scan-converted figure is painted.
#pragma once

#include "xserver/core/records/gc.h"

namespace xserver {

// The spans are in screen coordinates.
void gdiFillSpans(DrawableRec& drawable, GCRec& gc, std::span<const Span> spans, bool sorted);

}  // namespace xserver
