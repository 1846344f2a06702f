/*
 * Parses the input as a host file and hands each entry's name and transport to the address parser.
 */
#include "base/bytes.h"
#include "xserver/core/access/host_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const auto& [transport, name] : xserver::ParseHostFile(base::AsText({data, size})))
    xserver::TransParseAddress(name, transport);
  return 0;
}
