// The bounded reader through which all outside bytes pass. A short read yields zero or an empty view and marks the
// reader as failed for good, so a parser reads all its fields and checks once.
#pragma once

#include <algorithm>
#include <cstring>

#include "base/bytes.h"

namespace base {

class ByteReader {
 public:
  explicit ByteReader(ByteSpan bytes, ByteOrder order = ByteOrder::Little) : bytes_(bytes), order_(order) {}

  explicit operator bool() const { return !failed_; }
  void Fail() {
    failed_ = true;
    position_ = bytes_.size();
  }

  ByteOrder Order() const { return order_; }
  void SetOrder(ByteOrder order) { order_ = order; }

  size_t Position() const { return position_; }
  size_t Remaining() const { return bytes_.size() - position_; }
  bool AtEnd() const { return Remaining() == 0; }

  uint8_t U8() { return Read<uint8_t>(); }
  uint16_t U16() { return Read<uint16_t>(); }
  uint32_t U32() { return Read<uint32_t>(); }
  uint64_t U64() { return Read<uint64_t>(); }
  int8_t I8() { return static_cast<int8_t>(U8()); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() { return std::bit_cast<float>(U32()); }
  double F64() { return std::bit_cast<double>(U64()); }

  // Counts have 64 bits at both widths, so that a product of two 32-bit fields cannot wrap on its way here.
  ByteSpan Bytes(uint64_t count) {
    if (count > Remaining()) {
      Fail();
      return {};
    }
    const ByteSpan taken = bytes_.subspan(position_, static_cast<size_t>(count));
    position_ += taken.size();
    return taken;
  }
  ByteSpan Rest() { return Bytes(Remaining()); }
  std::string_view Text(uint64_t count) { return AsText(Bytes(count)); }

  // A field of fixed size whose text ends at its first NUL, if it has one.
  std::string_view FixedText(uint64_t size) {
    const std::string_view field = Text(size);
    return field.substr(0, field.find('\0'));
  }

  // Text up to a NUL, which is consumed and must be there.
  std::string_view CString() {
    const std::string_view text = Text(AsText(bytes_.subspan(position_)).find('\0'));
    Skip(1);
    return text;
  }

  // A reader of just the next bytes; it starts out failed when they are not all there.
  ByteReader Slice(uint64_t count) {
    ByteReader slice{Bytes(count), order_};
    if (failed_) slice.Fail();
    return slice;
  }

  void Skip(uint64_t count) { Bytes(count); }
  void Align(size_t unit) { Skip((unit - position_ % unit) % unit); }
  void Seek(uint64_t position) {
    if (failed_ || position > bytes_.size()) return Fail();
    position_ = static_cast<size_t>(position);
  }

 private:
  template <class T>
  T Read() {
    if (sizeof(T) > Remaining()) {
      Fail();
      return 0;
    }
    T value;
    std::memcpy(&value, bytes_.data() + position_, sizeof value);
    position_ += sizeof value;
    return order_ == ByteOrder::Big ? SwapBytes(value) : value;
  }

  ByteSpan bytes_;
  size_t position_ = 0;
  ByteOrder order_;
  bool failed_ = false;
};

}  // namespace base
