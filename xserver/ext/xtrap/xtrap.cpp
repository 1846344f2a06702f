#include "xserver/ext/xtrap/xtrap.h"

#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/report/report.h"
#include "xserver/core/resources/atoms.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/ext/xtrap/trap_state.h"

namespace xserver {
namespace xtrap {
namespace {

constexpr std::string_view kName = "DEC-XTRAP";
constexpr int kScreenCount = 1;

uint16_t KnownProtocol(uint16_t protocol) { return protocol == kProtocol32 ? kProtocol32 : kProtocol31; }

Environment& Own(ClientRec& client) { return *trapState.Of(client); }

Status ProcReset(ClientRec& client, const PlainReq<Minor::Reset>&, std::span<uint8_t>) {
  return ResetConfiguration(Own(client));
}

Status ProcGetAvailable(ClientRec& client, const ProtocolReq<Minor::GetAvailable>& request, std::span<uint8_t>) {
  Environment& environment = Own(client);
  environment.protocol = KnownProtocol(request.protocol);
  return SendReply(client, GetAvailableReply{.majorOpcode = trapState.majorOpcode,
                                             .eventBase = trapState.eventBase,
                                             .protocol = environment.protocol,
                                             .pointerX = trapState.lastSimulated.x,
                                             .pointerY = trapState.lastSimulated.y});
}

Status ProcConfig(ClientRec& client, const ConfigReq& request, std::span<uint8_t>) {
  return Configure(Own(client), request.configuration);
}

Status ProcStartTrap(ClientRec& client, const PlainReq<Minor::StartTrap>&, std::span<uint8_t>) {
  StartTrap(Own(client));
  return Success;
}

Status ProcStopTrap(ClientRec& client, const PlainReq<Minor::StopTrap>&, std::span<uint8_t>) {
  StopTrap(Own(client));
  return Success;
}

Status ProcGetCurrent(ClientRec& client, const PlainReq<Minor::GetCurrent>&, std::span<uint8_t>) {
  const Environment& environment = Own(client);
  if (environment.protocol == kProtocol32) return SendReply(client, environment.current);
  return SendReply(client, CurrentState31{.state = environment.current});
}

Status ProcGetStatistics(ClientRec& client, const PlainReq<Minor::GetStatistics>&, std::span<uint8_t>) {
  const Environment& environment = Own(client);
  if (!environment.Wants(Flag::Statistics) || !environment.statistics) return trapState.Error(kBadStatistics);
  const Statistics& statistics = *environment.statistics;
  if (environment.protocol == kProtocol32) return SendReply(client, statistics);
  Statistics31 older{.requests = statistics.requests};
  std::copy_n(statistics.events.begin(), kEventTypesTrapped, older.events.begin());
  return SendReply(client, older);
}

Status ProcSimulateXEvent(ClientRec& client, const SimulateXEventReq& request, std::span<uint8_t>) {
  if (request.screen >= kScreenCount) return trapState.Error(kBadScreen);
  if (request.type < EventType::KeyPress || request.type > EventType::MotionNotify)
    return client.Fail(BadValue, request.type);
  // Any detail is passed on; the devices keep a state for every key code and button number.
  const DeviceEvent event{.type = request.type,
                          .detail = request.detail,
                          .time = GetTimeInMillis(),
                          .rootX = request.x,
                          .rootY = request.y};
  if (request.type == EventType::MotionNotify) {
    trapState.lastSimulated = {request.x, request.y};
    if (!TheScreen().SetCursorPosition(TheScreen(), request.x, request.y, false)) return BadImplementation;
  }
  DeviceIntRec& device = IsKeyboardEvent(static_cast<int>(request.type)) ? *inputInfo.keyboard : *inputInfo.pointer;
  device.realInputProc(event, device);
  return Success;
}

Status ProcGetVersion(ClientRec& client, const ProtocolReq<Minor::GetVersion>& request, std::span<uint8_t>) {
  Environment& environment = Own(client);
  environment.protocol = KnownProtocol(request.protocol);
  return SendReply(client, GetVersionReply{.protocol = environment.protocol});
}

Status ProcGetLastInpTime(ClientRec& client, const PlainReq<Minor::GetLastInpTime>&, std::span<uint8_t>) {
  return SendReply(client, GetLastInpTimeReply{.lastInput = Own(client).lastInput});
}

constexpr RequestEntry kRequests[] = {
    Handle<ProcReset>(),      Handle<ProcGetAvailable>(),  Handle<ProcConfig>(),        Handle<ProcStartTrap>(),
    Handle<ProcStopTrap>(),   Handle<ProcGetCurrent>(),    Handle<ProcGetStatistics>(), Handle<ProcSimulateXEvent>(),
    Handle<ProcGetVersion>(), Handle<ProcGetLastInpTime>()};

constexpr size_t kShortestRequest = 8;

// The first request of a client, whatever it is, gives it its environment: one too short for any request does not.
Status EnsureEnvironment(ClientRec& client) {
  if (client.Request().size() < kShortestRequest) return BadLength;
  return trapState.Of(client) ? Success : CreateEnvironment(client);
}

Status XETrapDispatch(ClientRec& client) {
  if (const Status status = EnsureEnvironment(client); status != Success) return status;
  return RunMinorRequest(kRequests, client);
}

// In the other byte order too, the environment comes before the minor opcode and the length are looked at.
Status SwapXETrapRequest(ClientRec& client) {
  if (const Status status = EnsureEnvironment(client); status != Success) return status;
  return SwapMinorRequest(kRequests, client);
}

void XETrapReset(ExtensionEntry&) {
  for (auto& environment : trapState.environments) {
    if (environment) FreeResource(environment->resource);
  }
  trapState = {};
}

}  // namespace
}  // namespace xtrap

void DEC_XTRAPInit() {
  using namespace xtrap;
  const ExtensionEntry* entry = AddExtension({.name = kName,
                                              .eventCount = kEventCount,
                                              .errorCount = kErrorCount,
                                              .run = XETrapDispatch,
                                              .swap = SwapXETrapRequest,
                                              .closeDown = XETrapReset,
                                              .minorOpcode = StandardMinorOpcode});
  if (!entry) {
    ReportWarningMessage(nullptr, Message::TrapRegistrationFailed, kName);
    return;
  }
  trapState.majorOpcode = entry->majorOpcode;
  trapState.eventBase = entry->eventBase;
  trapState.errorBase = entry->errorBase;
  eventSwapVector[entry->eventBase + kDataEvent] = SwapBytesAs<DataEvent>;
  const Atom atom = MakeAtom(kName);
  trapState.type = CreateNewResourceType(&DestroyEnvironment);
  if (!atom || !trapState.type)
    ReportWarningMessage(nullptr, Message::TrapSetupFailed, kName, atom, 0, trapState.type.word);
}

}  // namespace xserver
