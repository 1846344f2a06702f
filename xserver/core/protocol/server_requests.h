// The wire records of the core requests and replies about
// the server as a whole: grabs, extensions, hosts, clients and the saver.
#pragma once

#include "xserver/core/protocol/constants.h"
#include "xserver/core/protocol/headers.h"
#include "xserver/core/protocol/opcodes.h"

namespace xserver {

struct GrabServerReq {
  static constexpr Opcode kOpcode = Opcode::GrabServer;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
};

struct UngrabServerReq {
  static constexpr Opcode kOpcode = Opcode::UngrabServer;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
};

struct QueryExtensionReq {
  static constexpr Opcode kOpcode = Opcode::QueryExtension;
  using Tail = uint8_t;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  uint16_t nameLength;
  Pad<2> unused2;
};

struct QueryExtensionReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  uint8_t present{};
  uint8_t majorOpcode{};
  uint8_t firstEvent{};
  uint8_t firstError{};
  Pad<20> unused2{};
};

struct ListExtensionsReq {
  static constexpr Opcode kOpcode = Opcode::ListExtensions;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
};

struct ListExtensionsReply {
  uint8_t type = kReplyType;
  uint8_t count{};
  uint16_t sequence{};
  uint32_t length{};
  Pad<24> unused{};
};

struct SetScreenSaverReq {
  static constexpr Opcode kOpcode = Opcode::SetScreenSaver;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  int16_t timeout;
  int16_t interval;
  ScreenSaverChoice preferBlanking;
  ScreenSaverChoice allowExposures;
  Pad<2> unused2;
};

struct GetScreenSaverReq {
  static constexpr Opcode kOpcode = Opcode::GetScreenSaver;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
};

struct GetScreenSaverReply {
  uint8_t type = kReplyType;
  Pad<1> unused{};
  uint16_t sequence{};
  uint32_t length{};
  uint16_t timeout{};
  uint16_t interval{};
  ScreenSaverChoice preferBlanking{};
  ScreenSaverChoice allowExposures{};
  Pad<18> unused2{};
};

struct ChangeHostsReq {
  static constexpr Opcode kOpcode = Opcode::ChangeHosts;
  using Tail = uint8_t;
  uint8_t opcode;
  SetMode mode;
  uint16_t length;
  uint8_t family;
  Pad<1> unused;
  uint16_t addressLength;
};

struct ListHostsReq {
  static constexpr Opcode kOpcode = Opcode::ListHosts;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
};

// Followed by the address, padded.
struct HostEntryHeader {
  uint8_t family{};
  Pad<1> unused{};
  uint16_t addressLength{};
};

struct ListHostsReply {
  uint8_t type = kReplyType;
  uint8_t enabled{};
  uint16_t sequence{};
  uint32_t length{};
  uint16_t count{};
  Pad<22> unused{};
};

struct SetAccessControlReq {
  static constexpr Opcode kOpcode = Opcode::SetAccessControl;
  uint8_t opcode;
  uint8_t mode;
  uint16_t length;
};

struct SetCloseDownModeReq {
  static constexpr Opcode kOpcode = Opcode::SetCloseDownMode;
  uint8_t opcode;
  CloseDownMode mode;
  uint16_t length;
};

struct KillClientReq {
  static constexpr Opcode kOpcode = Opcode::KillClient;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
  XID resource;
};

struct ForceScreenSaverReq {
  static constexpr Opcode kOpcode = Opcode::ForceScreenSaver;
  uint8_t opcode;
  ScreenSaverMode mode;
  uint16_t length;
};

struct NoOperationReq {
  static constexpr Opcode kOpcode = Opcode::NoOperation;
  using Tail = uint8_t;
  uint8_t opcode;
  Pad<1> unused;
  uint16_t length;
};

}  // namespace xserver
