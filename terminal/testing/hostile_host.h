// A host that floods the terminal, for tests that the terminal keeps up, or holds the host back, and that its window
// keeps answering meanwhile.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "testing/tcp.h"
#include "testing/window.h"

namespace terminal {

// Bytes of a generator whose seed names them, so that a failing run can be repeated.
std::string RandomBytes(size_t count, uint32_t seed);

struct FloodResult {
  // Until the terminal had answered a request sent after the flood, and so had taken all of it.
  double seconds = 0;
  bool allTaken = false;
  // The slowest answer of the window to a message sent while the flood ran.
  std::chrono::milliseconds longestAnswer{0};
  int answers = 0;

  double BytesPerSecond(size_t bytes) const { return seconds > 0 ? static_cast<double>(bytes) / seconds : 0; }
};

// Once the terminal has answered a status request and its window a message, sends the bytes and then a request that
// brings the emulator back from whatever state they left it in, and waits for its answer, while the test sends messages
// to the window and times their answers. The wait ends after `patience`.
FloodResult FloodWhileProbing(const testing::Window& window, testing::TcpConnection& host, const std::string& bytes,
                              std::chrono::seconds patience);

}  // namespace terminal
