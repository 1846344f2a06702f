// The packets of XDMCP version 1, as a display sends and receives them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xserver {

enum class XdmcpOpcode : uint16_t {
  BroadcastQuery = 1,
  Query = 2,
  IndirectQuery = 3,
  Willing = 5,
  Unwilling = 6,
  Request = 7,
  Accept = 8,
  Decline = 9,
  Manage = 10,
  Refuse = 11,
  Failed = 12,
  KeepAlive = 13,
  Alive = 14,
};

// What a manager sends. Each kind fills only the fields that it has.
struct ManagerPacket {
  XdmcpOpcode opcode{};
  uint32_t sessionId = 0;
  bool sessionRunning = false;
  std::string hostName;
  std::string status;
  std::string authenticationName;
  std::string authenticationData;
  std::string authorizationName;
  std::string authorizationData;
};

// Nothing for a malformed packet, another version, or a kind that only displays send.
std::optional<ManagerPacket> ParseManagerPacket(std::span<const uint8_t> datagram);

using XdmcpDatagram = std::vector<uint8_t>;

// What the display offers and asks for in a Request.
struct RequestContent {
  uint16_t display = 0;
  std::span<const uint32_t> internetAddresses;
  std::string_view authenticationName;
  std::string_view authenticationData;
  std::span<const std::string_view> authorizationNames;
  std::string_view manufacturerDisplayId;
};

XdmcpDatagram QueryPacket(XdmcpOpcode kind, std::span<const std::string> authenticationNames);
XdmcpDatagram RequestPacket(const RequestContent& content);
XdmcpDatagram ManagePacket(uint32_t sessionId, uint16_t display, std::string_view displayClass);
XdmcpDatagram KeepAlivePacket(uint16_t display, uint32_t sessionId);

// Four numbers up to 255 in C notation, with anything between them; nothing when the text is malformed.
std::optional<uint32_t> ParseBroadcastAddress(std::string_view text);
// The address with its host part all ones, by its class.
uint32_t ClassBroadcastAddress(uint32_t address);

}  // namespace xserver
