// The transports and their addresses.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace xserver {

// Types 4 and 5 have a place in the transport table, and no library that provides them.
enum class Transport : uint8_t { None, Tcp, DECnet, Loopback, Type4, Type5 };
inline constexpr int kTransportTypes = 6;  // None among them

// Sets of transports: 1 TCP/IP, 2 DECnet, 4 loopback.
constexpr unsigned TransportBit(Transport transport) { return (1u << static_cast<int>(transport)) >> 1; }
inline constexpr unsigned kAllTransports = 7;

enum class AddressFamily : uint16_t { Unspecified = 0, Internet = 2, DECnet = 12 };

// An Internet address is a number whose high byte is the first one written; a DECnet address is
// the area times 1024 plus the node.
inline constexpr uint32_t kAnyAddress = 0;
inline constexpr uint32_t kLoopbackAddress = 0x7F000001;
inline constexpr int kDecnetNodeBits = 10;

// A socket address in the layout of the socket libraries.
struct SocketAddress {
  static constexpr int kInternetLength = 16;
  static constexpr int kDecnetLength = 26;

  alignas(4) std::array<uint8_t, 28> bytes{};
  int length = 0;

  static SocketAddress Internet(uint32_t address, uint16_t port);
  static SocketAddress DecnetObject(std::string_view objectName, uint16_t node = 0);

  AddressFamily Family() const;
  uint32_t InternetAddress() const;
  uint16_t Port() const;
  // The four bytes by which X names the host: an Internet address, or a DECnet count and node.
  std::span<const uint8_t, 4> HostBytes() const;
};

std::string DottedAddress(uint32_t internetAddress);

// Reads the numeric form of an address: one to four dotted numbers, or DECnet's area.node. Nothing, with the error
// NetworkDown, while no transport is up. A DECnet address comes with its length, 2, in the low half.
std::optional<uint32_t> TransParseAddress(std::string_view text, Transport transport);

inline constexpr int kDecnetLengthBits = 16;
constexpr uint32_t DecnetAddressOf(uint32_t parsed) { return parsed >> kDecnetLengthBits; }

}  // namespace xserver
