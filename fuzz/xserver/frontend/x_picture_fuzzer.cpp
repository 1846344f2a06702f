// Bitmap files and resources of the splash window and the About box.
#include "xserver/frontend/picture/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::ByteSpan bytes{data, size};
  for (const auto& dib : {xserver::ReadDibFile(bytes), xserver::ReadDibResource(bytes)}) {
    // What GDI would read of the block must be there.
    if (dib && dib->block.size() < xserver::kDibInfoHeaderSize + dib->colours * 4 + dib->imageSize) __builtin_trap();
  }
  return 0;
}
