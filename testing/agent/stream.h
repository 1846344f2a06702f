// Packets over the connection between a native test and the agent.
#pragma once

#include "testing/agent/protocol.h"
#include "testing/tcp.h"

namespace testing::agent {

inline void SendPacket(const TcpConnection& connection, const Packet& packet) {
  const base::ByteVector body = Encode(packet);
  connection.Send(base::AsText(base::ByteWriter{}.U32(body.size()).Bytes(body).View()));
}

inline std::optional<Packet> ReceivePacket(TcpConnection& connection, Duration patience) {
  const std::string header = connection.Receive(sizeof(uint32_t), patience);
  const uint32_t size = base::ByteReader{base::AsBytes(header)}.U32();
  if (size == 0) return std::nullopt;
  return Decode(base::AsBytes(connection.Receive(size)));
}

}  // namespace testing::agent
