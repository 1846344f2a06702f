// How every request and every reply begins.
//
// A request record starts with the three fields of RequestHeader; the second may have a name and
// type of its own. A record that a list follows names its element type `Tail`.
// A reply record starts with the four fields of ReplyHeader and is at least 32 bytes long.
#pragma once

#include "xserver/core/protocol/types.h"
#include "xserver/core/protocol/wire.h"

namespace xserver {

struct RequestHeader {
  uint8_t opcode;
  uint8_t data;  // an extension's minor opcode
  uint16_t length;
};

inline constexpr uint8_t kReplyType = 1;
inline constexpr size_t kReplySize = 32;

struct ReplyHeader {
  uint8_t type = kReplyType;
  uint8_t data{};
  uint16_t sequence{};
  uint32_t length{};  // units beyond the first 32 bytes
};

}  // namespace xserver
