/*
 * Puts the input through the shared run-length checks with the coding fixed to G31D.
 */
#include "fuzz/xserver/codecs/run_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  xserver::codecs::FuzzRunCoding(xserver::codecs::RunCoding::G31D, data, size);
  return 0;
}
