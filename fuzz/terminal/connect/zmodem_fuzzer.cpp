/*
 * Feeds well-formed ZMODEM headers and data subpackets to a receiver, then the same steps to a
 * sender. Both start from the first byte of the input.
 */
#include "fuzz/terminal/connect/steps.h"
#include "terminal/companions/xfrk6x/protocol/zmodem.h"

using namespace terminal::xfer;

namespace {

std::string Frame(uint8_t selector, std::string_view contents) {
  constexpr int kFrames = 20;
  std::string wire;
  zmodem::Encoder encoder{wire};
  encoder.crc32 = true;
  const zmodem::Header header{zmodem::Frame(selector % kFrames), base::ByteReader{base::AsBytes(contents)}.U32()};
  // Selectors 1 to 19 give hex headers, 20 to 127 binary ones and the rest subpackets ending in
  // 'h' to 'k'. So 45 is a binary header of frame type 5, and 0x80 a subpacket ending in 'h'.
  if (selector < kFrames) encoder.HexHeader(header);
  if (selector >= kFrames && selector < 0x80) encoder.BinaryHeader(header);
  if (selector >= 0x80) encoder.Subpacket(contents, zmodem::PacketEnd('h' + selector % 4));
  return wire;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::ByteReader in{{data, size}};
  MemorySink sink;
  MemorySource source = SampleFiles();
  FuzzMachine(zmodem::Receiver{sink, {}}, in, Frame);
  FuzzMachine(zmodem::Sender{source, {}}, in, Frame);
  return 0;
}
