/*
 * Drives the Kermit receiver and then the sender with the same steps, each taking its own copy of
 * the reader. Nothing is compared: the run looks for crashes and hangs.
 */
#include "fuzz/terminal/connect/steps.h"
#include "terminal/companions/xfrk6x/protocol/kermit.h"

using namespace terminal::xfer;

namespace {

std::string Frame(uint8_t selector, std::string_view contents) {
  constexpr std::string_view kTypes = "SFADZBYNE";
  // One byte gives both type and sequence: 20 is type 'A', sequence 2. The wrap at 16 matters, as
  // RunSteps keeps selector 0 for raw bytes: an 'S' with sequence 0 comes from 144.
  const int sequence = selector / kTypes.size();
  return kermit::FormatPacket({kermit::Type{kTypes[selector % kTypes.size()]}, sequence % 16, std::string{contents}},
                              '\x01', {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr kermit::Options kOptions{.packetSize = 500, .windowSize = 4};
  const base::ByteReader in{{data, size}};
  MemorySink sink;
  MemorySource source = SampleFiles();
  FuzzMachine(kermit::Receiver{sink, {}, kOptions}, in, Frame);
  FuzzMachine(kermit::Sender{source, {}, kOptions}, in, Frame);
  return 0;
}
