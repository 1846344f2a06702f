#include "xserver/core/dispatch/vectors.h"

#include "base/enums.h"

namespace xserver {
namespace {

constexpr size_t kHandlerLayer = base::ToNumber(RequestLayer::Handler);

struct Route {
  RequestProc swap = nullptr;
  std::array<RequestProc, kHandlerLayer + 1> layers{nullptr, nullptr, nullptr, &ProcBadRequest};
};

std::array<Route, kOpcodeCount> routes;

Status RunFrom(size_t layer, ClientRec& client) {
  const Route& route = routes[client.MajorOpcode()];
  while (!route.layers[layer]) ++layer;
  return route.layers[layer](client);
}

Status SwapAndRunRequest(ClientRec& client) {
  const RequestProc swap = routes[client.MajorOpcode()].swap;
  const Status status = swap ? swap(client) : Success;
  return status == Success ? RunRequest(client) : status;
}

constexpr RequestVector MakeVector(RequestProc core, RequestProc extensions) {
  RequestVector vector{};
  for (int opcode = 0; opcode < kOpcodeCount; ++opcode)
    vector[opcode] = opcode < kFirstExtensionOpcode ? core : extensions;
  return vector;
}

constexpr RequestVector kProcVector = MakeVector(&RunRequest, &RunRequest);
constexpr RequestVector kSwappedProcVector = MakeVector(&SwapAndRunRequest, &SwapAndRunRequest);
RequestVector untrustedProcVector = MakeVector(&RunRequest, &ProcBadRequest);
RequestVector swappedUntrustedProcVector = MakeVector(&SwapAndRunRequest, &ProcBadRequest);

}  // namespace

void RegisterRequests(std::span<const RequestEntry> requests) {
  for (const RequestEntry& request : requests) SetRequestHandler(request.opcode, request.run, request.swap);
}

void SetRequestHandler(uint8_t majorOpcode, RequestProc run, RequestProc swap) {
  routes[majorOpcode].layers[kHandlerLayer] = run ? run : &ProcBadRequest;
  routes[majorOpcode].swap = swap;
}

void AllowUntrustedRequests(uint8_t majorOpcode, bool allow) {
  untrustedProcVector[majorOpcode] = allow ? &RunRequest : &ProcBadRequest;
  swappedUntrustedProcVector[majorOpcode] = allow ? &SwapAndRunRequest : &ProcBadRequest;
}

RequestProc RequestSwapper(uint8_t majorOpcode) { return routes[majorOpcode].swap; }

const RequestVector& ProcVector(bool swapped, TrustLevel trust) {
  if (trust == TrustLevel::Trusted) return swapped ? kSwappedProcVector : kProcVector;
  return swapped ? swappedUntrustedProcVector : untrustedProcVector;
}

Status ProcBadRequest(ClientRec&) { return BadRequest; }

void SetRequestLayer(RequestLayer layer, uint8_t majorOpcode, RequestProc procedure) {
  routes[majorOpcode].layers[base::ToNumber(layer)] = procedure;
}

void SetRequestLayer(RequestLayer layer, RequestProc procedure) {
  for (Route& route : routes) route.layers[base::ToNumber(layer)] = procedure;
}

Status RunRequest(ClientRec& client) { return RunFrom(0, client); }

Status RunRequestBelow(RequestLayer layer, ClientRec& client) { return RunFrom(base::ToNumber(layer) + 1, client); }

}  // namespace xserver
