#include <cstdlib>

#include "protocols/telnet/telnet.h"

// What is received and what is answered do not depend on how the stream is split.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string whole(data, data + size);
  std::string piecewise;
  telnet::Client first{{.initiate = true, .binary = size % 2 != 0}};
  telnet::Client second = first;
  for (char byte : whole) piecewise.append(&byte, second.Decode({&byte, 1}));
  whole.resize(first.Decode(whole));
  if (whole != piecewise || first.Outgoing() != second.Outgoing()) std::abort();
  return 0;
}
