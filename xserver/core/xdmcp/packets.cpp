#include "xserver/core/xdmcp/packets.h"

#include <cstdlib>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/enums.h"
#include "base/text.h"
#include "xserver/core/protocol/constants.h"

namespace xserver {
namespace {

constexpr uint16_t kVersion = 1;

std::string ReadArray(base::ByteReader& in) { return std::string(in.Text(in.U16())); }

void WriteArray(base::ByteWriter& out, std::string_view text) {
  out.U16(static_cast<uint16_t>(text.size())).Text(text);
}

base::ByteWriter Body() { return base::ByteWriter{base::ByteOrder::Big}; }

XdmcpDatagram Packet(XdmcpOpcode opcode, const base::ByteWriter& body) {
  base::ByteWriter out = Body();
  return out.U16(kVersion)
      .U16(base::ToNumber(opcode))
      .U16(static_cast<uint16_t>(body.Size()))
      .Bytes(body.View())
      .Take();
}

bool ReadBody(base::ByteReader& in, ManagerPacket& packet) {
  switch (packet.opcode) {
    case XdmcpOpcode::Willing:
      packet.authenticationName = ReadArray(in);
      packet.hostName = ReadArray(in);
      packet.status = ReadArray(in);
      return true;
    case XdmcpOpcode::Accept:
      packet.sessionId = in.U32();
      packet.authenticationName = ReadArray(in);
      packet.authenticationData = ReadArray(in);
      packet.authorizationName = ReadArray(in);
      packet.authorizationData = ReadArray(in);
      return true;
    case XdmcpOpcode::Decline:
      packet.status = ReadArray(in);
      packet.authenticationName = ReadArray(in);
      packet.authenticationData = ReadArray(in);
      return true;
    case XdmcpOpcode::Refuse:
      packet.sessionId = in.U32();
      return true;
    case XdmcpOpcode::Failed:
      packet.sessionId = in.U32();
      packet.status = ReadArray(in);
      return true;
    case XdmcpOpcode::Alive:
      packet.sessionRunning = in.U8() != 0;
      packet.sessionId = in.U32();
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<ManagerPacket> ParseManagerPacket(std::span<const uint8_t> datagram) {
  base::ByteReader in{datagram, base::ByteOrder::Big};
  const uint16_t version = in.U16();
  ManagerPacket packet{XdmcpOpcode{in.U16()}};
  const uint16_t length = in.U16();
  if (!in || version != kVersion) return std::nullopt;
  if (packet.opcode == XdmcpOpcode::Unwilling) return packet;  // its texts are not used
  base::ByteReader body = in.Slice(length);
  if (!ReadBody(body, packet) || !body || !body.AtEnd()) return std::nullopt;
  return packet;
}

XdmcpDatagram QueryPacket(XdmcpOpcode kind, std::span<const std::string> authenticationNames) {
  base::ByteWriter body = Body();
  body.U8(static_cast<uint8_t>(authenticationNames.size()));
  for (const std::string& name : authenticationNames) WriteArray(body, name);
  return Packet(kind, body);
}

XdmcpDatagram RequestPacket(const RequestContent& content) {
  const auto connectionCount = static_cast<uint8_t>(content.internetAddresses.size());
  base::ByteWriter body = Body();
  body.U16(content.display).U8(connectionCount);
  for (int i = 0; i < connectionCount; ++i) body.U16(base::ToNumber(HostFamily::Internet));
  body.U8(connectionCount);
  for (const uint32_t address : content.internetAddresses) body.U16(sizeof address).U32(address);
  WriteArray(body, content.authenticationName);
  WriteArray(body, content.authenticationData);
  body.U8(static_cast<uint8_t>(content.authorizationNames.size()));
  for (const std::string_view name : content.authorizationNames) WriteArray(body, name);
  WriteArray(body, content.manufacturerDisplayId);
  return Packet(XdmcpOpcode::Request, body);
}

XdmcpDatagram ManagePacket(uint32_t sessionId, uint16_t display, std::string_view displayClass) {
  base::ByteWriter body = Body();
  WriteArray(body.U32(sessionId).U16(display), displayClass);
  return Packet(XdmcpOpcode::Manage, body);
}

XdmcpDatagram KeepAlivePacket(uint16_t display, uint32_t sessionId) {
  return Packet(XdmcpOpcode::KeepAlive, Body().U16(display).U32(sessionId));
}

std::optional<uint32_t> ParseBroadcastAddress(std::string_view text) {
  constexpr size_t kLongestText = 260;  // what lies beyond is not read
  const std::string terminated(text.substr(0, kLongestText));
  const char* next = terminated.c_str();
  uint32_t address = 0;
  for (size_t part = 0; part < sizeof address; ++part) {
    if (part != 0 && *next) ++next;  // the separator, which may be a digit that ended an octal number
    while (*next && !base::IsDigit(*next)) ++next;
    if (!*next) return std::nullopt;
    char* end = nullptr;
    const unsigned long number = std::strtoul(next, &end, 0);
    if (number > UINT8_MAX) return std::nullopt;
    address = address << 8 | static_cast<uint32_t>(number);
    next = end;
  }
  if (!base::Trim(next, " \t").empty()) return std::nullopt;
  return address;
}

uint32_t ClassBroadcastAddress(uint32_t address) {
  // The class is the number of leading ones: A has three bytes of host part, B two and C one.
  constexpr uint32_t kHostParts[] = {0x00FFFFFF, 0x0000FFFF, 0x000000FF};
  const auto addressClass = static_cast<size_t>(std::countl_one(address));
  return addressClass < std::size(kHostParts) ? address | kHostParts[addressClass] : address;
}

}  // namespace xserver
