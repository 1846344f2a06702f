/*
 * Makes one proxy connection the shared input of many clients and carries their output back over
 * it. LbxReadRequestFromClient reads through the proxy's own client, lends the request to the
 * client whose turn it is, and obeys the Switch messages that change the turn. Requests of a
 * client that may not run yet are stashed in its own input and replayed after a queued wakeup. On
 * a compressed connection, Pack holds output blocks until FlushStream feeds them to the
 * compressor. `lbxState.clients`, indexed by client, must agree with the proxies' slots, and slot
 * 0 starts as the proxy's own client.
 */
#include "xserver/ext/lbx/proxy.h"

#include <algorithm>
#include <new>

#include "base/byte_reader.h"
#include "xserver/core/connection/client_io.h"
#include "xserver/core/connection/connection.h"
#include "xserver/core/connection/request_reader.h"
#include "xserver/core/connection/setup.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/hooks/trace_hooks.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/records/window.h"
#include "xserver/core/report/report.h"
#include "xserver/core/scheduler/work_queue.h"
#include "xserver/core/transport/socket_errors.h"
#include "xserver/core/transport/socket_table.h"
#include "xserver/core/transport/transport.h"
#include "xserver/ext/lbx/colormaps.h"
#include "xserver/ext/lbx/tags.h"

