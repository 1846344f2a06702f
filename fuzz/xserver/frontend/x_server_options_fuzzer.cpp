// The server's command line.
#include "xserver/frontend/options/server_options.h"

// The bytes go in as a length-bounded view, without a terminating zero.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  xserver::ParseServerOptions({reinterpret_cast<const char*>(data), size});
  return 0;
}
