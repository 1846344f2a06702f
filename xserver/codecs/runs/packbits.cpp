#include "xserver/codecs/runs/packbits.h"

#include <algorithm>
#include <cstring>

#include "xserver/codecs/runs/run_decoding.h"
#include "xserver/codecs/runs/strip_input.h"

namespace xserver::codecs {
namespace {

constexpr size_t kLongestPacket = 128;
constexpr size_t kShortestReplicate = 3;
constexpr int8_t kNoPacket = -128;

size_t RunLength(base::ByteSpan bytes) {
  size_t length = 1;
  while (length < bytes.size() && bytes[length] == bytes[0]) ++length;
  return length;
}

size_t LiteralLength(base::ByteSpan bytes) {
  size_t length = 0;
  while (length < bytes.size()) {
    const size_t run = RunLength(bytes.subspan(length));
    if (run >= kShortestReplicate) break;
    length += run;
  }
  return length;
}

}  // namespace

void EncodePackBits(base::ByteSpan line, base::ByteVector& out) {
  while (!line.empty()) {
    const size_t literals = LiteralLength(line);
    for (size_t left = literals ? literals : RunLength(line); left > 0;) {
      const size_t count = std::min(left, kLongestPacket);
      const base::ByteSpan data = line.first(literals ? count : 1);
      out.push_back(static_cast<uint8_t>(literals ? count - 1 : 1 - count));
      out.insert(out.end(), data.begin(), data.end());
      line = line.subspan(count);
      left -= count;
    }
  }
}

namespace {

PackBitsState StateOf(const RunDecodeRec& rec) { return static_cast<PackBitsState>(rec.decoderState); }
void SetState(RunDecodeRec& rec, PackBitsState state) { rec.decoderState = static_cast<uint32_t>(state); }

// Reads a header byte; false when the input stopped or the packet does not fit into the line.
bool ReadHeader(RunDecodeRec& rec, size_t lineBytes) {
  uint8_t header = 0;
  if (!NextStripByte(rec, header)) return false;
  if (static_cast<int8_t>(header) == kNoPacket) return true;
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
  for (uint8_t byte = 0; rec.packetLeft > 0; --rec.packetLeft) {
    if (!NextStripByte(rec, byte)) return false;
    line[rec.bitPosition / 8] = rec.lastByte = byte;
    rec.bitPosition += 8;
  }
  SetState(rec, PackBitsState::Header);
  return true;
}

bool Replicate(RunDecodeRec& rec, uint8_t* line) {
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
    uint8_t* const line = rec.lines[finished];
    switch (StateOf(rec)) {
      case PackBitsState::LineStart:
        rec.bitPosition = 0;
        SetState(rec, PackBitsState::Header);
        break;
      case PackBitsState::Header:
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
