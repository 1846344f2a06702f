#include "terminal/testing/hostile_host.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <random>
#include <thread>

namespace terminal {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Ends a Telnet subnegotiation, a cancelled or unfinished sequence, a string, printer-controller mode and VT52 mode,
// resets the terminal and asks for the cursor's place, which the reset has made known. The answer cannot be mistaken
// for one that the flood asked for: after a reset the cursor is at 1;1 until it is moved here.
constexpr char kBackToGround[] = "\xFF\xF0\x18\033\\\033[4i\033<\033c\033[12;34H\033[6n";
constexpr char kAnswer[] = "12;34R";
// The terminal takes the host's bytes once it has answered a status request, and has settled after its start once its
// window has answered too.
constexpr char kStatusRequest[] = "\033[5n";
constexpr char kStatusAnswer[] = "0n";
constexpr milliseconds kProbePause{100};

}  // namespace

std::string RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 generator{seed};
  std::string bytes(count, '\0');
  std::ranges::generate(bytes, [&] { return static_cast<char>(generator() & 0xFF); });
  return bytes;
}

FloodResult FloodWhileProbing(const testing::Window& window, testing::TcpConnection& host, const std::string& bytes,
                              std::chrono::seconds patience) {
  FloodResult result;
  if (!host.Send(kStatusRequest) || !host.ReceiveUntil(kStatusAnswer).ends_with(kStatusAnswer)) return result;
  window.Send(testing::kWmNull);
  std::atomic<bool> done = false;
  std::exception_ptr failure;
  const auto start = steady_clock::now();
  std::jthread flood{[&] {
    try {
      if (host.Send(bytes) && host.Send(kBackToGround)) {
        result.allTaken = host.ReceiveUntil(kAnswer, patience).ends_with(kAnswer);
        result.seconds = std::chrono::duration<double>(steady_clock::now() - start).count();
      }
    } catch (...) {
      failure = std::current_exception();
    }
    done = true;
  }};
  while (!done) {
    const auto sent = steady_clock::now();
    window.Send(testing::kWmNull);
    result.longestAnswer =
        std::max(result.longestAnswer, std::chrono::duration_cast<milliseconds>(steady_clock::now() - sent));
    ++result.answers;
    std::this_thread::sleep_for(kProbePause);
  }
  flood.join();
  if (failure) std::rethrow_exception(failure);
  return result;
}

}  // namespace terminal
