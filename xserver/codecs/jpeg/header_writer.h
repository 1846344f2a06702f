// Writes the segments of a baseline JFIF stream from SOI to SOS.
#pragma once

#include "xserver/codecs/jpeg/frame.h"

namespace xserver::codecs::jpeg {

void WriteMarker(Marker marker, base::ByteVector& out);
void WriteHeaders(const Frame& frame, base::ByteVector& out);

}  // namespace xserver::codecs::jpeg
