#include "xserver/core/grabs/server_grab.h"

#include <set>

#include "xserver/core/connection/client_io.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/protocol/server_requests.h"

namespace xserver {
namespace {

// Waiting clients are let in by groups of this many indexes, the highest group first.
constexpr int kClientsPerGroup = 32;

ClientRec* grabClient = nullptr;
std::set<int> waiters;

void AttendOneWaiter() {
  if (waiters.empty()) return;
  const int group = *waiters.rbegin() / kClientsPerGroup;
  AttendClient(*clientTable.slots[waiters.extract(waiters.lower_bound(group * kClientsPerGroup)).value()]);
}

Status ProcGrabServer(ClientRec& client, const GrabServerReq&) {
  if (ServerGrabHolder() && ServerGrabHolder() != &client) {
    waiters.insert(client.index);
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

ClientRec* ServerGrabHolder() { return dispatchState.grabState == ServerGrabState::None ? nullptr : grabClient; }

void GrabServerForClient(ClientRec& client) {
  OnlyListenToOneClient(client);
  dispatchState.grabState = ServerGrabState::Kickout;
  grabClient = &client;
}

void UngrabServer(ClientRec& client) {
  dispatchState.grabState = ServerGrabState::None;
  grabClient = nullptr;
  ListenToAllClients();
  AttendOneWaiter();
  windowHooks.EndGrabMode(GrabKind::Server);
  TellServerGrab(client, ServerGrabChange::Ungrabbed);
}

void ReleaseServerGrab(ClientRec& client) {
  waiters.erase(client.index);
  if (grabClient == &client) UngrabServer(client);
}

void InitServerGrab() {
  RegisterRequests(kRequests);
  grabClient = nullptr;
  waiters.clear();
}

}  // namespace xserver
