// The state that the connection, the emulator and the scripts of the one session share.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace terminal {

// Bytes read from the host that nobody has taken yet. It is filled only when empty.
class ReceiveBuffer {
 public:
  // Reads are slow beside the emulator, so they are made in large blocks.
  static constexpr std::size_t kCapacity = 16384;

  bool empty() const { return next_ == end_; }
  std::size_t size() const { return end_ - next_; }

  std::span<const std::uint8_t> Pending() const { return {bytes_.data() + next_, size()}; }
  std::uint8_t Take() { return bytes_[next_++]; }
  // Whatever handled the bytes may have cleared the buffer meanwhile.
  void Consume(std::size_t count) { next_ += count < size() ? count : size(); }
  void Clear() { next_ = end_ = 0; }

  // Bytes that a reader took but could not hand on go back in front of the rest, in their order. Where a read has
  // refilled the buffer meanwhile there is no room in front, and the buffer grows to hold both.
  void PutBack(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > next_) {
      std::vector<std::uint8_t> joined(std::max(kCapacity, bytes.size() + size()));
      std::copy(bytes_.begin() + next_, bytes_.begin() + end_, joined.begin() + bytes.size());
      end_ = bytes.size() + size();
      next_ = bytes.size();
      bytes_ = std::move(joined);
    }
    next_ -= bytes.size();
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + next_);
  }

  // A read fills the buffer only when it is empty, and never with more than its capacity.
  std::span<std::uint8_t> Space() { return std::span(bytes_).first(kCapacity); }
  void Filled(std::size_t count) {
    next_ = 0;
    end_ = count;
  }

 private:
  std::vector<std::uint8_t> bytes_ = std::vector<std::uint8_t>(kCapacity);
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

struct SessionState {
  ReceiveBuffer receive;
  bool slowOutput = false;  // host output is shown character by character
  // Rows that scripts see and give count from the screen's top line, and rows above the screen are negative; when
  // clear they count from the top of display memory. It is set from start-up on.
  bool screenRelativeRows = true;
};

inline SessionState& Session() {
  static SessionState session;
  return session;
}

}  // namespace terminal
