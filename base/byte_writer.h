// Builds a byte layout field by field, in either byte order.
#pragma once

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/bytes.h"

namespace base {

class ByteWriter {
 public:
  explicit ByteWriter(ByteOrder order = ByteOrder::Little) : order_(order) {}

  ByteWriter& U8(uint8_t value) { return Append(value); }
  ByteWriter& U16(uint16_t value) { return Append(value); }
  ByteWriter& U32(uint32_t value) { return Append(value); }
  ByteWriter& U64(uint64_t value) { return Append(value); }
  ByteWriter& I8(int8_t value) { return U8(static_cast<uint8_t>(value)); }
  ByteWriter& I16(int16_t value) { return U16(static_cast<uint16_t>(value)); }
  ByteWriter& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
  ByteWriter& F32(float value) { return U32(std::bit_cast<uint32_t>(value)); }
  ByteWriter& F64(double value) { return U64(std::bit_cast<uint64_t>(value)); }

  ByteWriter& Bytes(ByteSpan bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  ByteWriter& Text(std::string_view text) { return Bytes(AsBytes(text)); }
  ByteWriter& CString(std::string_view text) { return Text(text).U8(0); }

  // A field of fixed size: the text, cut so that at least one NUL follows it.
  ByteWriter& FixedText(std::string_view text, size_t size) {
    text = text.substr(0, size - 1);
    return Text(text).Zeros(size - text.size());
  }

  ByteWriter& Zeros(size_t count) {
    bytes_.resize(bytes_.size() + count);
    return *this;
  }
  ByteWriter& Align(size_t unit) { return Zeros((unit - bytes_.size() % unit) % unit); }

  // Fill in a field written earlier, such as a length.
  void PatchU16(size_t position, uint16_t value) { Store(position, value); }
  void PatchU32(size_t position, uint32_t value) { Store(position, value); }
  // Drops what was written from `size` on.
  void Truncate(size_t size) { bytes_.resize(std::min(size, bytes_.size())); }

  ByteOrder Order() const { return order_; }
  size_t Size() const { return bytes_.size(); }
  ByteSpan View() const { return bytes_; }
  ByteVector Take() { return std::exchange(bytes_, {}); }

 private:
  template <class T>
  ByteWriter& Append(T value) {
    Zeros(sizeof value);
    Store(bytes_.size() - sizeof value, value);
    return *this;
  }

  template <class T>
  void Store(size_t position, T value) {
    if (order_ == ByteOrder::Big) value = SwapBytes(value);
    std::memcpy(&bytes_[position], &value, sizeof value);
  }

  ByteVector bytes_;
  ByteOrder order_;
};

}  // namespace base
