/*
 * Runs one engine as the peer of a made-up partner. The first byte chooses packet form, direction
 * and text mode, and the remaining bytes become the steps fed to it.
 */
#include "fuzz/terminal/connect/steps.h"
#include "terminal/companions/peer_protocol/tests/memory_environment.h"

using namespace terminal::peer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  base::ByteReader in{{data, size}};
  const uint8_t choices = in.U8();
  const bool eightBit = choices & 1;
  MemoryEnvironment local;
  local.file.assign(1000, ' ');
  Engine engine{{.operation = choices & 2 ? Operation::Upload : Operation::Download, .ascii = (choices & 4) != 0},
                local};

  const auto frame = [&](uint8_t selector, std::string_view contents) {
    // The top two bits choose the class and the low six a multiple of 9, up to 567: selector 130
    // gives class 2 and 18.
    const Packet packet{PacketClass(selector >> 6), 0, static_cast<uint16_t>(selector % 64 * 9), std::string{contents}};
    return FormatPacket(packet, eightBit ? kEightBitStart : kSevenBitStart) + (eightBit ? "\x11\x11" : "\r");
  };
  int64_t tick = 0;
  terminal::xfer::RunSteps(in, frame, [&](std::string_view bytes) {
    // The clock moves during silences alone, so timeouts depend on the input and a failing run can
    // be repeated.
    if (bytes.empty()) tick += 1000;
    engine.Step(bytes, tick);
  });
  return 0;
}
