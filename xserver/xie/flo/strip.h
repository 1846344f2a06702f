// A strip: a run of whole lines (or bytes) of one band, the unit in which data moves between
// elements and in which resources keep their contents. Strips are shared by reference; the last
// holder frees the buffer. The extension counts the live ones and their bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "xserver/xie/flo/band_format.h"

namespace xserver::xie {

struct StripRec {
  StripRec();
  StripRec(const StripRec&) = delete;
  StripRec& operator=(const StripRec&) = delete;
  ~StripRec();

  // Gives the strip an owned, zeroed buffer of that many bytes; false when there is no memory.
  bool Allocate(uint32_t bytes);

  BandFormat format{};
  bool final = false;
  uint32_t start = 0;
  uint32_t end = 0;  // inclusive
  uint32_t length = 0;
  uint32_t bitOffset = 0;
  std::vector<uint8_t> data;
};

using StripList = std::vector<std::shared_ptr<StripRec>>;

}  // namespace xserver::xie
