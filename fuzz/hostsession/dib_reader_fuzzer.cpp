// Bitmap files and bitmap resources.
#include "hostsession/dialog/dib/dib_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::ByteSpan bytes{data, size};
  for (const auto& dib : {q7dlg::ReadDibFile(bytes), q7dlg::ReadPackedDib(bytes)}) {
    if (!dib) continue;
    // Header, four bytes per colour, then the rows. A negative height means rows stored top down,
    // so its magnitude counts. The sum is done in 64 bits to keep large sizes from wrapping.
    const uint64_t need =
        40 + uint64_t(dib->colourCount) * 4 +
        q7dlg::RowBytes(dib->width, dib->bitCount) * uint64_t(dib->height < 0 ? -dib->height : dib->height);
    if (dib->packed.size() != need) __builtin_trap();
  }
  return 0;
}
