/*
 * Supplies the decoders with coded bytes across strip boundaries. PrepareStripInput serves readers
 * of bit codes, from the strip itself or from the small bridge around a boundary, while
 * NextStripByte serves readers of whole bytes and needs no bridge. Both move the strip state in
 * the record from New through InUse to UsedUp, where needsStrip asks the caller for HandOverStrip
 * or EndStrips.
 */
#include "xserver/codecs/runs/strip_input.h"

#include <algorithm>
#include <cstring>

namespace xserver::codecs {
namespace {

// The pointer is dropped here, so unread bytes must have been copied before.
void UseUpStrip(RunDecodeRec& rec) {
  rec.strip = nullptr;
  rec.stripLength = 0;
  rec.stripState = StripState::UsedUp;
  rec.needsStrip = 1;
}

// The unread end of the strip moves into the bridge, where decoding goes on once the next strip has come.
void CarryIntoBridge(RunDecodeRec& rec) {
  // In a strip of 10 bytes read up to byte 8, fewer than 4 are left, so 2 move to the front of the
  // bridge. bitOffset stays valid, since the byte it refers to is now byte 0.
  const uint32_t rest = rec.stripLength - std::min(rec.readPosition, rec.stripLength);
  rec.bridge.fill(0);
  if (rest) std::memcpy(rec.bridge.data(), rec.strip + rec.stripLength - rest, rest);
  rec.bridgeCarried = rec.bridgeLength = rest;
  rec.readPosition = 0;
  rec.inBridge = 1;
  UseUpStrip(rec);
}

// The bridge keeps its unread bytes and borrows the first bytes of the new strip after them.
void BorrowFromStrip(RunDecodeRec& rec) {
  // At most 3 bytes are kept, as this runs only when fewer than 4 are unread, so with 4 borrowed
  // ones they fit into the 8 of the bridge.
  const uint32_t keep = rec.bridgeLength - std::min(rec.readPosition, rec.bridgeLength);
  std::memmove(rec.bridge.data(), rec.bridge.data() + rec.bridgeLength - keep, keep);
  const uint32_t take = std::min(kBridgeHalf, rec.stripLength);
  // Zeros after the data let a code be looked up past the last byte without meeting stale bits.
  std::fill(rec.bridge.begin() + keep, rec.bridge.end(), uint8_t{0});
  if (take) std::memcpy(rec.bridge.data() + keep, rec.strip, take);
  rec.readPosition = 0;
  rec.bridgeCarried = keep;
  rec.bridgeLength = keep + take;
  rec.stripState = StripState::InUse;
}

}  // namespace

bool BeginDecodeCall(RunDecodeRec& rec) {
  if (rec.started) return true;
  if (rec.stripState != StripState::New) {
    rec.error = RunError::NoFirstStrip;
    return false;
  }
  rec.started = 1;
  return true;
}

InputState PrepareStripInput(RunDecodeRec& rec) {
  for (;;) {
    if (!rec.inBridge) {
      if (rec.stripState == StripState::New) {
        rec.stripState = StripState::InUse;
        rec.readPosition = 0;
      }
      if (rec.readPosition + kBridgeHalf <= rec.stripLength) return InputState::Ready;
      CarryIntoBridge(rec);
      return InputState::NeedsStrip;
    }
    // With 2 bytes carried over, read position 3 becomes position 1 of the strip. This comes
    // before the length test because the bridge holds no more than the strip's first 4 bytes.
    if (rec.stripState == StripState::InUse && rec.readPosition >= rec.bridgeCarried) {
      // Past the bytes of the earlier strips: the strip goes on in place at the same distance.
      rec.readPosition -= rec.bridgeCarried;
      rec.inBridge = 0;
      rec.bridgeCarried = rec.bridgeLength = 0;
      continue;
    }
    if (rec.readPosition + kBridgeHalf <= rec.bridgeLength) return InputState::Ready;
    switch (rec.stripState) {
      // The read position is still within the carried bytes here, so a strip that had lent 4 bytes
      // would have passed the test above.
      case StripState::InUse:
        // A strip shorter than the bridge's half is all in the bridge now.
        rec.bridgeCarried = rec.bridgeLength;
        UseUpStrip(rec);
        return InputState::NeedsStrip;
      case StripState::New:
        BorrowFromStrip(rec);
        continue;
      case StripState::UsedUp:
        if (rec.finalStrip) {
          rec.stripState = StripState::NoFurther;
          continue;
        }
        rec.error = RunError::NoNextStrip;
        return InputState::Stalled;
      case StripState::NoFurther:
        rec.needsStrip = 0;
        // Ready promises only one bit or more here, not 4 bytes; LastBitsLeft tells how many are
        // real.
        return LastBitsLeft(rec) > 0 ? InputState::Ready : InputState::Ended;
      case StripState::None:
        break;
    }
    rec.error = RunError::NoNextStrip;
    return InputState::Stalled;
  }
}

uint64_t LastBitsLeft(const RunDecodeRec& rec) {
  // With 2 bytes in the bridge, read position 1 and bit offset 3, 16 - 11 = 5 bits are left. The
  // sums are 64 bits wide because a strip's length in bits may exceed 32.
  const uint64_t read = uint64_t{rec.readPosition} * 8 + rec.bitOffset;
  const uint64_t size = uint64_t{rec.inBridge ? rec.bridgeLength : rec.stripLength} * 8;
  return size > read ? size - read : 0;
}

bool NextStripByte(RunDecodeRec& rec, uint8_t& byte) {
  for (;;) {
    switch (rec.stripState) {
      case StripState::New:
        rec.stripState = StripState::InUse;
        rec.readPosition = 0;
        continue;
      case StripState::InUse:
        if (rec.readPosition < rec.stripLength) {
          byte = rec.strip[rec.readPosition++];
          return true;
        }
        // False with no error set means that the next strip is wanted; an empty strip gets here at
        // once.
        UseUpStrip(rec);
        return false;
      case StripState::UsedUp:
        if (rec.finalStrip) {
          rec.stripState = StripState::NoFurther;
          continue;
        }
        rec.error = RunError::NoNextStrip;
        return false;
      case StripState::NoFurther:
        rec.needsStrip = 0;
        rec.error = RunError::EndOfData;
        return false;
      case StripState::None:
        break;
    }
    rec.error = RunError::NoNextStrip;
    return false;
  }
}

void HandOverStrip(RunDecodeRec& rec, base::ByteSpan strip, bool final) {
  rec.strip = strip.data();
  rec.stripLength = static_cast<uint32_t>(strip.size());
  // The read position is left alone, as it may still point into the bridge; the New state makes
  // the readers reset it when they take up the strip.
  rec.stripState = StripState::New;
  rec.finalStrip = final;
  rec.needsStrip = 0;
}

void EndStrips(RunDecodeRec& rec) {
  rec.strip = nullptr;
  rec.stripLength = 0;
  // The bridge keeps its bytes, so the bits carried from the last strip can still be decoded.
  rec.stripState = StripState::NoFurther;
  rec.needsStrip = 0;
}

}  // namespace xserver::codecs
