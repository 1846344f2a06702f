// PutClientData and GetClientData: client data into the client import elements of a running
// photoflo and results out of its client export elements, counted in per-band units.
#pragma once

#include <span>
#include <vector>

#include "xserver/xie/protocol/photoflo.h"

namespace xserver::xie {

struct ClientDataTags {
  std::vector<uint16_t> expected;   // client imports that still expect data
  std::vector<uint16_t> available;  // client exports with data ready
};

bool ClientDataQuery(FloDef& flo, ClientDataTags& tags);

// The GetClientData reply, with n bytes of data that are in the server's order.
enum class ClientDataState : uint8_t { Done = 1, More = 2, Empty = 3 };
void SendClientDataReply(FloDef& flo, std::span<uint8_t> data, uint8_t unit, ClientDataState state);

XStatus ProcPutClientData(CoreClient& client, std::span<uint8_t> request);
XStatus ProcGetClientData(CoreClient& client, std::span<uint8_t> request);

}  // namespace xserver::xie
