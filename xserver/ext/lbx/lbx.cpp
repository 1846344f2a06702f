#include "xserver/ext/lbx/lbx.h"

#include <algorithm>
#include <string>
#include <vector>

#include "xserver/core/connection/client_io.h"
#include "xserver/core/connection/connection.h"
#include "xserver/core/connection/proxy_link.h"
#include "xserver/core/connection/request_reader.h"
#include "xserver/core/connection/setup.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/hooks/trace_hooks.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/records/window.h"
#include "xserver/core/report/report.h"
#include "xserver/core/resources/atoms.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/scheduler/work_queue.h"
#include "xserver/core/windows/window_attributes.h"
#include "xserver/ext/lbx/colormaps.h"
#include "xserver/ext/lbx/compact_requests.h"
#include "xserver/ext/lbx/extension_record.h"
#include "xserver/ext/lbx/proxy.h"
#include "xserver/ext/lbx/tags.h"

namespace xserver {
namespace {

using namespace lbx;

constexpr std::string_view kName = "LBX";
constexpr int kEventCount = 2;
constexpr int kErrorCount = 1;
constexpr uint8_t kEstablishConnection = 2;

// The first word after the header, which most requests carry.
uint32_t FirstWord(const ClientRec& client) {
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  return in.U32();
}

Status ProcLbxQueryVersion(ClientRec& client) {
  if (client.requestLength != 1) return BadLength;
  LbxReply reply = ReplyWriter(client);
  reply.U16(kMajorVersion).U16(kMinorVersion);
  return FinishReply(client, reply);
}

int FreeProxyId() {
  for (int id = 1; id <= kMaxProxies; ++id) {
    if (!LbxFindProxy(id)) return id;
  }
  return 0;
}

Status ProcLbxStartProxy(ClientRec& client) {
  if (client.requestLength < 1) return BadLength;
  if (LbxClientOf(client)) return lbxState.badLbxClient;
  const int proxyId = FreeProxyId();
  if (proxyId == 0) return BadAlloc;
  std::optional<Negotiation> negotiation = LbxOptionParse(client.Request().subspan(4));
  const bool malformed = !negotiation;
  if (malformed) negotiation.emplace();
  std::optional<DeltaCaches> caches = DeltaCaches::Make(negotiation->options);
  if (!caches) return BadAlloc;
  void* compressor = nullptr;
  const LbxStreamOps& streamOps = negotiation->options.streamOps;
  if (streamOps.Enabled()) {
    compressor = streamOps.init(client.osPrivate->fd, streamOps.argument);
    if (!compressor) return BadAlloc;
  }
  MakeClientGrabImpervious(client);

  LbxReply reply =
      ReplyWriter(client, malformed ? kMalformedOptionCount : static_cast<uint8_t>(negotiation->options.optionCount));
  reply.Bytes(negotiation->reply);
  FinishReply(client, reply);

  // From here on the connection is the proxy's stream.
  auto& proxies = lbxState.proxies;
  // LbxReplyCallback hears of replies while a proxy exists.
  if (proxies.empty()) AddCallback(&ReplyCallback, LbxReplyCallback, nullptr);
  const bool compressed = compressor != nullptr;
  proxies.push_front(std::make_unique<LbxProxy>(client, proxyId, ++lbxState.proxySerialCounter, negotiation->options,
                                                std::move(*caches), compressor));
  if (compressed && lbxState.compressedProxyCount++ == 0) QueueWorkProc(&LbxPollCompressedInput);
  return Success;
}

Status ProcLbxStopProxy(ClientRec& client) {
  if (client.requestLength != 1) return BadLength;
  const LbxClient* lbxClient = LbxClientOf(client);
  if (!lbxClient || lbxClient->id != 0) return lbxState.badLbxClient;
  lbxClient->proxy->Stop();
  return Success;
}

// The answers of the policy for clients that failed authorization.
bool IsUnauthorizedPolicy(Admission admission) {
  return admission == Admission::AdmittedAnyway || admission == Admission::AskUser || admission == Admission::Refused;
}

Status ProcLbxEstablishConnection(ClientRec& client) {
  client.admittedAsLocal = false;
  base::ByteReader in = RequestReader(client);
  in.Skip(6);  // the header, the byte order and a pad
  const uint16_t major = in.U16();
  const uint16_t minor = in.U16();
  const uint16_t nameLength = in.U16();
  const uint16_t dataLength = in.U16();
  in.Skip(2);
  const std::string_view protocol = in.Text(nameLength);
  in.Skip(PadToUnit(size_t{nameLength}) - nameLength);
  const size_t dataAt = in.Position();
  const base::ByteSpan data = in.Bytes(dataLength);
  if (!in) return LbxSendConnSetup(client, FormatMessageString(Message::ProtocolVersionMismatch));
  if (major != kProtocolMajor || minor != kProtocolMinor)
    return LbxSendConnSetup(client, FormatMessageString(Message::ProtocolVersionMismatch));
  // Admission as for any client; one behind a proxy is never more trusted than the proxy.
  Admission admission = ClientAuthorized(client, protocol, data);
  if (IsUnauthorizedPolicy(admission) && AdmitIfLocal(client)) admission = Admission::Admitted;
  if (traceHooks.traceRunning) {
    // With its true length, and without the secret.
    base::ByteVector request(client.Request().begin(), client.Request().end());
    request[2] = static_cast<uint8_t>(client.requestLength);
    request[3] = static_cast<uint8_t>(client.requestLength >> 8);
    std::fill(request.begin() + static_cast<ptrdiff_t>(dataAt), request.end(), 0);
    traceHooks.TraceConnectionOpen(client, request);
  }
  if (client.clientState == ClientState::CheckingSecurity) {
    client.clientState = ClientState::CheckedSecurity;
    return Success;
  }
  if (client.clientState == ClientState::Authenticating) return Success;
  const std::optional<std::string> reason = RefusalReason(client, admission);
  if (clientTable.requestingClient != &client) return Success;
  return LbxSendConnSetup(client, reason);
}

Status ProcLbxNewClient(ClientRec& client) {
  LbxProxy* proxy = ProxyOfRequester(client);
  if (!proxy) return lbxState.badLbxClient;
  if (client.requestLength < 2) return BadLength;
  const uint32_t id = FirstWord(client);
  if (id == 0) return client.Fail(lbxState.badLbxClient, id);
  if (proxy->IsFull()) return BadAlloc;
  if (proxy->FindClient(id)) return client.Fail(lbxState.badLbxClient, id);
  ClientRec* carried = proxy->AllocClientConnection();
  if (!carried) return BadAlloc;
  // The core has it expect its connection prefix, which is answered here in the proxy's short form.
  static RequestVector initialVector = [&] {
    RequestVector vector = *carried->requestVector;
    vector[kEstablishConnection] = &ProcLbxEstablishConnection;
    return vector;
  }();
  carried->requestVector = &initialVector;
  if (!proxy->AddClient(*carried, id)) {
    CloseDownClient(*carried);
    return BadAlloc;
  }
  AppendFakeRequest(*carried, client.Request().subspan(8));
  LbxNotePendingRequest(*carried);
  return Success;
}

Status ProcLbxCloseClient(ClientRec& client) {
  const LbxClient* lbxClient = LbxClientOf(client);
  if (!lbxClient) return lbxState.badLbxClient;
  if (client.requestLength != 2) return BadLength;
  if (FirstWord(client) != lbxClient->id) return client.Fail(lbxState.badLbxClient, FirstWord(client));
  return CloseClient;
}

// These three touch only the requester's own sequence number and connection, and serve any client.
Status ProcLbxModifySequence(ClientRec& client) {
  if (client.requestLength != 2) return BadLength;
  client.sequence += static_cast<int32_t>(FirstWord(client)) - 1;
  return Success;
}

Status ProcLbxAllowMotion(ClientRec& client) {
  --client.sequence;
  LbxProxy* proxy = ProxyOfRequester(client);
  if (!proxy) return lbxState.badLbxClient;
  if (client.requestLength != 2) return BadLength;
  proxy->motionAllowance() += static_cast<int32_t>(FirstWord(client));
  return Success;
}

Status ProcLbxQueryExtension(ClientRec& client) {
  if (client.requestLength < 2) return BadLength;
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  const std::string_view name = in.Text(in.U32());
  if (!in) return BadLength;
  const LbxExtensionRecord* record = LbxFindExtension(name);
  // Hidden extensions stay hidden, as they do from the core request.
  const ExtensionEntry* entry = record ? ExtensionOfOpcode(static_cast<uint8_t>(record->opcode)) : nullptr;
  if (entry && !ExtensionVisibleTo(*entry, client)) record = nullptr;
  const int requestCount = record ? record->requestCount : 0;
  LbxReply reply = ReplyWriter(client, static_cast<uint8_t>(requestCount));
  if (record) {
    reply.U8(1).U8(static_cast<uint8_t>(record->opcode)).U8(static_cast<uint8_t>(record->eventBase));
    reply.U8(static_cast<uint8_t>(record->errorBase));
  }
  reply.Zeros(kReplySize - reply.Size());
  // Each mask takes a bit a request, padded to whole units.
  const size_t maskSize = (static_cast<size_t>(requestCount) + 7) / 8;
  const size_t paddedMask = PadToUnit(maskSize);
  if (requestCount > 0) {
    for (const std::vector<uint8_t>* mask : {&record->replyMask, &record->eventMask})
      reply.Bytes(std::span(*mask).first(maskSize)).Zeros(paddedMask - maskSize);
    reply.PatchU32(4, static_cast<uint32_t>(2 * paddedMask / kUnitSize));
  }
  if (reply.Tracing()) {
    const base::ByteSpan traced = reply.Trace().View();
    traceHooks.TraceReply(client, traced.first(kReplySize));
    for (size_t mask = 0; requestCount > 0 && mask < 2; ++mask)
      traceHooks.TraceMessageData(client, traced.subspan(kReplySize + mask * paddedMask, maskSize));
  }
  WriteToClient(client, reply.Wire().View());
  return client.noClientException;
}

Status ProcLbxBeginLargeRequest(ClientRec& client) {
  --client.sequence;
  if (client.requestLength != 2) return BadLength;
  return PrepareLargeReqBuffer(client, uint64_t{FirstWord(client)} * kUnitSize) ? Success : BadAlloc;
}

Status ProcLbxLargeRequestData(ClientRec& client) {
  --client.sequence;
  if (client.requestLength < 1) return BadLength;
  return AppendToLargeReqBuffer(client, client.Request().subspan(4)) ? Success : BadAlloc;
}

Status ProcLbxEndLargeRequest(ClientRec& client) {
  --client.sequence;
  if (client.requestLength != 1) return BadLength;
  return BadAlloc;  // no whole large request came before it
}

Status ProcLbxInternAtoms(ClientRec& client) {
  const LbxClient* lbxClient = LbxClientOf(client);
  if (!lbxClient || lbxClient->id != 0) return lbxState.badLbxClient;
  if (client.requestLength < 1) return BadLength;
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  const uint16_t count = in.U16();
  std::vector<Atom> atoms;
  for (uint16_t index = 0; index < count; ++index) {
    const std::string_view name = in.Text(in.U16());
    if (!in) return BadLength;
    const Atom atom = MakeAtom(name, true);
    if (atom == kNone) return BadAlloc;
    atoms.push_back(atom);
  }
  LbxReply reply = ReplyWriter(client);
  for (const Atom atom : atoms) reply.U32(atom);
  return FinishReply(client, reply);
}

Status ProcLbxGetWinAttrAndGeom(ClientRec& client) {
  if (client.requestLength != 2) return BadLength;
  WindowRec* window = SecurityLookupWindow(FirstWord(client), client, Access::Read);
  if (!window) return BadWindow;
  const GetWindowAttributesReply attributes = GetWindowAttributes(*window, client);
  LbxReply reply = ReplyWriter(client, static_cast<uint8_t>(attributes.backingStore));
  reply.U32(attributes.visual).U16(static_cast<uint16_t>(attributes.windowClass));
  reply.U8(static_cast<uint8_t>(attributes.bitGravity)).U8(static_cast<uint8_t>(attributes.winGravity));
  reply.U32(attributes.backingPlanes).U32(attributes.backingPixel);
  reply.U8(attributes.saveUnder).U8(attributes.mapInstalled).U8(static_cast<uint8_t>(attributes.mapState));
  reply.U8(attributes.overrideRedirect).U32(attributes.colormap);
  reply.U32(attributes.allEventMasks).U32(attributes.yourEventMask).U16(attributes.doNotPropagateMask).U16(0);
  const WindowRec* root = RootWindow();
  reply.U32(root ? root->id : kNone);
  reply.I16(static_cast<int16_t>(window->origin.x - window->borderWidth));
  reply.I16(static_cast<int16_t>(window->origin.y - window->borderWidth));
  reply.U16(window->width).U16(window->height).U16(window->borderWidth).U8(window->depth).U8(0);
  return FinishReply(client, reply);
}

Status ProcLbxSync(ClientRec& client) {
  --client.sequence;
  LbxReply reply = ReplyWriter(client);
  return FinishReply(client, reply);
}

Status ProcLbxNotDispatched(ClientRec&) { return BadRequest; }

// The fields that a client of the other byte order sends in its order, by request.
struct SwapLayout {
  std::initializer_list<uint8_t> words;
  std::initializer_list<uint8_t> halves;
};

struct LbxRequest {
  Minor minor;
  RequestProc run;
  SwapLayout swap;
  Status (*swapTail)(ClientRec&) = nullptr;  // for a layout that depends on the request's own values
};

Status SwapInternAtoms(ClientRec& client) {
  base::ByteReader in = RequestReader(client);
  in.Skip(4);
  std::span<uint8_t> bytes = client.Request();
  if (bytes.size() < 6) return BadLength;
  std::swap(bytes[4], bytes[5]);
  const uint16_t count = base::ByteReader{bytes.subspan(4)}.U16();
  size_t at = 6;
  for (uint16_t index = 0; index < count; ++index) {
    if (at + 2 > bytes.size()) return BadLength;
    std::swap(bytes[at], bytes[at + 1]);
    at += 2 + base::ByteReader{bytes.subspan(at)}.U16();
  }
  return Success;
}

Status SwapChangeProperty(ClientRec& client) {
  // The data stay with the proxy, so there is nothing behind the fields.
  return client.requestLength > 5 ? Success : BadLength;
}

const LbxRequest kRequests[] = {
    {Minor::QueryVersion, &ProcLbxQueryVersion, {}},
    {Minor::StartProxy, &ProcLbxStartProxy, {}},
    {Minor::StopProxy, &ProcLbxStopProxy, {}},
    {Minor::Switch, &ProcLbxNotDispatched, {}},
    {Minor::NewClient, &ProcLbxNewClient, {{4}, {}}},
    {Minor::CloseClient, &ProcLbxCloseClient, {{4}, {}}},
    {Minor::ModifySequence, &ProcLbxModifySequence, {{4}, {}}},
    {Minor::AllowMotion, &ProcLbxAllowMotion, {{4}, {}}},
    {Minor::IncrementPixel, &ProcLbxIncrementPixel, {{4, 8}, {}}},
    {Minor::Delta, &ProcLbxNotDispatched, {}},
    {Minor::GetModifierMapping, &ProcLbxGetModifierMapping, {}},
    {Minor::InvalidateTag, &ProcLbxInvalidateTag, {{4}, {}}},
    {Minor::PolyPoint, &ProcLbxPolyShape, {}, &SwapCompactIds},
    {Minor::PolyLine, &ProcLbxPolyShape, {}, &SwapCompactIds},
    {Minor::PolySegment, &ProcLbxPolyShape, {}, &SwapCompactIds},
    {Minor::PolyRectangle, &ProcLbxPolyShape, {}, &SwapCompactIds},
    {Minor::PolyArc, &ProcLbxPolyShape, {}, &SwapCompactIds},
    {Minor::FillPoly, &ProcLbxPolyShape, {}, &SwapCompactIds},
    {Minor::PolyFillRectangle, &ProcLbxPolyShape, {}, &SwapCompactIds},
    {Minor::PolyFillArc, &ProcLbxPolyShape, {}, &SwapCompactIds},
    {Minor::GetKeyboardMapping, &ProcLbxGetKeyboardMapping, {}},
    {Minor::QueryFont, &ProcLbxQueryFont, {{4}, {}}},
    {Minor::ChangeProperty, &ProcLbxChangeProperty, {{4, 8, 12, 20}, {}}, &SwapChangeProperty},
    {Minor::GetProperty, &ProcLbxGetProperty, {{4, 8, 12, 20, 24}, {}}},
    {Minor::TagData, &ProcLbxTagData, {{4, 8}, {}}},
    {Minor::CopyArea, &ProcLbxCopyArea, {}, &SwapCompactIds},
    {Minor::CopyPlane, &ProcLbxCopyArea, {{4}, {}}, &SwapCompactIds},
    {Minor::PolyText8, &ProcLbxText, {}, &SwapCompactIds},
    {Minor::PolyText16, &ProcLbxText, {}, &SwapCompactIds},
    {Minor::ImageText8, &ProcLbxText, {}, &SwapCompactIds},
    {Minor::ImageText16, &ProcLbxText, {}, &SwapCompactIds},
    {Minor::QueryExtension, &ProcLbxQueryExtension, {{4}, {}}},
    {Minor::PutImage, &ProcLbxPutImage, {}},
    {Minor::GetImage, &ProcLbxGetImage, {{4, 16}, {8, 10, 12, 14}}},
    {Minor::BeginLargeRequest, &ProcLbxBeginLargeRequest, {{4}, {}}},
    {Minor::LargeRequestData, &ProcLbxLargeRequestData, {}},
    {Minor::EndLargeRequest, &ProcLbxEndLargeRequest, {}},
    {Minor::InternAtoms, &ProcLbxInternAtoms, {}, &SwapInternAtoms},
    {Minor::GetWinAttrAndGeom, &ProcLbxGetWinAttrAndGeom, {{4}, {}}},
    {Minor::GrabCmap, &ProcLbxGrabCmap, {{4}, {}}},
    {Minor::ReleaseCmap, &ProcLbxReleaseCmap, {{4}, {}}},
    {Minor::AllocColor, &ProcLbxAllocColor, {{4, 8}, {12, 14, 16}}},
    {Minor::Sync, &ProcLbxSync, {}},
};

const LbxRequest* FindRequest(const ClientRec& client) {
  const auto found = std::ranges::find(kRequests, static_cast<Minor>(client.MinorOpcode()), &LbxRequest::minor);
  return found == std::end(kRequests) ? nullptr : &*found;
}

Status ProcLbxDispatch(ClientRec& client) {
  const LbxRequest* request = FindRequest(client);
  return request ? request->run(client) : BadRequest;
}

Status SProcLbxDispatch(ClientRec& client) {
  const LbxRequest* request = FindRequest(client);
  if (!request) return BadRequest;
  std::span<uint8_t> bytes = client.Request();
  if (bytes.size() >= kUnitSize) std::swap(bytes[2], bytes[3]);
  for (const uint8_t at : request->swap.words) {
    if (at + 4u > bytes.size()) return BadLength;
    std::reverse(bytes.begin() + at, bytes.begin() + at + 4);
  }
  for (const uint8_t at : request->swap.halves) {
    if (at + 2u > bytes.size()) return BadLength;
    std::swap(bytes[at], bytes[at + 1u]);
  }
  return request->swapTail ? request->swapTail(client) : Success;
}

void LbxResetProc(ExtensionEntry&) {
  LbxResetTags();
  lbxState.proxySerialCounter = 0;
}

}  // namespace

void LbxExtensionInit() {
  LbxInstallExtensionRecord();  // for a server whose start-up has not done so
  lbxState.proxies.clear();
  lbxState.proxySerialCounter = 0;
  lbxState.compressedProxyCount = 0;
  const ExtensionEntry* extension = AddExtension({.name = kName,
                                                  .eventCount = kEventCount,
                                                  .errorCount = kErrorCount,
                                                  .run = &ProcLbxDispatch,
                                                  .swap = &SProcLbxDispatch,
                                                  .closeDown = &LbxResetProc,
                                                  .minorOpcode = StandardMinorOpcode});
  if (!extension) return;
  lbxState.majorOpcode = extension->majorOpcode;
  lbxState.eventBase = extension->eventBase;
  lbxState.badLbxClient = extension->Error(0);
  LbxInitTagsAndFonts();
  if (!LbxColormapInit()) return;
  DeclareExtensionSecurity(kName, true);
}

}  // namespace xserver
