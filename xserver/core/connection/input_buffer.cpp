#include "xserver/core/connection/input_buffer.h"

#include <algorithm>
#include <cstring>

namespace xserver {
namespace {

constexpr size_t kFirstSize = 4096;
// What a stream of requests grows the buffer to, so that one read takes several large ones, and what a larger request
// leaves of it.
constexpr size_t kStreamSize = 262144;

}  // namespace

std::span<uint8_t> InputBuffer::RoomFor(size_t total) {
  const std::span<const uint8_t> unread = Unread();
  const bool wasFilled = end_ == storage_.size();
  const size_t usual = std::clamp(storage_.size() * (wasFilled ? 4 : 1), kFirstSize, kStreamSize);
  // A run of large requests keeps its buffer; the first read that ends short of it gives it up.
  const bool keepLarge = storage_.size() > kStreamSize && (wasFilled || total > kFirstSize);
  const size_t size = std::max(total, keepLarge ? storage_.size() : usual);
  if (start_ != 0 && !unread.empty()) inputStatistics.bytesMoved += unread.size();
  if (size != storage_.size()) {
    std::vector<uint8_t> resized(size);
    std::ranges::copy(unread, resized.begin());
    storage_ = std::move(resized);
  } else if (start_ != 0 && !unread.empty()) {
    std::memmove(storage_.data(), unread.data(), unread.size());
  }
  start_ = 0;
  end_ = unread.size();
  return std::span(storage_).subspan(end_);
}

void InputBuffer::Prepend(std::span<const uint8_t> bytes) {
  if (bytes.size() <= start_) {
    start_ -= bytes.size();
    std::memmove(&storage_[start_], bytes.data(), bytes.size());
    return;
  }
  std::vector<uint8_t> joined(bytes.begin(), bytes.end());
  joined.insert(joined.end(), Unread().begin(), Unread().end());
  storage_ = std::move(joined);
  start_ = 0;
  end_ = storage_.size();
}

void InputBuffer::Append(std::span<const uint8_t> bytes) {
  if (storage_.size() - end_ < bytes.size()) {
    const size_t total = Unread().size() + bytes.size();
    RoomFor(total > kStreamSize ? 2 * total : total);
  }
  std::ranges::copy(bytes, storage_.begin() + static_cast<ptrdiff_t>(end_));
  Commit(bytes.size());
}

}  // namespace xserver
