// The QueryVersion request and reply of the extensions that give their versions as two 16-bit numbers.
#pragma once

#include "xserver/core/protocol/headers.h"

namespace xserver {

template <auto Opcode>
struct ShortVersionReq {
  static constexpr auto kOpcode = Opcode;
  RequestHeader header;
  uint16_t majorVersion;  // the client's, which the server does not need
  uint16_t minorVersion;
};

template <uint16_t Major, uint16_t Minor>
struct ShortVersionReply {
  ReplyHeader header{};
  uint16_t majorVersion = Major;
  uint16_t minorVersion = Minor;
  Pad<20> unused{};
};

}  // namespace xserver
