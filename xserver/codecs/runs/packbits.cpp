// PackBits, TIFF compression 32773: each line's bytes as literal and replicate packets, coded and decoded as
// entries of the run-length records.
#include <algorithm>
#include <cstring>

#include "xserver/codecs/runs/encode_output.h"
#include "xserver/codecs/runs/run_decoding.h"
#include "xserver/codecs/runs/strip_input.h"

namespace xserver::codecs {
namespace {

// Literal headers 0..127 stand for 1..128 bytes, and the longest replicate packet has the header
// 0x101 - 128 = 0x81, which leaves 0x80 free.
constexpr size_t kLongestPacket = 128;
// A run of 2 costs 2 bytes either way, but as literals it need not break up the packet around it.
constexpr size_t kShortestReplicate = 3;
constexpr int8_t kNoPacket = -128;

// The line's maximal runs of equal bytes.
void SplitRuns(RunEncodeRec& rec, base::ByteSpan line) {
  // The lists are written by index and need room for one entry per byte, the case of a line
  // without equal neighbours. An empty line gives no runs, and so no packets.
  size_t count = 0;
  for (size_t at = 0; at < line.size();) {
    size_t length = 1;
    while (at + length < line.size() && line[at + length] == line[at]) ++length;
    rec.runValues[count] = line[at];
    rec.runLengths[count] = static_cast<uint32_t>(length);
    ++count;
    at += length;
  }
  rec.runIndex = 0;
  rec.packetFirst = 0;
  rec.literalCount = 0;
  rec.runCount = count;
}

// The next packet starts at the current run: literal bytes gathered from runs of 1 or 2 bytes, or a replicate run.
void StartPacket(RunEncodeRec& rec) {
  // For the bytes A A B C C C D the runs are 2, 1, 3, 1: a literal packet of 3 bytes, a replicate
  // packet of 3, then a literal packet of 1. The literal count stays 0 just when the current run
  // has 3 bytes or more.
  rec.packetFirst = rec.runIndex;
  uint32_t literals = 0;
  for (size_t run = rec.runIndex; run < rec.runCount && rec.runLengths[run] < kShortestReplicate; ++run)
    literals += rec.runLengths[run];
  rec.literalCount = literals;
  rec.bytesLeft = rec.runLengths[rec.runIndex];
  rec.codecState = literals ? EncodeState::LiteralHeader : EncodeState::ReplicateHeader;
}

// False when the call ends: the buffer is full, every offered line is coded, or the state is unknown.
bool PackBitsStep(RunEncodeRec& rec, uint32_t& done) {
  // A state writes at most one byte and moves on only after PutByte has taken it, so a call that
  // ends on a full buffer repeats the same state with the next one.
  switch (rec.codecState) {
    case EncodeState::Extract:
      // A line is counted on the return to this state, which writes nothing, so a last byte that
      // fills the buffer exactly does not delay the count. A line left open by an earlier call is
      // counted as the first of this call, and must therefore be offered again in first place.
      if (rec.lineOpen) {
        rec.lineOpen = 0;
        ++done;
      }
      if (done >= rec.linesOffered) return false;
      SplitRuns(rec, {rec.lines[done], (size_t{rec.width} + 7) / 8});
      rec.lineOpen = 1;
      rec.codecState = EncodeState::Packet;
      return true;
    case EncodeState::Packet:
      if (rec.runIndex >= rec.runCount)
        rec.codecState = EncodeState::Extract;
      else
        StartPacket(rec);
      return true;
    case EncodeState::LiteralHeader:
      // 200 literal bytes become packets of 128 and 72. The cut may fall inside a run of 2;
      // bytesLeft remembers the half still to come.
      rec.packetLeft = std::min<uint32_t>(rec.literalCount, kLongestPacket);
      rec.header = static_cast<uint8_t>(rec.packetLeft - 1);
      if (!PutByte(rec, rec.header)) return false;
      rec.codecState = EncodeState::LiteralBytes;
      return true;
    case EncodeState::LiteralBytes:
      if (!PutByte(rec, rec.runValues[rec.runIndex])) return false;
      --rec.literalCount;
      --rec.packetLeft;
      // Literal bytes cross from run to run. The test against runCount keeps the length of a run
      // beyond this line from being loaded.
      if (--rec.bytesLeft == 0 && ++rec.runIndex < rec.runCount) rec.bytesLeft = rec.runLengths[rec.runIndex];
      if (rec.literalCount == 0)
        rec.codecState = EncodeState::Packet;
      else if (rec.packetLeft == 0)
        rec.codecState = EncodeState::LiteralHeader;
      return true;
    case EncodeState::ReplicateHeader: {
      const uint32_t count = std::min<uint32_t>(rec.bytesLeft, kLongestPacket);
      // A run of 129 bytes first gives the header 0x81 for 128 copies. The count is then 1, and
      // 0x100 cut to 8 bits is 0: a literal packet of one byte, whose value the next state writes
      // just the same.
      rec.header = static_cast<uint8_t>(0x101 - count);
      if (!PutByte(rec, rec.header)) return false;
      rec.codecState = EncodeState::ReplicateValue;
      return true;
    }
    case EncodeState::ReplicateValue:
      if (!PutByte(rec, rec.runValues[rec.runIndex])) return false;
      rec.bytesLeft -= std::min<uint32_t>(rec.bytesLeft, kLongestPacket);
      if (rec.bytesLeft > 0) {
        rec.codecState = EncodeState::ReplicateHeader;
      } else {
        ++rec.runIndex;
        rec.codecState = EncodeState::Packet;
      }
      return true;
    default:
      rec.error = RunEncodeError::NoNewBuffer;
      return false;
  }
}

}  // namespace

int EncodePackBits(RunEncodeRec& rec) {
  if (!BeginEncodeCall(rec)) return -1;
  uint32_t done = 0;
  while (PackBitsStep(rec, done)) {
  }
  return static_cast<int>(done);
}

namespace {

// The record keeps the state as a plain number because the fax decoders store their own states in
// the same field.
PackBitsState StateOf(const RunDecodeRec& rec) { return static_cast<PackBitsState>(rec.decoderState); }
void SetState(RunDecodeRec& rec, PackBitsState state) { rec.decoderState = static_cast<uint32_t>(state); }

// Reads a header byte; false when the input stopped or the packet does not fit into the line.
bool ReadHeader(RunDecodeRec& rec, size_t lineBytes) {
  uint8_t header = 0;
  if (!NextStripByte(rec, header)) return false;
  // The state stays at Header, so the next byte is read as a header again.
  if (static_cast<int8_t>(header) == kNoPacket) return true;
  // Header 2 announces 3 literal bytes, and header 0xFE announces 0x101 - 0xFE = 3 copies. The
  // subtraction below cannot wrap, as a header is read only while the line still lacks bytes.
  const size_t count = header < 0x80 ? header + 1 : 0x101 - header;
  if (count > lineBytes - rec.bitPosition / 8) {
    rec.error = RunError::LineTooLong;
    return false;
  }
  rec.packetLeft = static_cast<uint32_t>(count);
  SetState(rec, header < 0x80 ? PackBitsState::Literal : PackBitsState::Replicate);
  return true;
}

bool CopyLiterals(RunDecodeRec& rec, uint8_t* line) {
  // The loop counts in the record itself, so when the strip ends inside a packet the next call
  // goes on with the next byte.
  for (uint8_t byte = 0; rec.packetLeft > 0; --rec.packetLeft) {
    if (!NextStripByte(rec, byte)) return false;
    line[rec.bitPosition / 8] = rec.lastByte = byte;
    rec.bitPosition += 8;
  }
  SetState(rec, PackBitsState::Header);
  return true;
}

bool Replicate(RunDecodeRec& rec, uint8_t* line) {
  // The value may lie in the next strip; until it comes, packetLeft and the state stay as they
  // are.
  if (!NextStripByte(rec, rec.lastByte)) return false;
  std::memset(line + rec.bitPosition / 8, rec.lastByte, rec.packetLeft);
  rec.bitPosition += rec.packetLeft * 8;
  rec.packetLeft = 0;
  SetState(rec, PackBitsState::Header);
  return true;
}

}  // namespace

int DecodePackBits(RunDecodeRec& rec) {
  if (!BeginDecodeCall(rec)) return -1;
  const size_t lineBytes = (size_t{rec.width} + 7) / 8;
  uint32_t finished = 0;
  for (bool going = rec.error == RunError::None; going && finished < rec.linesWanted;) {
    // The count starts at 0 in every call, so a line cut by the end of a strip has to be the first
    // line pointer of the next call.
    uint8_t* const line = rec.lines[finished];
    switch (StateOf(rec)) {
      case PackBitsState::LineStart:
        rec.bitPosition = 0;
        SetState(rec, PackBitsState::Header);
        break;
      case PackBitsState::Header:
        // A full line ends before another header is read. A line of no bytes is thus finished
        // without any input.
        if (rec.bitPosition / 8 >= lineBytes) {
          ++finished;
          SetState(rec, PackBitsState::LineStart);
        } else {
          going = ReadHeader(rec, lineBytes);
        }
        break;
      case PackBitsState::Literal:
        going = CopyLiterals(rec, line);
        break;
      case PackBitsState::Replicate:
        going = Replicate(rec, line);
        break;
      default:
        rec.error = RunError::BadMode;
        going = false;
    }
  }
  return static_cast<int>(finished);
}

}  // namespace xserver::codecs