namespace xserver::lbx {
namespace {

constexpr uint8_t kConnectionAccepted = 1;
constexpr uint8_t kNormalChange = 1;
constexpr uint8_t kGroupChange = 2;         // the client belongs to an application group, whose screen it sees
constexpr uint16_t kGroupAnswerLength = 8;  // the id base, five words of the group's screen and its root's masks
constexpr uint16_t kNormalAnswerWords = 2;  // the id base and the masks of the one root
constexpr size_t kEventSize = 32;
// Traces are written in this order, whatever order the client on the wire uses.
constexpr base::ByteOrder kServerOrder = base::ByteOrder::Little;

// What a member of an application group sees of the screen: the group's values, and the screen's where the group
// names no visual or colormap of its own, as a direct connection's block shows them.
GroupDeltaInfo MemberView(ClientRec& client) {
  GroupDeltaInfo view = appGroupHooks.GetDeltaInfo(client);
  const ScreenRec& screen = TheScreen();
  if (view.rootVisual == kNone) view.rootVisual = screen.rootVisual;
  // The black and white pixels change together with the colormap, because a pixel value has
  // meaning only in its own colormap.
  if (view.defaultColormap == kNone) {
    view.defaultColormap = screen.defColormap;
    view.blackPixel = screen.blackPixel;
    view.whitePixel = screen.whitePixel;
  }
  return view;
}

// Minor opcodes whose requests go into the incoming delta cache.
constexpr bool IsCacheableMinor(uint8_t minor) {
  // Both ends must make the same choice, since a Delta names its base message by cache index. A
  // request cached on one side only would make later indexes pick the wrong message.
  switch (static_cast<Minor>(minor)) {
    case Minor::QueryVersion:
    case Minor::StartProxy:
    case Minor::Switch:
    case Minor::NewClient:
    case Minor::AllowMotion:
    case Minor::Delta:
    case Minor::Unused:
    case Minor::QueryExtension:
    case Minor::BeginLargeRequest:
    case Minor::LargeRequestData:
    case Minor::EndLargeRequest:
    case Minor::InternAtoms:
      return false;
    default:
      return true;
  }
}

base::ByteOrder OrderOf(const ClientRec& client) {
  return client.swapped ? base::ByteOrder::Big : base::ByteOrder::Little;
}

// Requests are not read while the client is ignored, or while another client holds the server, unless this is the
// proxy's own client, which must go on hearing the proxy.
bool IsBlocked(const LbxClient& client) {
  if (client.client->osPrivate && client.client->osPrivate->ignored) return true;
  const int grabber = GrabInProgress();
  // GrabInProgress gives the index of the client that holds the server, or 0. Id 0 is the proxy's
  // own client, as the constructor adds it.
  return grabber != 0 && grabber != client.client->index && client.id != 0;
}

// A work proc: false keeps it queued for another try, true ends it. A client that has gone needs
// no wakeup, so that case ends it too.
bool WakeClient(ClientRec* record) {
  LbxClient* client = record && !record->clientGone ? LbxClientOf(*record) : nullptr;
  if (!client) return true;
  if (IsBlocked(*client)) return false;
  LbxProxy& proxy = *client->proxy;
  const LbxClient* input = proxy.InputClient();
  // The client now reading finishes its stash first, but only if it can run; a blocked one must
  // not hold up the others.
  if (input && input != client && input->stashedRequests > 0 && !IsBlocked(*input)) return false;
  client->wakeupQueued = false;
  // Marked as pending because the stashed requests are already in memory, and the socket would not
  // announce them.
  proxy.SwitchClientInput(*record, true);
  proxy.SetInputClient(client);
  return true;
}

// The flag keeps at most one wakeup queued per client, however many requests are stashed
// meanwhile.
void QueueWakeup(LbxClient& client) {
  if (std::exchange(client.wakeupQueued, true)) return;
  QueueWorkProc(&WakeClient, client.client);
}

// A work proc that waits for the end of the server grab. Clearing `announcedGrab` lets the next
// grab be announced and this proc be queued again.
bool ListenToAll(ClientRec* record) {
  LbxClient* client = record && !record->clientGone ? LbxClientOf(*record) : nullptr;
  if (!client) return true;
  if (GrabInProgress() != 0) return false;
  client->proxy->announcedGrab = 0;
  client->proxy->SendEvent(EventKind::ListenToAll, {});
  client->proxy->ForceOutput();
  return true;
}

// Switch: the requests that follow in the stream are those of another client.
void RunSwitch(LbxProxy& proxy, ClientRec& requester) {
  base::ByteReader in{requester.Request(), proxy.Order()};
  in.Skip(4);
  const uint32_t id = in.U32();
  LbxClient* target = in && requester.requestLength == 2 ? proxy.FindClient(id) : nullptr;
  // An unknown id passes null, which hands the input to slot 0, so the stream goes on being read.
  proxy.SwitchInput(target);
  if (target) return;
  ClientRec& own = proxy.OwnClient();
  const Status error = requester.requestLength == 2 ? lbxState.badLbxClient : BadLength;
  // The error goes to the proxy's own client, since the client whose turn it was did not send the
  // Switch.
  SendErrorToClient(own, lbxState.majorOpcode, static_cast<uint16_t>(Minor::Switch), id, error);
}

// Delta: the request is a cached one with a few bytes changed.
bool DecodeDelta(LbxProxy& proxy, ClientRec& client) {
  base::ByteReader in{client.Request()};
  in.Skip(4);
  const uint8_t differences = in.U8();
  const uint8_t index = in.U8();
  const std::optional<base::ByteSpan> message = proxy.InDeltas().Decode(in.Rest(), differences, index);
  if (!message || message->size() < kUnitSize) return false;
  // The buffer was made for the longest message at the start, so this allocates nothing.
  base::ByteVector& decoded = proxy.InDeltaBuffer();
  decoded.assign(message->begin(), message->end());
  // Fills up with zeros to whole units: a message of 5 bytes becomes 8, which is a `requestLength`
  // of 2.
  decoded.resize(PadToUnit(decoded.size()));
  // The request now lies in a buffer of the proxy, and the next Delta decoded for the same proxy
  // overwrites it.
  client.requestBuffer = decoded.data();
  client.requestLength = static_cast<uint32_t>(decoded.size() / kUnitSize);
  return true;
}

// Bytes 2 and 3 of a request hold its length. They are exchanged in place, so a second call undoes
// the first.
void SwapLengthField(ClientRec& client) { std::swap(client.requestBuffer[2], client.requestBuffer[3]); }

// Takes one request from the client's own input, not from the proxy's stream. A stashed
// EndLargeRequest is finished here, because the main reader puts that off while the client is
// blocked.
int ReadStashedRequest(ClientRec& client, LbxClient& lbxClient) {
  int size = ReadRequestFromClient(client);
  if (size > 0 && client.MajorOpcode() == lbxState.majorOpcode &&
      client.MinorOpcode() == static_cast<uint8_t>(Minor::EndLargeRequest)) {
    if (const int large = FinishLargeRequest(client); large > 0) size = large;
  }
  // The wakeup took the input away from the client that the last Switch named. Once the stash is
  // used up, it goes back there.
  if (--lbxClient.stashedRequests == 0 && &lbxClient != lbxClient.proxy->StreamClient())
    lbxClient.proxy->SwitchInput(lbxClient.proxy->StreamClient());
  return size;
}

}  // namespace

base::ByteWriter ProxyWriter(const LbxProxy& proxy) { return base::ByteWriter{proxy.Order()}; }

LbxReply::LbxReply(const ClientRec& client, uint8_t data)
    : wire_(OrderOf(client)), trace_(kServerOrder), tracing_(traceHooks.traceRunning && client.traced) {
  // The final zero holds the place of the length at offset 4, which FinishReply patches when the
  // size is known.
  U8(kReplyType).U8(data).U16(static_cast<uint16_t>(client.sequence)).U32(0);
}

LbxReply ReplyWriter(const ClientRec& client, uint8_t data) { return LbxReply{client, data}; }

void TraceOutput(ClientRec& client, base::ByteSpan message) {
  if (!traceHooks.traceRunning || !client.traced) return;
  traceHooks.TraceReply(client, message.first(std::min(message.size(), kReplySize)));
  // TraceMessageDataPadded: the data go with the padding that they are sent with.
  if (message.size() > kReplySize) traceHooks.TraceMessageData(client, message.subspan(kReplySize));
}

// Fills the reply up to its minimum size, then to a whole unit, and only then computes the length,
// which leaves out the first 32 bytes. A reply of 37 bytes is sent as 40 with length (40 - 32) / 4
// = 2.
Status FinishReply(ClientRec& client, LbxReply& reply) {
  if (reply.Size() < kReplySize) reply.Zeros(kReplySize - reply.Size());
  reply.Zeros(PadToUnit(reply.Size()) - reply.Size());
  reply.PatchU32(4, static_cast<uint32_t>((reply.Size() - kReplySize) / kUnitSize));
  if (reply.Tracing()) TraceOutput(client, reply.Trace().View());
  WriteToClient(client, reply.Wire().View());
  return client.noClientException;
}

base::ByteReader RequestReader(const ClientRec& client) { return base::ByteReader{client.Request()}; }

LbxProxy* LbxFindProxy(int proxyId) {
  for (const auto& proxy : lbxState.proxies) {
    if (proxy->ProxyId() == proxyId) return proxy.get();
  }
  return nullptr;
}

// Requests that the decompressor already holds do not make the socket readable, so they would wait
// for more traffic unless marked here. The result is that of a work proc: false asks for another
// call, and true ends the polling once no compressed proxy is left.
bool LbxPollCompressedInput(ClientRec*) {
  if (lbxState.compressedProxyCount == 0) return true;
  for (const auto& proxy : lbxState.proxies) {
    if (proxy->HasOwnClient() && proxy->HasBufferedInput()) MarkClientInputPending(proxy->OwnClient());
  }
  return false;
}

LbxProxy* ProxyOfRequester(const ClientRec& client) {
  const LbxClient* lbxClient = LbxClientOf(client);
  return lbxClient ? lbxClient->proxy : nullptr;
}

// The handler around the whole body turns a failed allocation into an empty result, so the caller
// sees no exception.
std::optional<DeltaCaches> DeltaCaches::Make(const NegotiatedOptions& options) try {
  DeltaCaches caches{.in = DeltaCache(options.proxyDeltaCount, options.proxyDeltaMaxLength),
                     .out = DeltaCache(options.serverDeltaCount, options.serverDeltaMaxLength)};
  // Of the larger maximum length of the caches in use.
  const size_t inLength = options.proxyDeltaCount > 0 ? options.proxyDeltaMaxLength : 0;
  const size_t outLength = options.serverDeltaCount > 0 ? options.serverDeltaMaxLength : 0;
  // One length serves the three buffers: maximums of 64 and 128 bytes give 128. A cache with a
  // count of 0 adds nothing to it.
  const size_t length = PadToUnit(std::max(inLength, outLength));
  // Only reserved, because DecodeDelta sets this buffer's size for each message; the other two get
  // their full size at once.
  caches.inDeltaBuffer.reserve(length);
  caches.replyBuffer.resize(length);
  caches.outDeltaBuffer.resize(length);
  return caches;
} catch (const std::bad_alloc&) {
  return std::nullopt;
}

LbxProxy::LbxProxy(ClientRec& proxyClient, int proxyId, int serial, const NegotiatedOptions& options,
                   DeltaCaches caches, void* compressor)
    : ProxyLink(proxyClient),
      proxyId_(proxyId),
      serial_(serial),
      options_(options),
      streamOps_(options.streamOps),
      compressor_(compressor),
      inDeltas_(std::move(caches.in)),
      outDeltas_(std::move(caches.out)),
      inDeltaBuffer_(std::move(caches.inDeltaBuffer)),
      replyBuffer_(std::move(caches.replyBuffer)),
      outDeltaBuffer_(std::move(caches.outDeltaBuffer)) {
  // The slots are still empty, so the own client gets slot 0, where SwitchInput, CloseClient and
  // Stop look for it.
  streamClient_ = inputClient_ = AddClient(proxyClient, 0);
  if (!compressor_) return;
  // A proxy may send compressed requests right behind StartProxy, without waiting for its reply; those already read
  // belong to the decompressor.
  streamOps_.stuffInput(Socket(), TakeUnreadInput(proxyClient));
  // Input handed to the decompressor no longer shows on the socket, so the client must be marked
  // when some is waiting.
  SwitchClientInput(proxyClient, HasBufferedInput());
}

base::ByteOrder LbxProxy::Order() const { return OrderOf(OwnClient()); }

// Takes the lowest free slot, or gives null when there is none. The slot owns the record while
// `lbxState.clients` only points to it, and replacing `readRequest` sends the client's reads
// through the proxy. FreeClient undoes these steps.
LbxClient* LbxProxy::AddClient(ClientRec& client, uint32_t id) {
  const auto slot = std::ranges::find_if(clients_, [](const auto& entry) { return !entry; });
  if (slot == clients_.end()) return nullptr;
  *slot = std::make_unique<LbxClient>(LbxClient{.id = id, .client = &client, .proxy = this});
  client.readRequest = &LbxReadRequestFromClient;
  lbxState.clients[client.index] = slot->get();
  ++clientCount_;
  highestSlot_ = std::max(highestSlot_, static_cast<int>(slot - clients_.begin()));
  return slot->get();
}

LbxClient* LbxProxy::FindClient(uint32_t id) const {
  for (int slot = 0; slot <= highestSlot_; ++slot) {
    if (clients_[slot] && clients_[slot]->id == id) return clients_[slot].get();
  }
  return nullptr;
}

// Keeps two roles apart: `streamClient_` is the client that the stream's next requests belong to,
// `inputClient_` the one set to read. They differ when the stream's client is null or gone, as
// slot 0 then reads in its place, or while a woken client works off its stash.
void LbxProxy::SwitchInput(LbxClient* client) {
  streamClient_ = client;
  LbxClient* target = client && !client->client->clientGone ? client : clients_[0].get();
  if (!target) return;
  ClientRec& own = OwnClient();
  // Bytes already decompressed, or a whole request in the proxy's input buffer, would otherwise
  // lie there until the socket has news.
  const bool pending = HasBufferedInput() || (own.osPrivate && HasWholeRequest(own));
  SwitchClientInput(*target->client, pending);
  inputClient_ = target;
}

// Builds the event once per byte order, for the trace and for the wire. Four bytes of header leave
// room for seven words in 32 bytes; with more, the count of zeros would wrap around.
void LbxProxy::SendEvent(EventKind kind, std::initializer_list<uint32_t> words) {
  ClientRec& own = OwnClient();
  const auto write = [&](base::ByteOrder order) {
    base::ByteWriter event{order};
    event.U8(lbxState.eventBase).U8(static_cast<uint8_t>(kind)).U16(static_cast<uint16_t>(own.sequence));
    for (const uint32_t word : words) event.U32(word);
    event.Zeros(kEventSize - event.Size());
    return event.Take();
  };
  if (traceHooks.traceRunning) TraceOutput(own, write(kServerOrder));
  WriteToClient(own, write(Order()));
}

void LbxProxy::AnnounceGrab() {
  const int grabber = GrabInProgress();
  const LbxClient* holder = lbxState.clients[grabber];
  // The lookup gives null for a holder that is on no proxy. That case and a holder on another
  // proxy both send the special id.
  SendEvent(EventKind::ListenToOne, {holder && holder->proxy == this ? holder->id : kNotThisProxysClient});
  ForceOutput();
  // Tested before the new value is stored: 0 means that no ListenToAll is waiting. If the grab
  // passes straight to another client, a new event goes out but no second work proc is queued.
  if (announcedGrab == 0) QueueWorkProc(&ListenToAll, &OwnClient());
  announcedGrab = grabber;
}

LbxProxy::~LbxProxy() {
  if (compressor_) streamOps_.freeHandle(compressor_);
}

bool LbxProxy::HasBufferedInput() const { return compressor_ && streamOps_.inputAvailable(Socket()); }

int LbxProxy::Read(std::span<uint8_t> buffer) {
  return compressor_ ? streamOps_.read(Socket(), buffer) : ProxyLink::Read(buffer);
}

// Moves the input elsewhere first, while the record still exists, and destroys the record last.
// The reference passed in is dead after the slot's reset.
void LbxProxy::FreeClient(LbxClient& client) {
  if (&client == streamClient_)
    SwitchInput(nullptr);
  else if (&client == inputClient_)
    SwitchInput(streamClient_);
  // SwitchInput may fall back to slot 0, which can be the very client being freed, so both
  // pointers are checked again.
  if (&client == streamClient_) streamClient_ = nullptr;
  if (&client == inputClient_) inputClient_ = nullptr;
  client.client->readRequest = &ReadRequestFromClient;
  lbxState.clients[client.client->index] = nullptr;
  --clientCount_;
  std::ranges::find_if(clients_, [&](const auto& slot) { return slot.get() == &client; })->reset();
  while (highestSlot_ > 0 && !clients_[highestSlot_]) --highestSlot_;
}

void LbxProxy::CloseClient(ClientRec& client) {
  ForgetClient(client);
  LbxClient* lbxClient = LbxClientOf(client);
  if (!lbxClient || lbxClient->proxy != this) return;
  // The id and the test for slot 0 are taken now, because FreeClient destroys the record.
  const uint32_t id = lbxClient->id;
  const bool own = lbxClient == clients_[0].get();
  FreeClient(*lbxClient);
  if (own) {
    dispatchState.isItTimeToYield = true;
    CloseDownFileDescriptor(client);
    // Losing its own client ends the proxy. Shutdown may destroy this object, so nothing may
    // follow it.
    return Shutdown();
  }
  if (HasOwnClient() && !OwnClient().clientGone && !shuttingDown_) {
    SendEvent(EventKind::Close, {id});
    ForceOutput();
  }
}

// Requests may still be stashed when the client is attended again, and without a wakeup nothing
// here would start reading them.
void LbxProxy::ClientAttended(ClientRec& client) {
  LbxClient* lbxClient = LbxClientOf(client);
  if (lbxClient && lbxClient->stashedRequests > 0) QueueWakeup(*lbxClient);
}

void LbxProxy::Stop() {
  ClientRec& own = OwnClient();
  // Emptying slot 0 first restores the ordinary reader and makes Shutdown's loop pass over this
  // client, which goes on without the proxy.
  FreeClient(*clients_[0]);
  if (compressor_) {
    // What the stream still holds follows as plain input. The current request lies in the input buffer, which may
    // move now, so it is kept apart.
    static std::array<uint8_t, kUnitSize> stopRequest;
    std::copy_n(own.requestBuffer, stopRequest.size(), stopRequest.begin());
    // `requestBuffer` still points here after Stop returns, hence the static storage.
    own.requestBuffer = stopRequest.data();
    own.osPrivate->input.Append(ZlibTakeInput(Socket()));
  }
  Shutdown(true);
}

void LbxProxy::Shutdown(bool keepConnection) {
  // Closing the clients can lead back here; the flag turns a nested call into a no-op and stops
  // CloseClient from sending Close events.
  if (std::exchange(shuttingDown_, true)) return;
  if (compressor_) --lbxState.compressedProxyCount;
  ReleaseProxyColormaps(*this);
  for (auto& slot : clients_) {
    if (slot && !slot->client->clientGone) CloseDownClient(*slot->client);
  }
  LbxFlushProxyTags(proxyId_);
  if (keepConnection) ReturnConnection();
  auto& proxies = lbxState.proxies;
  const auto self = std::ranges::find_if(proxies, [this](const auto& proxy) { return proxy.get() == this; });
  if (self != proxies.end()) proxies.erase(self);  // the proxy is gone now
  // Works through the reference to lbxState's list, since the members of this object can no longer
  // be used.
  if (proxies.empty()) DeleteCallback(&ReplyCallback, LbxReplyCallback, nullptr);
}

// Gives 8 bytes: two of kind, two of zero sequence and four of id. A client without a record
// counts as id 0, the proxy's own.
std::vector<uint8_t> LbxProxy::SwitchEvent(ClientRec& client) {
  const LbxClient* lbxClient = LbxClientOf(client);
  base::ByteWriter event = ProxyWriter(*this);
  event.U8(lbxState.eventBase).U8(static_cast<uint8_t>(EventKind::Switch)).U16(0);
  event.U32(lbxClient ? lbxClient->id : 0);
  return event.Take();
}

// The stream's compressor takes the block when it next flushes, as far as the socket lets it.
std::vector<uint8_t> LbxProxy::Pack(std::vector<uint8_t> block, bool compress) {
  // An empty result tells the caller that the proxy has kept the block.
  if (!compressor_) return block;
  // The flag stays with the block, as compression is switched only when FlushStream reaches it.
  heldOutput_.push_back({.bytes = std::move(block), .compress = compress});
  return {};
}

// Gives 1 when output is left because the socket is full and -1 on failure; otherwise the result
// is that of the compressor's own flush, or 0 without a compressor.
int LbxProxy::FlushStream() {
  if (!compressor_) return 0;
  streamOpen_ = true;
  const int socket = Socket();
  while (!heldOutput_.empty()) {
    HeldOutput& front = heldOutput_.front();
    if (!front.compress) streamOps_.compressionOff(socket);
    const base::ByteSpan buffers[] = {std::span(front.bytes).subspan(front.taken)};
    const int taken = streamOps_.writeVector(socket, std::span<const base::ByteSpan>(buffers));
    // Switched back on before the result is looked at, so that an early return does not leave
    // compression off for later blocks.
    if (!front.compress) streamOps_.compressionOn(socket);
    if (taken < 0) return IsWouldBlock(TransLastError()) ? 1 : -1;
    // The count outlives the call: if 600 of 1000 bytes were taken, the next flush starts at byte
    // 600.
    front.taken += static_cast<size_t>(taken);
    if (front.taken < front.bytes.size()) return 1;  // the socket is full
    heldOutput_.pop_front();
  }
  return streamOps_.flush(socket);
}

std::vector<uint8_t> LbxProxy::TakeStreamOutput() {
  if (!compressor_) return {};
  base::ByteVector unsent;
  ZlibDivertOutput(Socket(), &unsent);
  FlushStream();
  // The diversion holds the address of a local variable, so it must end before the function
  // returns.
  ZlibDivertOutput(Socket(), nullptr);
  return unsent;
}

// Installed as `readRequest` of a proxy's clients; gives the request's size, 0 when there is
// nothing to run now, or a negative value on failure. The client's stash comes before the stream,
// which keeps its requests in order. While the client is blocked, the loop moves its requests from
// the stream to the stash until a Switch comes or the input runs out.
int LbxReadRequestFromClient(ClientRec& client) {
  LbxClient* lbxClient = LbxClientOf(client);
  if (!lbxClient) return ReadRequestFromClient(client);
  LbxProxy& proxy = *lbxClient->proxy;
  if (GrabInProgress() != 0 && GrabInProgress() != proxy.announcedGrab) proxy.AnnounceGrab();
  const bool blocked = IsBlocked(*lbxClient);
  if (lbxClient->stashedRequests > 0 && !blocked) {
    if (HasWholeRequest(client)) return ReadStashedRequest(client, *lbxClient);
    // No whole request is left, so the count is dropped and reading goes on from the stream.
    lbxClient->stashedRequests = 0;
  }

  ClientRec& own = proxy.OwnClient();
  for (;;) {
    const int size = ReadRequestFromClient(own);
    if (size <= 0) {
      // The failure belongs to the shared connection, but the caller sees it only for the current
      // client, so the proxy's own client is marked as well.
      if (size < 0 && &own != &client) MarkClientException(own);
      return size;
    }
    // Borrowed from the proxy's own client, so the pointer is good only until that client reads
    // again.
    client.requestBuffer = own.requestBuffer;
    client.requestLength = own.requestLength;
    bool cacheable = client.clientState == ClientState::Running;
    if (client.MajorOpcode() == lbxState.majorOpcode) {
      const uint8_t minor = client.MinorOpcode();
      cacheable = cacheable && IsCacheableMinor(minor);
      if (minor == static_cast<uint8_t>(Minor::Switch)) {
        RunSwitch(proxy, client);
        // The next request may belong to another client, so this client's read ends without one.
        return 0;
      }
      // What a delta decodes to is cached already; one that does not decode is refused and kept nowhere, as the
      // proxy keeps it nowhere either.
      if (minor == static_cast<uint8_t>(Minor::Delta)) DecodeDelta(proxy, client);
    }
    // Taken after decoding, so a Delta counts with the size of the request that it stands for.
    const size_t length = client.Request().size();
    // Must come before the length bytes are exchanged, so that the cached bytes are those that the
    // proxy sent.
    if (cacheable) proxy.InDeltas().Add(client.Request());
    // The length arrives in the proxy's byte order, while the rest of the server reads it in the
    // client's.
    if (own.swapped != client.swapped) SwapLengthField(client);
    if (!blocked && client.MajorOpcode() == lbxState.majorOpcode &&
        client.MinorOpcode() == static_cast<uint8_t>(Minor::EndLargeRequest)) {
      if (const int large = FinishLargeRequest(client); large > 0) return large;
    }
    if (!blocked) return static_cast<int>(length);
    // The request has to leave the stream even though its client is blocked, or it would hold up
    // the clients behind it.
    AppendFakeRequest(client, client.Request());
    LbxNotePendingRequest(client);
  }
}

// Must be called once for each request appended to the client's input, because ReadStashedRequest
// counts down by one per request.
void LbxNotePendingRequest(ClientRec& client) {
  LbxClient* lbxClient = LbxClientOf(client);
  if (!lbxClient) return;
  ++lbxClient->stashedRequests;
  QueueWakeup(*lbxClient);
}

// Answers a new client of the proxy, which must already have its record. A refusal goes out in the
// ordinary form; an accepted client gets a short answer in place of the full setup block.
Status LbxSendConnSetup(ClientRec& client, std::optional<std::string_view> reason) {
  LbxProxy& proxy = *LbxClientOf(client)->proxy;
  if (reason) {
    const Status status = SendConnSetup(client, reason);
    proxy.ForceOutput();
    return status;
  }
  const std::vector<uint8_t> block = PrepareConnSetup(client);
  const WindowRec* root = RootWindow();
  const std::optional<GroupDeltaInfo> group =
      appGroupHooks.Id(client) != 0 ? std::optional(MemberView(client)) : std::nullopt;
  // The prefix's length counts the data words and one more: 2 + screens, or 8 for a group.
  const uint16_t length = group ? kGroupAnswerLength : static_cast<uint16_t>(kNormalAnswerWords + 1);
  const auto write = [&](base::ByteOrder order, base::ByteOrder lengthOrder) {
    base::ByteWriter answer{order};
    answer.U8(kConnectionAccepted).U8(group ? kGroupChange : kNormalChange).U16(kProtocolMajor).U16(kProtocolMinor);
    base::ByteWriter words{lengthOrder};
    // Only this field uses the proxy's order. Seven words follow the tag for a group and two
    // otherwise, so the length is 8 or 3.
    answer.Bytes(words.U16(length).View()).U32(0);  // no tag
    answer.U32(client.clientAsMask);
    if (group) {
      answer.U32(group->defaultRoot).U32(group->rootVisual).U32(group->defaultColormap);
      answer.U32(group->blackPixel).U32(group->whitePixel);
      // The masks are known only for the server's own root; a group with another default root gets
      // 0.
      answer.U32(root && root->id == group->defaultRoot ? root->AllEventMasks() : 0);
    } else {
      answer.U32(root ? root->AllEventMasks() : 0);
    }
    return answer.Take();
  };
  if (traceHooks.traceRunning) TraceOutput(client, write(kServerOrder, kServerOrder));
  WriteToClient(client, write(OrderOf(client), proxy.Order()));
  proxy.ForceOutput();
  // The write above carried only the short answer; the full block and its length in units are
  // passed on here to complete the setup.
  CompleteConnSetup(client, {.result = SetupResult::Accepted, .length = static_cast<uint16_t>(UnitsOf(block.size()))},
                    block);
  return Success;
}

}  // namespace xserver::lbx
