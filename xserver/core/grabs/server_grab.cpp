/*
 * Lets one client hold the whole server and keeps the others that ask for it waiting. A GrabServer
 * request that finds another holder sets the client's bit in `waiters` and is suspended; the end
 * of the grab wakes one waiter, whose request then runs again. The holder is known from
 * `grabClient` and the dispatcher's `grabState` together, so both change in the same places.
 */
#include "xserver/core/grabs/server_grab.h"

#include <array>

#include "xserver/core/connection/client_io.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/protocol/server_requests.h"
#include "xserver/core/support/lowest_bit.h"

namespace xserver {
namespace {

// The clients that wait for the grab to end: bit i of word w stands for client 32w + i. They are let in one at a
// time, the lowest of the highest word that has any first.
constexpr int kClientsPerWord = 32;

ClientRec* grabClient = nullptr;
std::array<uint32_t, kMaxClients / kClientsPerWord> waiters{};

uint32_t BitOf(int index) { return uint32_t{1} << (index % kClientsPerWord); }

void AttendOneWaiter() {
  for (size_t word = waiters.size(); word-- > 0;) {
    if (!waiters[word]) continue;
    // LowestBitIndex counts from 1. Client 37 waiting alone is bit 5 of word 1: the call gives 6,
    // `bit` becomes 5, and the slot is 1 * 32 + 5 = 37.
    const int bit = LowestBitIndex(waiters[word]) - 1;
    waiters[word] &= ~(uint32_t{1} << bit);
    if (ClientRec* client = clientTable.slots[word * kClientsPerWord + bit]) AttendClient(*client);
    return;
  }
}

Status ProcGrabServer(ClientRec& client, const GrabServerReq&) {
  if (ServerGrabHolder() && ServerGrabHolder() != &client) {
    waiters[client.index / kClientsPerWord] |= BitOf(client.index);
    SuspendCurrentRequest(client);
    return Success;
  }
  GrabServerForClient(client);
  windowHooks.BeginGrabMode(GrabKind::Server);
  TellServerGrab(client, ServerGrabChange::Grabbed);
  return Success;
}

Status ProcUngrabServer(ClientRec& client, const UngrabServerReq&) {
  UngrabServer(client);
  return Success;
}

constexpr RequestEntry kRequests[] = {Handle<ProcGrabServer>(), Handle<ProcUngrabServer>()};

}  // namespace

// The state decides: while it is None, a leftover `grabClient` does not count.
ClientRec* ServerGrabHolder() { return dispatchState.grabState == ServerGrabState::None ? nullptr : grabClient; }

// Does not ask whether another client holds the grab; ProcGrabServer checks that first.
void GrabServerForClient(ClientRec& client) {
  OnlyListenToOneClient(client);
  dispatchState.grabState = ServerGrabState::Kickout;
  grabClient = &client;
}

void UngrabServer(ClientRec& client) {
  // The holder must be gone before a waiter is attended, or its repeated request would be
  // suspended again.
  dispatchState.grabState = ServerGrabState::None;
  grabClient = nullptr;
  ListenToAllClients();
  AttendOneWaiter();
  windowHooks.EndGrabMode(GrabKind::Server);
  TellServerGrab(client, ServerGrabChange::Ungrabbed);
}

void ReleaseServerGrab(ClientRec& client) {
  // A bit left behind would let AttendOneWaiter spend its single wake-up on a client that is gone.
  waiters[client.index / kClientsPerWord] &= ~BitOf(client.index);
  if (grabClient == &client) UngrabServer(client);
}

void InitServerGrab() {
  RegisterRequests(kRequests);
  grabClient = nullptr;
  waiters = {};
}

}  // namespace xserver
