#include "inetd/companions/vqsimple/connection.h"

namespace inetd::simple {

CRITICAL_SECTION& LibraryLock() {
  static struct Lock : CRITICAL_SECTION {
    Lock() { InitializeCriticalSection(this); }
    ~Lock() { DeleteCriticalSection(this); }
  } lock;
  return lock;
}

bool Connection::WaitUntilReady(Direction direction) const {
  timeval stopCheckInterval{.tv_usec = 250'000};
  while (!block_.stopRequested) {
    fd_set ready{1, {Socket()}};
    const bool reading = direction == Direction::Read;
    if (const int count =
            select(0, reading ? &ready : nullptr, reading ? nullptr : &ready, nullptr, &stopCheckInterval))
      return count > 0;
  }
  return false;
}

std::string_view Connection::Receive() {
  while (!block_.stopRequested) {
    const int count = recv(Socket(), buffer_, sizeof buffer_, 0);
    if (count >= 0) return {buffer_, static_cast<size_t>(count)};
    if (WSAGetLastError() != WSAEWOULDBLOCK || !WaitUntilReady(Direction::Read)) break;
  }
  return {};
}

bool Connection::Send(std::string_view bytes) const {
  while (!bytes.empty() && !block_.stopRequested) {
    const int count = send(Socket(), bytes.data(), static_cast<int>(bytes.size()), 0);
    if (count >= 0) {
      bytes.remove_prefix(count);
    } else if (WSAGetLastError() != WSAEWOULDBLOCK || !WaitUntilReady(Direction::Write)) {
      break;
    }
  }
  return bytes.empty();
}

}  // namespace inetd::simple
