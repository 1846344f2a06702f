#include "xserver/codecs/runs/packbits.h"

#include <algorithm>

#include "base/byte_reader.h"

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

RunStep PackBitsDecoder::DecodeLine(std::span<uint8_t> line) {
  while (error_ == RunError::None) {
    if (line_.size() == lineBytes_) {
      std::ranges::copy(line_, line.begin());
      line_.clear();
      return RunStep::Line;
    }
    if (ReadPacket()) continue;
    if (!input_.Final()) return RunStep::NeedsData;
    error_ = RunError::EndOfData;
  }
  return RunStep::Stopped;
}

// False when the packet is not all there yet.
bool PackBitsDecoder::ReadPacket() {
  base::ByteReader in{input_.Unread()};
  const int8_t header = in.I8();
  if (!in) return false;
  if (header != kNoPacket) {
    const size_t count = header >= 0 ? header + 1 : 1 - header;
    if (count > lineBytes_ - line_.size()) {
      error_ = RunError::LineTooLong;
      return true;
    }
    const base::ByteSpan data = in.Bytes(header >= 0 ? count : 1);
    if (!in) return false;
    line_.insert(line_.end(), data.begin(), data.end());
    line_.insert(line_.end(), count - data.size(), data[0]);
  }
  input_.Consume(in.Position());
  return true;
}

}  // namespace xserver::codecs
