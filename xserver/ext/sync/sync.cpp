/*
 * Registers the SYNC extension and answers its requests about counters and client priorities,
 * while the alarm and await handlers in the same table come from their own headers. A request
 * enters through ProcSyncDispatch, which first brings the server time counter up to date and then
 * lets the table find the handler. Counters live in the resource table under
 * registration.counterType, so handlers reach them by id and destroy them through FreeResource.
 * SyncExtensionInit makes the resource types and the time counter before it adds the extension,
 * because the handlers use both without checking that they exist.
 */
#include "xserver/ext/sync/sync.h"

#include "base/byte_writer.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/ext/sync/alarm.h"
#include "xserver/ext/sync/await.h"
#include "xserver/ext/sync/server_time_counter.h"

namespace xserver {
namespace sync {
namespace {

struct CounterLookup {
  Status status;
  SyncCounter* counter = nullptr;
};

// The counter is null unless the status is Success. Both failures have already gone through
// client.Fail with the id, so callers just hand the status on. Any access other than Read is
// refused for a system counter, which keeps set, change and destroy requests away from SERVERTIME.
CounterLookup LookupCounter(ClientRec& client, XID id, Access access) {
  SyncCounter* counter = LookupIDByType(id, registration.counterType);
  if (!counter) return {client.Fail(registration.Error(kBadCounter), id)};
  if (access != Access::Read && counter->IsSystemCounter()) return {client.Fail(BadAccess, id)};
  return {Success, counter};
}

Status ProcSyncInitialize(ClientRec& client, const InitializeReq&) { return SendReply(client, InitializeReply{}); }

Status ProcSyncListSystemCounters(ClientRec& client, const ListSystemCountersReq&) {
  constexpr std::string_view kName = ServerTimeCounter::kName;
  const WireValue resolution = WireValue::From(ServerTimeCounter::kResolution);
  // The server's own order is little-endian, so a swapped client is a big-endian one. The list is
  // written in the client's order from the start.
  base::ByteWriter list(client.swapped ? base::ByteOrder::Big : base::ByteOrder::Little);
  // One record takes 4 bytes of id, 8 of resolution, 2 of name length and the 10 letters of
  // SERVERTIME. That makes 24, a multiple of 4, so no padding follows; a name of another length
  // could need some.
  list.U32(ServerTimeCounter::current->Id()).I32(resolution.high).U32(resolution.low).U16(kName.size()).Text(kName);
  return SendReply(client, ListSystemCountersReply{.count = 1}, list.View());
}

Status ProcSyncCreateCounter(ClientRec& client, const CounterValueRequest<Minor::CreateCounter>& request) {
  // The id is checked before the counter is allocated, so a refused id leaves nothing to free.
  if (!LegalNewID(request.id, client)) return BadIDChoice;
  return AddResource(request.id, registration.counterType, new SyncCounter(request.id, request.value.Value()))
             ? Success
             : BadAlloc;
}

Status ProcSyncSetCounter(ClientRec& client, const CounterValueRequest<Minor::SetCounter>& request) {
  const auto [status, counter] = LookupCounter(client, request.id, Access::Write);
  if (status == Success) counter->Change(request.value.Value());
  return status;
}

Status ProcSyncChangeCounter(ClientRec& client, const CounterValueRequest<Minor::ChangeCounter>& request) {
  const auto [status, counter] = LookupCounter(client, request.id, Access::Write);
  if (status != Success) return status;
  // A sum that leaves the signed 64-bit range gives none: with the counter at 2^63 - 1, an amount
  // of 1 ends in BadValue, and the counter keeps its value.
  const auto value = CheckedSum(counter->Value(), request.value.Value());
  // An X error has room for one 32-bit value, so it carries the high word of the amount.
  if (!value) return client.Fail(BadValue, request.value.high);
  counter->Change(*value);
  return Success;
}

Status ProcSyncQueryCounter(ClientRec& client, const IdRequest<Minor::QueryCounter>& request) {
  const auto [status, counter] = LookupCounter(client, request.id, Access::Read);
  return status == Success ? SendReply(client, QueryCounterReply{.value = WireValue::From(counter->Value())}) : status;
}

Status ProcSyncDestroyCounter(ClientRec& client, const IdRequest<Minor::DestroyCounter>& request) {
  const Status status = LookupCounter(client, request.id, Access::Destroy).status;
  if (status == Success) FreeResource(request.id);
  return status;
}

// None stands for the requester itself. Null means that no client was found, which both callers
// turn into BadMatch.
ClientRec* ClientNamedBy(XID id, ClientRec& requester) {
  return id == kNone ? &requester : LookupClient(id, requester);
}

Status ProcSyncSetPriority(ClientRec& client, const SetPriorityReq& request) {
  ClientRec* target = ClientNamedBy(request.id, client);
  if (!target) return client.Fail(BadMatch, request.id);
  if (target->priority == request.priority) return Success;
  target->priority = request.priority;
  // The new priority may change whose turn it is, so the running client is asked to yield and the
  // dispatcher is told to look at the priorities again.
  dispatchState.isItTimeToYield = true;
  RaiseDispatchException(DispatchException::PriorityChange);
  return Success;
}

Status ProcSyncGetPriority(ClientRec& client, const IdRequest<Minor::GetPriority>& request) {
  const ClientRec* target = ClientNamedBy(request.id, client);
  return target ? SendReply(client, GetPriorityReply{.priority = target->priority}) : client.Fail(BadMatch, request.id);
}

// The entries stand in the order of Minor, from Initialize at 0 to GetPriority at 13. The run and
// swap paths share this table, so a new request needs its place in both the enum and here.
constexpr RequestEntry kRequests[] = {Handle<ProcSyncInitialize>(),     Handle<ProcSyncListSystemCounters>(),
                                      Handle<ProcSyncCreateCounter>(),  Handle<ProcSyncSetCounter>(),
                                      Handle<ProcSyncChangeCounter>(),  Handle<ProcSyncQueryCounter>(),
                                      Handle<ProcSyncDestroyCounter>(), Handle<ProcSyncAwait>(),
                                      Handle<ProcSyncCreateAlarm>(),    Handle<ProcSyncChangeAlarm>(),
                                      Handle<ProcSyncQueryAlarm>(),     Handle<ProcSyncDestroyAlarm>(),
                                      Handle<ProcSyncSetPriority>(),    Handle<ProcSyncGetPriority>()};

// The time moves before the request and not within it, so that no trigger fires while another is being set up.
Status ProcSyncDispatch(ClientRec& client) {
  ServerTimeCounter::current->CatchUp();
  return RunMinorRequest(kRequests, client);
}

Status SwapSyncRequest(ClientRec& client) { return SwapMinorRequest(kRequests, client); }

}  // namespace
}  // namespace sync

void SyncExtensionInit() {
  using namespace sync;
  registration.counterType = CreateNewResourceType(SyncCounter::Free);
  if (!registration.counterType || !CreateAlarmResourceTypes() || !CreateAwaitResourceType()) return;
  // The id is made for the server client, so the time counter does not belong to any ordinary
  // client's resources.
  const XID serverTime = FakeClientID(ServerClient().index);
  if (!AddResource(serverTime, registration.counterType, new ServerTimeCounter(serverTime))) return;

  const ExtensionEntry* entry = AddExtension({.name = "SYNC",
                                              .eventCount = kEventCount,
                                              .errorCount = kErrorCount,
                                              .run = ProcSyncDispatch,
                                              .swap = SwapSyncRequest,
                                              .closeDown = NothingToCloseDown,
                                              .minorOpcode = StandardMinorOpcode});
  if (!entry) return;
  registration.eventBase = entry->eventBase;
  registration.errorBase = entry->errorBase;
  // Event numbers count from the base that the server assigned, so the two kinds of event take the
  // slots eventBase + 0 and eventBase + 1.
  eventSwapVector[entry->eventBase + kCounterNotify] = SwapBytesAs<CounterNotifyEvent>;
  eventSwapVector[entry->eventBase + kAlarmNotify] = SwapBytesAs<AlarmNotifyEvent>;
}

}  // namespace xserver
