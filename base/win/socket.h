// Owners for Windows Sockets.
#pragma once

#include <winsock2.h>

#include <utility>

namespace win {

// Keeps Windows Sockets started.
class Winsock {
 public:
  Winsock() {
    WSADATA data;
    error_ = WSAStartup(MAKEWORD(2, 2), &data);
  }
  Winsock(const Winsock&) = delete;
  Winsock& operator=(const Winsock&) = delete;
  ~Winsock() {
    if (error_ == 0) WSACleanup();
  }

  explicit operator bool() const { return error_ == 0; }
  int Error() const { return error_; }

 private:
  int error_;
};

// Unlike the handle owners it does not convert by itself: "none" is not zero here.
class Socket {
 public:
  Socket() = default;
  explicit Socket(SOCKET socket) : socket_(socket) {}
  Socket(Socket&& other) noexcept : socket_(other.Release()) {}
  Socket& operator=(Socket&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~Socket() { Reset(); }

  explicit operator bool() const { return socket_ != INVALID_SOCKET; }
  SOCKET Get() const { return socket_; }
  SOCKET Release() { return std::exchange(socket_, INVALID_SOCKET); }

  void Reset(SOCKET socket = INVALID_SOCKET) {
    if (const SOCKET earlier = std::exchange(socket_, socket); earlier != INVALID_SOCKET) closesocket(earlier);
  }

  bool SetNonBlocking(bool on = true) const {
    u_long mode = on;
    return ioctlsocket(socket_, FIONBIO, &mode) == 0;
  }

  bool SetOption(int level, int name, int value) const {
    return setsockopt(socket_, level, name, reinterpret_cast<const char*>(&value), sizeof value) == 0;
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
};

}  // namespace win
