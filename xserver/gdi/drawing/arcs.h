// Arcs drawn with GDI's ellipse primitives where those give an acceptable picture, and by the scan converters
// elsewhere.
#pragma once

#include "xserver/core/records/gc.h"

namespace xserver {

// For a solid fill and a full plane mask.
void gdiPolyArc(DrawableRec& drawable, GCRec& gc, std::span<const ArcRec> arcs);
// For round caps, which make a dot of an arc without size.
void gdiPolyArcSpecial(DrawableRec& drawable, GCRec& gc, std::span<const ArcRec> arcs);
void gdiPolyFillArc(DrawableRec& drawable, GCRec& gc, std::span<const ArcRec> arcs);

}  // namespace xserver
