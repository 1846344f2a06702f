// A bounded little-endian view of one record's bytes. Reads past its end give 0 and never touch other memory, so a
// damaged or hand-made trace cannot lead a printer astray.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace xserver::trace {

class MessageView {
 public:
  MessageView() = default;
  explicit MessageView(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Size() const { return bytes_.size(); }
  bool Holds(uint64_t offset, uint64_t count) const { return offset <= Size() && count <= Size() - offset; }

  uint8_t U8(uint64_t offset) const { return Holds(offset, 1) ? bytes_[offset] : 0; }
  uint16_t U16(uint64_t offset) const { return static_cast<uint16_t>(U8(offset) | U8(offset + 1) << 8); }
  uint32_t U32(uint64_t offset) const { return U16(offset) | uint32_t{U16(offset + 2)} << 16; }
  uint64_t U64(uint64_t offset) const { return U32(offset) | uint64_t{U32(offset + 4)} << 32; }
  int8_t I8(uint64_t offset) const { return static_cast<int8_t>(U8(offset)); }
  int16_t I16(uint64_t offset) const { return static_cast<int16_t>(U16(offset)); }
  int32_t I32(uint64_t offset) const { return static_cast<int32_t>(U32(offset)); }
  float F32(uint64_t offset) const { return std::bit_cast<float>(U32(offset)); }
  double F64(uint64_t offset) const { return std::bit_cast<double>(U64(offset)); }

  // What lies from the offset on, at most `count` bytes of it.
  MessageView From(uint64_t offset, uint64_t count = UINT64_MAX) const {
    if (offset >= Size()) return {};
    const uint64_t rest = Size() - offset;
    return MessageView{bytes_.subspan(offset, count < rest ? count : rest)};
  }
  // How many elements of the size fit from the offset on, at most `wanted`.
  uint64_t Fitting(uint64_t offset, uint64_t elementSize, uint64_t wanted) const {
    if (offset >= Size() || elementSize == 0) return 0;
    const uint64_t room = (Size() - offset) / elementSize;
    return wanted < room ? wanted : room;
  }
  std::span<const uint8_t> Bytes() const { return bytes_; }

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace xserver::trace
