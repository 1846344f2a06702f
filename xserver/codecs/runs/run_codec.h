// The line-by-line run-length codecs: ITU-T T.4 and T.6, TIFF compression 2, and PackBits.
// Pixel i of a line is bit 7 - i % 8 of byte i / 8, and codes are packed most significant bit first.
#pragma once

#include <memory>

#include "base/bytes.h"

namespace xserver::codecs {

enum class RunCoding { G31D, G32D, G42D, Tiff2, PackBits };

struct RunFormat {
  RunCoding coding = RunCoding::G42D;
  uint32_t width = 0;       // pixels of a line; for PackBits, bits
  bool whiteIsOne = false;  // the fax codings only
  bool alignEol = false;    // encoding G3 only: every EOL ends a byte
  uint32_t kFactor = 1;     // encoding G32D only: every k-th line is one-dimensional; 0 counts as 1
  // The other bit orders: coded bytes with their first bit in bit 0, and lines with pixel i in bit i % 8.
  bool codeLsFirst = false;
  bool pixelsLsFirst = false;
  bool uncompressedMode = false;  // decoding G4 only: the extension of T.6 for uncompressed pixels is accepted
  bool endOfBlock = false;        // encoding G4 only: EOFB, two EOLs, follows the last line before the padding
  bool cutLongRuns = false;       // decoding G4 only: a horizontal run past the line's end ends there, not the line

  size_t LineBytes() const { return width / 8 + (width % 8 != 0); }
};

class RunEncoder {
 public:
  virtual ~RunEncoder() = default;

  // Appends the whole bytes that the line completes. The line has at least LineBytes().
  virtual void EncodeLine(base::ByteSpan line, base::ByteVector& out) = 0;
  // Appends the last, partial byte, its free bits 0. No RTC is written, and EOFB only where the format asks for it.
  virtual void Finish(base::ByteVector& out) = 0;
};

// Clients see these numbers.
enum class RunError : uint8_t {
  None = 0,
  EndOfData = 1,
  EndInEolSearch = 2,
  BadMode = 4,
  NoNextStrip = 5,
  NoFirstStrip = 6,
  LineTooLong = 7,
  BadRunCode = 8,
  OnlyZeros = 10,
  UnexpectedEol = 13,
  BadPass = 14,
  PassOnEmptyReference = 15,
};

enum class RunStep { Line, NeedsData, Stopped };

class RunDecoder {
 public:
  virtual ~RunDecoder() = default;

  // Takes a copy of the strip, which may have any length and end anywhere.
  virtual void Feed(base::ByteSpan strip, bool final) = 0;
  // Writes LineBytes() to the line when it answers Line, and nothing otherwise. Stopped is for good: see Error().
  virtual RunStep DecodeLine(std::span<uint8_t> line) = 0;

  RunError Error() const { return error_; }

 protected:
  RunError error_ = RunError::None;
};

std::unique_ptr<RunEncoder> MakeRunEncoder(const RunFormat& format);
std::unique_ptr<RunDecoder> MakeRunDecoder(const RunFormat& format);

// How an image ends whose decoder has stopped. A few missing lines are made white; more fail the image, and the value
// that clients are told then carries the lines made and the error.
inline constexpr uint32_t kToleratedMissingLines = 16;
inline constexpr unsigned kFailedLinesBits = 16;

struct RunImageEnd {
  uint32_t missingLines = 0;  // to be filled white
  bool failed = false;
  uint32_t failureValue = 0;

  bool Incomplete() const { return missingLines != 0 || failed; }
};

RunImageEnd EndRunImage(uint32_t linesMade, uint32_t height, RunError error);

}  // namespace xserver::codecs
