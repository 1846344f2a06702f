// Sockets as the server names them: indexes into the socket table of the transport layer.
#pragma once

#include <bit>
#include <cstdint>

namespace xserver {

inline constexpr int kMaxSockets = 64;
inline constexpr int kNoSocket = -1;

class SocketSet {
 public:
  constexpr SocketSet() = default;
  static constexpr SocketSet Of(int socket) { return SocketSet(Bit(socket)); }

  // A number that is no index is never a member.
  constexpr void Add(int socket) { bits_ |= Bit(socket); }
  constexpr void Remove(int socket) { bits_ &= ~Bit(socket); }
  constexpr void Set(int socket, bool member) { member ? Add(socket) : Remove(socket); }
  constexpr bool Has(int socket) const { return (bits_ & Bit(socket)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr int Count() const { return std::popcount(bits_); }

  constexpr SocketSet operator|(SocketSet other) const { return SocketSet(bits_ | other.bits_); }
  constexpr SocketSet operator&(SocketSet other) const { return SocketSet(bits_ & other.bits_); }
  constexpr SocketSet operator-(SocketSet other) const { return SocketSet(bits_ & ~other.bits_); }
  constexpr SocketSet& operator|=(SocketSet other) { return *this = *this | other; }
  constexpr SocketSet& operator&=(SocketSet other) { return *this = *this & other; }
  constexpr SocketSet& operator-=(SocketSet other) { return *this = *this - other; }
  constexpr bool operator==(const SocketSet&) const = default;

  // Walks the members that the set had when the walk began, lowest first.
  struct Iterator {
    uint64_t rest;
    constexpr int operator*() const { return std::countr_zero(rest); }
    constexpr void operator++() { rest &= rest - 1; }
    constexpr bool operator==(const Iterator&) const = default;
  };
  constexpr Iterator begin() const { return {bits_}; }
  constexpr Iterator end() const { return {0}; }

 private:
  constexpr explicit SocketSet(uint64_t bits) : bits_(bits) {}
  static constexpr uint64_t Bit(int socket) { return socket >= 0 && socket < kMaxSockets ? uint64_t{1} << socket : 0; }

  uint64_t bits_ = 0;
};

}  // namespace xserver
