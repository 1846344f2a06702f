// How the run-length decoders read the strips of a record: in place while a code cannot reach past the strip's end,
// else from the bridge, which joins the strip's last bytes to the first bytes of the next one and gathers strips too
// short to read in place.
#pragma once

#include "xserver/codecs/runs/run_decoding.h"

namespace xserver::codecs {

enum class InputState {
  Ready,       // a code may be read
  NeedsStrip,  // the strip is used up: the decoder returns
  Ended,       // the last strip is used up and no bit is left
  Stalled,     // called for the next strip, and none was handed over
};

// The first call must come with a strip: false after recording that it did not.
bool BeginDecodeCall(RunDecodeRec& rec);

// Before each code: at least 4 bytes from the read position, or the last bits of the data with 0 bits after them.
InputState PrepareStripInput(RunDecodeRec& rec);
inline InputState PrepareCodeInput(RunDecodeRec& rec) {
  if (!rec.inBridge && rec.stripState == StripState::InUse && rec.readPosition + kBridgeHalf <= rec.stripLength)
      [[likely]]
    return InputState::Ready;
  return PrepareStripInput(rec);
}

// Bits of the data left at the read position, once there is no further strip.
uint64_t LastBitsLeft(const RunDecodeRec& rec);

inline unsigned PeekBits(const RunDecodeRec& rec, unsigned count) {
  uint32_t word = 0;
  if (!rec.inBridge) [[likely]] {
    // Only the bytes that the bits lie in are read: a strip is read in place while 4 bytes are left before each code,
    // and a code is at most 13 bits after an offset of at most 7; an uncompressed code word then takes one more bit.
    const uint8_t* at = rec.strip + rec.readPosition;
    const unsigned end = rec.bitOffset + count;
    word = uint32_t{at[0]} << 24;
    if (end > 8) word |= uint32_t{at[1]} << 16;
    if (end > 16) word |= uint32_t{at[2]} << 8;
  } else {
    for (uint32_t i = 0; i < 4; ++i) {
      const uint32_t at = rec.readPosition + i;
      word = word << 8 | (at < rec.bridge.size() ? rec.bridge[at] : 0);
    }
  }
  return (word << rec.bitOffset) >> (32 - count);
}

inline void SkipBits(RunDecodeRec& rec, unsigned count) {
  const uint32_t bits = rec.bitOffset + count;
  rec.readPosition += bits / 8;
  rec.bitOffset = bits % 8;
}

inline unsigned TakeBits(RunDecodeRec& rec, unsigned count) {
  const unsigned bits = PeekBits(rec, count);
  SkipBits(rec, count);
  return bits;
}

// PackBits reads whole bytes and needs no bridge: false when the strip is used up or the data have ended.
bool NextStripByte(RunDecodeRec& rec, uint8_t& byte);

}  // namespace xserver::codecs
