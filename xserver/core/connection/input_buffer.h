// The bytes that a client has sent and the dispatcher has yet to take. They start on a unit boundary in memory, so
// that requests can be read in place.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace xserver {

// Of all connections, since the server started.
struct InputStatistics {
  uint64_t bytesRead = 0;
  uint64_t bytesMoved = 0;  // unread bytes moved to the start of a buffer to make room behind them
};

inline InputStatistics inputStatistics;

class InputBuffer {
 public:
  std::span<uint8_t> Unread() { return std::span(storage_).subspan(start_, end_ - start_); }

  // The bytes stay where they are until the buffer is next added to.
  void Consume(size_t count) { start_ += count; }

  // Room behind the unread bytes, enough to bring them to `total`. Commit counts what was put there.
  std::span<uint8_t> RoomFor(size_t total);
  void Commit(size_t count) { end_ += count; }
  // Whether the last bytes put in reached the end of the room, so that the source may well hold more.
  bool Filled() const { return !storage_.empty() && end_ == storage_.size(); }

  // `bytes` must be whole units; they may be consumed bytes of this buffer.
  void Prepend(std::span<const uint8_t> bytes);
  void Append(std::span<const uint8_t> bytes);

 private:
  std::vector<uint8_t> storage_;
  size_t start_ = 0;
  size_t end_ = 0;
};

}  // namespace xserver
