// Writes lines as T.4 and T.6 codes.
#pragma once

#include "xserver/codecs/runs/fax_codes.h"
#include "xserver/codecs/runs/fax_lines.h"

namespace xserver::codecs {

class FaxWriter {
 public:
  void Put(FaxCode code);
  // Adds 0 bits until the count of all bits is `remainder` more than a multiple of 8.
  void Pad(unsigned remainder = 0);

  // Lines are as ExtractChanges gives them.
  void PutOneDimensional(const Changes& line);
  void PutTwoDimensional(const Changes& line, const Changes& reference);

  // Moves the whole bytes written so far to the end of `out`.
  void Drain(base::ByteVector& out);

 private:
  void PutRun(unsigned colour, LinePosition run);

  std::vector<uint32_t> words_;  // big-endian
  uint64_t waiting_ = 0;         // in its low bits
  unsigned waitingCount_ = 0;
};

}  // namespace xserver::codecs
