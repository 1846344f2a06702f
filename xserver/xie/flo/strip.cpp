#include "xserver/xie/flo/strip.h"

#include <new>

#include "xserver/xie/protocol/extension_state.h"

namespace xserver::xie {

StripRec::StripRec() { ++xieStripCount; }

StripRec::~StripRec() {
  --xieStripCount;
  xieStripBytes -= static_cast<int32_t>(data.size());
}

bool StripRec::Allocate(uint32_t bytes) {
  xieStripBytes -= static_cast<int32_t>(data.size());
  data.clear();
  try {
    data.resize(bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  xieStripBytes += static_cast<int32_t>(bytes);
  return true;
}

}  // namespace xserver::xie
