// How the run-length encoders write into the buffer of a record: codes through the 32-bit accumulator, bytes
// directly, each byte only while there is room; when there is none the buffer is marked full.
#pragma once

#include "xserver/codecs/runs/fax_codes.h"
#include "xserver/codecs/runs/run_encoding.h"

namespace xserver::codecs {

// The start of every call: takes a new buffer; false after recording a call that has none to write.
bool BeginEncodeCall(RunEncodeRec& rec);

inline void MarkBufferFull(RunEncodeRec& rec) {
  rec.bufferState = BufferState::Full;
  rec.bufferFull = 1;
}

// Writes the whole bytes that wait in the accumulator; false when the buffer filled first.
inline bool FlushCodeBits(RunEncodeRec& rec) {
  while (rec.bitCount >= 8) {
    if (rec.outputPosition >= rec.outputEnd) {
      MarkBufferFull(rec);
      return false;
    }
    rec.buffer[rec.outputPosition++] = static_cast<uint8_t>(rec.accumulator >> 24);
    rec.accumulator <<= 8;
    rec.bitCount -= 8;
  }
  return true;
}

// A code joins the waiting bits, which are fewer than 8 between codes.
inline void PutCode(RunEncodeRec& rec, FaxCode code) {
  if (code.length == 0) return;
  rec.accumulator |= uint32_t{code.bits} << (32 - rec.bitCount - code.length);
  rec.bitCount += code.length;
}

inline void PutZeros(RunEncodeRec& rec, unsigned count) { rec.bitCount += count; }

inline bool PutByte(RunEncodeRec& rec, uint8_t byte) {
  if (rec.outputPosition >= rec.outputEnd) {
    MarkBufferFull(rec);
    return false;
  }
  rec.buffer[rec.outputPosition++] = byte;
  return true;
}

}  // namespace xserver::codecs
