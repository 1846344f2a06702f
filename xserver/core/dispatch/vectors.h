// The road from a major opcode to its handler: the client's request vector, byte swapping, the
// layers that watch or alter requests, and last the handler.
#pragma once

#include <span>

#include "xserver/core/dispatch/request.h"

namespace xserver {

// Installs handlers of core requests; they stay for the life of the process.
void RegisterRequests(std::span<const RequestEntry> requests);
// For the extension registry. Null procedures make the opcode unknown again.
void SetRequestHandler(uint8_t majorOpcode, RequestProc run, RequestProc swap);
void AllowUntrustedRequests(uint8_t majorOpcode, bool allow);
// What turns the current request of this opcode into the other byte order; null when nothing does.
RequestProc RequestSwapper(uint8_t majorOpcode);

// The vector of a running client. Untrusted clients reach only the secure extensions.
const RequestVector& ProcVector(bool swapped, TrustLevel trust = TrustLevel::Trusted);

Status ProcBadRequest(ClientRec& client);

// Outermost first. Every layer sees requests in the server's byte order.
enum class RequestLayer : uint8_t { Trace, Trap, Screen, Handler };

// The procedure passes the request on with RunRequestBelow. Null removes it.
void SetRequestLayer(RequestLayer layer, uint8_t majorOpcode, RequestProc procedure);
inline void SetRequestLayer(RequestLayer layer, Opcode opcode, RequestProc procedure) {
  SetRequestLayer(layer, static_cast<uint8_t>(opcode), procedure);
}
// The same for all 256 opcodes.
void SetRequestLayer(RequestLayer layer, RequestProc procedure);

// Runs the current request, which is in the server's byte order, through every layer.
Status RunRequest(ClientRec& client);
Status RunRequestBelow(RequestLayer layer, ClientRec& client);

}  // namespace xserver
