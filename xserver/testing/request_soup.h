// Arbitrary bytes as X requests that get past the first checks: most of their words are ids that exist, small numbers
// or pairs of coordinates.
#pragma once

#include <vector>

#include "xserver/testing/raw_client.h"

namespace testing {

class RequestSoup {
 public:
  // Has the client make the windows, pixmaps, GCs and so on that the requests name.
  explicit RequestSoup(RawClient& owner);

  // Makes up one request from the next bytes. Its length is often right for a core request, and often not.
  void Send(RawClient& client, uint8_t opcode, base::ByteReader& in) const;

 private:
  void AddWord(const RawClient& client, char kind, base::ByteReader& in, base::ByteWriter& body) const;

  std::vector<uint32_t> windows_;
  std::vector<uint32_t> pixmaps_;
  std::vector<uint32_t> gcs_;
  std::vector<uint32_t> others_;  // a colormap, its visual, a font and a cursor
};

}  // namespace testing
