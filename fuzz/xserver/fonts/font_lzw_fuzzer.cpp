/*
 * Feeds arbitrary bytes to the LZW decompressor, passing 1 MiB as the output limit.
 */
#include "base/bytes.h"
#include "xserver/fonts/formats/lzw.h"

using namespace xserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::ByteSpan input(data, size);
  constexpr size_t kMaxOutput = 1 << 20;
  DecompressLzw(input, kMaxOutput);
  return 0;
}
