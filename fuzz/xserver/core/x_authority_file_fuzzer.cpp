/*
 * Parses the raw input as an authority file and drops the result.
 */
#include "xserver/core/access/authority_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  xserver::ParseAuthorityFile({data, size});
  return 0;
}
