// The resumable decoders of the run-length codings, and the record that the element layer shares with them: it hands
// over strips and line pointers, a decoder writes as many lines as the data allow and returns when a strip is used up,
// its whole state kept in the record. Strips are read where they lie; only the few bytes around a strip boundary,
// where a code may be cut, are copied into the bridge.
#pragma once

#include <array>
#include <cstdint>

#include "xserver/codecs/runs/fax_lines.h"
#include "xserver/codecs/runs/run_codec.h"

namespace xserver::codecs {

enum class StripState : uint32_t {
  None = 0,
  New = 1,  // handed over, not yet read
  InUse = 2,
  UsedUp = 3,     // the decoder wants the next
  NoFurther = 4,  // the used-up strip was the last
};

// Where a decoder stands between calls: the fax codings by what the next bits are expected to be, PackBits by the
// part of a packet.
enum class FaxState : uint32_t { Eol, Tag, Run, Mode, FirstHorizontalRun, SecondHorizontalRun, Uncompressed };
enum class PackBitsState : uint32_t { LineStart = 0, Header = 1, Literal = 2, Replicate = 3 };

// A code needs at most 3 bytes from the read position; a strip is read in place while 4 are left.
inline constexpr uint32_t kBridgeHalf = 4;

struct RunDecodeRec;
// Each returns the lines finished and written in this call, or -1 when the first call comes without a strip.
using RunDecodeEntry = int (*)(RunDecodeRec&);

struct RunDecodeRec {
  uint32_t finalStrip = 0;  // the strip handed over is the last
  RunError error = RunError::None;
  const uint8_t* strip = nullptr;
  uint32_t stripLength = 0;
  StripState stripState = StripState::None;
  uint32_t inBridge = 0;
  uint32_t needsStrip = 0;
  // The unread end of the used-up strips, then the first bytes of the next one.
  std::array<uint8_t, 2 * kBridgeHalf> bridge{};
  uint32_t bridgeCarried = 0;  // bytes of the bridge from the strips before the current one
  uint32_t bridgeLength = 0;
  uint32_t linesWanted = 0;
  uint8_t* const* lines = nullptr;
  uint32_t started = 0;
  uint32_t readPosition = 0;  // in the strip, or in the bridge
  uint32_t bitOffset = 0;     // 0..7, in the byte at the read position
  uint32_t decoderState = 0;  // a FaxState or a PackBitsState
  // The line being decoded: the position a0, the run being accumulated, and the changes of the coding line and of
  // the reference line (each up to width + 2), with the index of b1 on the reference.
  LinePosition a0 = kBeforeLine;
  LinePosition run = 0;
  Changes coding;
  Changes reference;
  size_t referenceIndex = 0;
  uint32_t lineReady = 0;  // the coding line is complete, and has become the reference
  uint32_t width = 0;      // pixels of a line; for PackBits, bits
  uint32_t polarity = 0;   // white is 1
  // PackBits: the bytes still to come of the current packet, the last byte value, the bit position within the line.
  uint32_t packetLeft = 0;
  uint8_t lastByte = 0;
  uint32_t bitPosition = 0;
  // The options of the coding.
  RunCoding technique = RunCoding::G42D;
  bool uncompressedMode = false;
  bool cutLongRuns = false;
  // For the element layer.
  RunDecodeEntry decode = nullptr;
};

int DecodeG31D(RunDecodeRec& rec);
int DecodeG32D(RunDecodeRec& rec);
int DecodeG42D(RunDecodeRec& rec);
int DecodeTIFF2(RunDecodeRec& rec);
int DecodePackBits(RunDecodeRec& rec);

// Clears the record for a new image of the format, decoding MS-first bytes into MS-first lines, and chooses its entry.
// The change lists get their room here, and may throw std::bad_alloc.
void StartRunDecode(RunDecodeRec& rec, const RunFormat& format);

// The calling protocol: a strip is handed over before the first call and whenever the decoder asks for one; when
// the strip it used up was the last, it is told that no other will come.
void HandOverStrip(RunDecodeRec& rec, base::ByteSpan strip, bool final);
void EndStrips(RunDecodeRec& rec);

}  // namespace xserver::codecs
