/*
 * Feeds the same framed blocks to an XMODEM receiver and then to a sender. The first byte is used
 * up as the sender's batch choice before the reader is copied to either.
 */
#include "fuzz/terminal/connect/steps.h"
#include "terminal/companions/xfrk6x/protocol/checksums.h"
#include "terminal/companions/xfrk6x/protocol/xmodem.h"

using namespace terminal::xfer;

namespace {

std::string Frame(uint8_t selector, std::string_view contents) {
  // Just four block numbers, so that expected and repeated blocks come up often. Selector 6 gives
  // 2, followed by its complement 0xFD.
  const char number = static_cast<char>(selector % 4);
  std::string data{contents};
  // A block that starts with 0x01 has exactly 128 data bytes, so contents are cut or filled with
  // zeros before the CRC is taken.
  data.resize(128);
  const uint16_t crc = CrcXmodem(data);
  return std::string{'\x01', number, static_cast<char>(~number)} + data + static_cast<char>(crc >> 8) +
         static_cast<char>(crc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  base::ByteReader in{{data, size}};
  const bool batch = in.U8() & 1;
  MemorySink sink;
  MemorySource source = SampleFiles();
  FuzzMachine(xmodem::Receiver{sink, {}, xmodem::Extension::Crc}, in, Frame);
  FuzzMachine(xmodem::Sender{source, {}, xmodem::Extension::OneK, batch}, in, Frame);
  return 0;
}
