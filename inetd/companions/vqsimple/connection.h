// A connection handed over by the daemon. Its socket is non-blocking; every wait here ends when the server stops.
#pragma once

#include <string_view>

#include "inetd/common/server_library.h"

namespace inetd::simple {

CRITICAL_SECTION& LibraryLock();

// Gives the block back to the daemon when it goes.
class Connection {
 public:
  explicit Connection(void* block) : block_(*static_cast<ConnectionBlock*>(block)) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { FinishConnection(block_, LibraryLock()); }

  SOCKET Socket() const { return block_.socket; }

  enum class Direction { Read, Write };
  bool WaitUntilReady(Direction direction) const;

  // Valid until the next call; empty at the end of the connection.
  std::string_view Receive();
  bool Send(std::string_view bytes) const;

 private:
  ConnectionBlock& block_;
  char buffer_[8192];
};

}  // namespace inetd::simple
