// Reads the segments of a JPEG stream from SOI to its first SOS.
#pragma once

#include "xserver/codecs/jpeg/frame.h"

namespace xserver::codecs::jpeg {

// Skips to the next marker and past it. The reader fails when there is none.
Marker NextMarker(base::ByteReader& in);

struct Headers {
  Frame frame;
  std::vector<size_t> scanOrder;  // indexes of the frame's components
  uint16_t restartInterval = 0;
  bool started = false;
  bool complete = false;
};

// Reads one marker with its segment. False for one that cannot be accepted; the reader fails if it is cut short.
bool ReadHeaderSegment(base::ByteReader& in, Headers& headers);

}  // namespace xserver::codecs::jpeg
