/*
 * Registers an extension whose one request marks the calling client as a sender of big requests
 * and answers with the greatest length allowed.
 */
#include "xserver/ext/bigreq/big_requests.h"

#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/dispatch/reply.h"

namespace xserver {
namespace {

constexpr std::string_view kName = "BIG-REQUESTS";
// This is 1048575 units; at the X protocol's four bytes a unit, 4 bytes short of 4 MiB.
constexpr uint32_t kLargestRequestUnits = 0xFFFFF;

struct BigReqEnableReq {
  static constexpr uint8_t kOpcode = 0;
  RequestHeader header;
};

struct BigReqEnableReply {
  ReplyHeader header{};
  uint32_t largestRequestUnits = kLargestRequestUnits;
  Pad<20> unused{};
};

Status ProcBigReqEnable(ClientRec& client, const BigReqEnableReq&) {
  client.bigRequests = true;
  return SendReply(client, BigReqEnableReply{});
}

}  // namespace

void BigReqExtensionInit() {
  static constexpr RequestEntry kRequests[] = {Handle<ProcBigReqEnable>()};
  AddExtension(
      {.name = kName, .requests = kRequests, .closeDown = NothingToCloseDown, .minorOpcode = StandardMinorOpcode});
  DeclareExtensionSecurity(kName, true);
}

}  // namespace xserver
