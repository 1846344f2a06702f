// Reading the hidden parts of windows from their backing store.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

// Completes a copy: what backing store holds of `missing`, in the source's coordinates, is drawn and taken out of it.
void miBSExposeCopy(WindowRec& source, DrawableRec& destination, GCRec& gc, RegionRec& missing, const CopyRec& copy,
                    Pixel plane);

void miBSGetImage(DrawableRec& drawable, Rect area, ImageFormat format, Pixel planeMask, std::span<uint8_t> out);
// Spans that lie in saved areas are read from the backing pixmap.
void miBSGetSpans(DrawableRec& drawable, std::span<const Span> spans, std::span<uint8_t> out);

}  // namespace xserver
