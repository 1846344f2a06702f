/*
 * Creates, disconnects and destroys the client records in clientTable. NextAvailableClient fills a
 * free slot and leaves the client waiting for its connection prefix. CloseDownClient ends it in
 * two stages: Disconnect closes the connection, once, and Destroy frees resources and record. The
 * second stage follows at once, or waits for a later call if the client is asleep or its resources
 * are retained; clientGone tells that later call that the first stage is done.
 */
#include "xserver/core/dispatch/client.h"

#include <algorithm>
#include <new>
#include <utility>

#include "xserver/core/connection/connection.h"
#include "xserver/core/connection/request_reader.h"
#include "xserver/core/connection/setup.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/dispatch/privates.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/hooks/font_hooks.h"
#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/hooks/trace_hooks.h"
#include "xserver/core/protocol/server_requests.h"
#include "xserver/core/report/report.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/scheduler/work_queue.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/transport/transport.h"

namespace xserver {
namespace {

void EnterState(ClientRec& client, ClientState state) {
  // Set before the callbacks run, so that they see the new state.
  client.clientState = state;
  TellClientState(client);
}

void Disconnect(ClientRec& client, bool retainResources) {
  FlushBatchedDrawing();
  clientCleanupHooks.ReleaseHolds(client);
  fontHooks.DeleteClientFontStuff(client);
  traceHooks.TraceClientGone(client);
  // Has to precede CloseDownConnection, as countedOn is read from the connection.
  if (client.counted) DecrementTransportUse(client.osPrivate->countedOn);
  if (retainResources) {
    FreeClientNeverRetainResources(client);
    EnterState(client, ClientState::Retained);
  }
  client.clientGone = true;
  ClientSignal(client);
  ProcessWorkQueueZombies();
  lbxHooks.RemoveClosedClients();
  CloseDownConnection(client);
  // Taken back here, before Destroy runs, so WasLastClient sees a count without the departing
  // client.
  if (std::exchange(client.counted, false)) --clientTable.nClients;
}

// The server's own window manager does not keep the server in use, nor does its going end it.
bool WasLastClient(const ClientRec& client) {
  if (clientTable.nClients == 0) return !(SettingOn(Setting::ExitWithLastClient) && client.wmKind == WmKind::Local);
  // One client is left, and it is the local window manager: the departing one was the last that
  // counts.
  return clientTable.nClients == 1 && client.wmKind == WmKind::None && desktopHooks.LocalWindowManagerActive();
}

void FreeRecord(ClientRec& client) {
  // Code that let other work run in between, such as ProcEstablishConnection, learns from this
  // that its client is gone.
  if (clientTable.requestingClient == &client) clientTable.requestingClient = nullptr;
  const std::unique_ptr<ClientRec> record{std::exchange(clientTable.slots[client.index], nullptr)};
  // Lowers the limit past empty slots: with 0, 1 and 4 in use it is 5, and freeing 4 brings it to
  // 2. It stops at 1, for the server's slot.
  while (clientTable.currentMaxClients > 1 && !clientTable.slots[clientTable.currentMaxClients - 1])
    --clientTable.currentMaxClients;
}

void Destroy(ClientRec& client) {
  // Retained clients and those that never finished set-up are not Running, so their end does not
  // count as the last client's going.
  if (client.clientState == ClientState::Running && WasLastClient(client)) {
    if (!std::exchange(dispatchState.suppressLastClientAction, false)) desktopHooks.HandleLastClientGone(client);
  }
  EnterState(client, ClientState::Gone);
  FreeClientResources(client);
  FreeRecord(client);
  graphicsHooks.ClientClosed();
}

Status ProcKillClient(ClientRec& client, const KillClientReq& request) {
  const XID resource = request.resource;
  if (resource == kAllTemporary) {
    CloseDownRetainedResources();
    return Success;
  }
  ClientRec* owner = LookupClient(resource, client);
  if (!owner) return client.Fail(BadValue, resource);
  // The owner may be the calling client itself and its record freed here, so nothing reads
  // `client` afterwards.
  CloseDownClient(*owner);
  return Success;
}

Status ProcSetCloseDownMode(ClientRec& client, const SetCloseDownModeReq& request) {
  if (request.mode > CloseDownMode::RetainTemporary) return client.Fail(BadValue, request.mode);
  client.closeDownMode = request.mode;
  return Success;
}

Status ProcNoOperation(ClientRec&, const NoOperationReq&, std::span<uint8_t>) { return Success; }

}  // namespace

ClientRec::ClientRec(int clientIndex) : index(clientIndex), clientAsMask(XID(clientIndex) << kClientIdShift) {}

ClientRec::~ClientRec() { DestroyPrivateObjects(PrivateKind::Client, devPrivates, privateLen); }

ClientRec* NextAvailableClient(std::unique_ptr<OsCommRec> connection) {
  // The search starts behind slot 0, which belongs to the server.
  const auto slot = std::find(clientTable.slots.begin() + 1, clientTable.slots.end(), nullptr);
  if (slot == clientTable.slots.end()) return nullptr;
  ClientRec* const made = NewClientRecord(static_cast<int>(slot - clientTable.slots.begin()));
  if (!made) return nullptr;
  ClientRec& client = *(*slot = made);
  if (!InitClientResources(client)) {
    delete std::exchange(*slot, nullptr);  // the caller refuses the connection
    return nullptr;
  }
  clientTable.currentMaxClients = std::max(clientTable.currentMaxClients, client.index + 1);
  client.osPrivate = std::move(connection);
  client.readRequest = &ReadRequestFromClient;
  CacheRootWindow(client);
  traceHooks.InitClientTrace(client);
  // Installs the set-up vector; the client state stays Initial until the set-up code changes it.
  ExpectConnectionPrefix(client);
  TellClientState(client);
  return &client;
}

void CloseDownClient(ClientRec& client) {
  // The hooks and callbacks below can lead back here for the same client, and `closing` stops that
  // second entry.
  if (client.closing || client.IsServer()) return;
  // A client already disconnected is destroyed whatever its mode. That is how a second call gets
  // rid of a retained one.
  const bool destroy = client.clientGone || client.closeDownMode == CloseDownMode::DestroyAll;
  client.closing = true;
  if (!client.clientGone) Disconnect(client, !destroy);
  // With DestroyAll and an awake client, both stages happen in this one call. The record is gone
  // after Destroy, so `closing` is not reset on this path.
  if (destroy && !ClientIsAsleep(client)) return Destroy(client);
  client.closing = false;
  // Set for a sleeping client that is to be destroyed, and clear for a retained one, whose record
  // simply stays.
  client.closeOnWakeup = destroy;
  if (destroy) ClientSignal(client);
}

void KillAllClients() { ForEachClient(CloseDownClient); }

void CloseDownRetainedResources() {
  ForEachClient([](ClientRec& client) {
    // Clients with RetainPermanent are passed over; they need a KillClient that names one of their
    // resources.
    if (client.clientGone && client.closeDownMode == CloseDownMode::RetainTemporary) CloseDownClient(client);
  });
}

// Frees nothing, so the caller may go on using the client.
void MarkClientException(ClientRec& client) {
  client.noClientException = CloseClient;
  MarkConnectionBroken(client);
}

void CreateServerClient() {
  // Overwrites the slots without freeing what they point to, so the earlier records must be gone
  // by now.
  clientTable = {};
  try {
    clientTable.slots[0] = new ClientRec(0);
  } catch (const std::bad_alloc&) {
    ReportServerFatalError(Message::NoServerClient);
  }
  ServerClient().closeDownMode = CloseDownMode::RetainPermanent;
}

void FreeRetainedClients() { ForEachClient(FreeRecord); }

// CloseDownClient turns the server's client away, so its record is freed directly.
void FreeServerClient() { FreeRecord(ServerClient()); }

void RegisterClientRequests() {
  static constexpr RequestEntry kRequests[] = {
      Handle<ProcKillClient>(),
      Handle<ProcSetCloseDownMode>(),
      Handle<ProcNoOperation>(),
  };
  RegisterRequests(kRequests);
}

}  // namespace xserver
