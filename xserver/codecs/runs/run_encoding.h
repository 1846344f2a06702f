// The resumable encoders of the run-length codings, and the record that the element layer shares with them: it offers
// lines and an output buffer, an encoder codes as much as the buffer holds and stops wherever it fills, even within
// a line, with its whole state kept in the record; the next call goes on with exactly the next byte.
#pragma once

#include <cstdint>

#include "xserver/codecs/runs/fax_lines.h"
#include "xserver/codecs/runs/run_codec.h"

namespace xserver::codecs {

enum class BufferState : uint32_t {
  None = 0,
  New = 1,  // given, not yet written
  InUse = 2,
  Full = 3,  // the encoder waits for the next
};

enum class RunEncodeError : uint32_t {
  None = 0,
  NoNewBuffer = 2,  // called after the buffer filled without a new one; also an unknown codec state
  NoFirstBuffer = 7,
  RunsDoNotAddUp = 9,  // a line's runs do not add up to the width
};

// Where an encoder stands, by the next thing it writes.
enum class EncodeState : uint32_t {
  LineStart = 1,  // G3: the alignment, EOL and tag before the next line
  Eol,
  Tag,
  Extract,  // the runs of the next offered line
  OneDimensionalRun,
  TwoDimensionalStep,  // finding a1, b1 and b2, then pass, vertical or the start of horizontal mode
  FirstHorizontalRun,
  SecondHorizontalRun,
  LinePadding,  // TIFF-2: to the next byte
  LineEnd,
  EndOfBlock,  // the first and the second EOL of EOFB, where the format asks for it
  SecondEol,
  Ended,
  // PackBits
  Packet,
  LiteralHeader,
  LiteralBytes,
  ReplicateHeader,
  ReplicateValue,
};

// The bit order of the coded bytes: the encoders write the first bit in bit 7, and the element
// layer reverses every byte for LSFirst.
enum class FillOrder : uint32_t { LsFirst = 1, MsFirst = 2 };

struct RunEncodeRec;
// Each returns the offered lines completed in this call, or -1 when the call comes without a buffer to write.
using RunEncodeEntry = int (*)(RunEncodeRec&);

struct RunEncodeRec {
  RunEncodeError error = RunEncodeError::None;
  const uint8_t* const* lines = nullptr;
  uint32_t linesOffered = 0;
  uint8_t* buffer = nullptr;
  uint32_t bufferSize = 0;
  BufferState bufferState = BufferState::None;
  uint32_t bufferFull = 0;
  uint32_t started = 0;
  uint32_t outputPosition = 0;  // in the buffer
  uint32_t outputEnd = 0;
  uint32_t bitCount = 0;  // bits waiting in the accumulator
  // The codec block: the runs of the coding line and of the reference line as the positions where their colour
  // changes, the index of the next run, the options and the line counter.
  Changes coding;
  Changes reference;
  size_t runIndex = 0;
  uint32_t alignEol = 0;
  uint32_t kFactor = 1;
  uint32_t lineCounter = 0;
  uint32_t twoDimensional = 0;  // G4
  uint32_t endOfBlock = 0;
  uint32_t lineOpen = 0;  // a line is being coded, and is not counted yet
  EncodeState codecState = EncodeState::LineStart;
  // The coder's working values.
  LinePosition a0 = kBeforeLine;
  LinePosition a1 = 0;
  LinePosition a2 = 0;
  size_t b1 = 0;                             // the index of b1 on the reference line
  uint32_t width = 0;                        // pixels of a line; for PackBits, bits
  LinePosition runLength = 0;                // of the run being coded
  uint32_t accumulator = 0;                  // the waiting bits, the first in bit 31
  uint32_t polarity = 0;                     // white is 1
  FillOrder fillOrder = FillOrder::MsFirst;  // read by the element layer only
  RunCoding technique = RunCoding::G42D;
  // PackBits: the line's runs of equal bytes, the first run of the current packet, the bytes still to be written of
  // the current run, the literal bytes still to be written and those of the packet, and the packet's header byte.
  base::ByteVector runValues;
  std::vector<uint32_t> runLengths;
  size_t runCount = 0;
  size_t packetFirst = 0;
  uint32_t bytesLeft = 0;
  uint32_t literalCount = 0;
  uint32_t packetLeft = 0;
  uint8_t header = 0;
  RunEncodeEntry encode = nullptr;
};

int EncodeG31D(RunEncodeRec& rec);
int EncodeTwoDim(RunEncodeRec& rec);  // G32D and G42D
int EncodeTIFF2(RunEncodeRec& rec);
int EncodePackBits(RunEncodeRec& rec);

// Clears the record for a new image of the format, coding MS-first lines into MS-first bytes, and chooses its entry.
// The run lists get their room here, and may throw std::bad_alloc.
void StartRunEncode(RunEncodeRec& rec, const RunFormat& format);

// The calling protocol: a buffer is given before the first call and whenever the full flag is set.
void GiveBuffer(RunEncodeRec& rec, std::span<uint8_t> buffer);

// After the last line: EOFB where the format asks for it, then the last partial byte, its free bits 0. False when
// the buffer filled first; the call is repeated with a new one.
bool FinishRunEncode(RunEncodeRec& rec);

}  // namespace xserver::codecs
