#include "xserver/core/dispatch/dispatch.h"

#include <new>

#include "xserver/core/connection/client_io.h"
#include "xserver/core/connection/request_reader.h"
#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/hooks/graphics_hooks.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/scheduler/wait_handlers.h"

namespace xserver {
namespace {

Status RunCurrentRequest(ClientRec& client, int size) {
  if (size > kMaxBigRequestLength * static_cast<int>(kUnitSize)) return BadLength;
  try {
    RememberCurrentRequest(client);
    return (*client.requestVector)[client.MajorOpcode()](client);
  } catch (const std::bad_alloc&) {
    return BadAlloc;
  }
}

// Reading a request and running it can both close the client, or hand the turn to another one.
ClientRec* ClientInTurn() {
  ClientRec* client = clientTable.requestingClient;
  return client && !client->clientGone ? client : nullptr;
}

// False when the turn is over.
bool ServeOneRequest() {
  // A device event that a window procedure delivered meanwhile goes out now, not at the end of the turn.
  FlushIfCriticalOutputPending();
  ClientRec* client = ClientInTurn();
  if (!client) return false;
  const int size = client->noClientException == Success ? client->readRequest(*client) : -1;
  client = ClientInTurn();
  if (client && size < 0) CloseDownClient(*client);
  if (!client || size <= 0) return false;

  ++client->sequence;
  const uint8_t majorOpcode = client->MajorOpcode();
  if (majorOpcode != graphicsHooks.batchedOpcode) FlushBatchedDrawing();
  const Status status = RunCurrentRequest(*client, size);
  if (client != ClientInTurn()) return false;
  if (status == CloseClient || client->noClientException != Success) {
    CloseDownClient(*client);
    return false;
  }
  if (status != Success)
    SendErrorToClient(*client, majorOpcode, MinorOpcodeOfRequest(*client), client->errorValue, status);
  return status == Success && !dispatchState.isItTimeToYield;
}

void ServeTurn(ClientRec& client) {
  dispatchState.isItTimeToYield = false;
  clientTable.requestingClient = &client;
  while (ServeOneRequest()) {
  }
  FlushBatchedDrawing(FlushReason::EndOfTurn);
  clientTable.requestingClient = nullptr;
  FlushAllOutput();
}

}  // namespace

void RaiseDispatchException(uint8_t bits) {
  dispatchState.exception |= bits;
  dispatchState.isItTimeToYield = true;
  InterruptWait();
}

void ServeReadyClients() {
  const std::vector<int> ready = ChooseReadyClients();
  for (auto index = ready.rbegin(); index != ready.rend() && dispatchState.exception == 0; ++index) {
    if (dispatchState.grabState == ServerGrabState::Kickout) break;
    ClientRec* client = clientTable.slots[*index];
    if (client && IsStillReady(*client)) ServeTurn(*client);
  }
  if (dispatchState.grabState == ServerGrabState::Kickout) dispatchState.grabState = ServerGrabState::Active;
  dispatchState.exception &= static_cast<uint8_t>(~DispatchException::PriorityChange);
}

void ResetCurrentRequest(ClientRec& client) {
  UnreadCurrentRequest(client);
  --client.sequence;
}

void SuspendCurrentRequest(ClientRec& client) {
  ResetCurrentRequest(client);
  IgnoreClient(client);
}

}  // namespace xserver
