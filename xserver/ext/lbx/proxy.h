// A proxy connection and the clients it carries. The proxy's own connection becomes a multiplexed stream: Switch says
// whose requests follow, and a switch event says whose output follows.
#pragma once

#include <array>
#include <deque>
#include <list>
#include <memory>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "xserver/core/connection/proxy_link.h"
#include "xserver/core/dispatch/client.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/ext/lbx/delta_cache.h"
#include "xserver/ext/lbx/lbx_protocol.h"
#include "xserver/ext/lbx/options.h"
#include "xserver/ext/lbx/zlib_stream.h"

namespace xserver::lbx {

inline constexpr int kMaxProxies = 63;  // proxy ids are 1-63
inline constexpr int kMaxProxyClients = 128;
inline constexpr size_t kCompactIdCacheSize = 15;

class LbxProxy;

struct LbxClient {
  uint32_t id = 0;  // the proxy's number for it; 0 is the proxy's own client
  ClientRec* client = nullptr;
  LbxProxy* proxy = nullptr;
  bool wakeupQueued = false;
  int stashedRequests = 0;  // taken out of the stream, not yet run
  std::array<XID, kCompactIdCacheSize> drawableCache{};
  std::array<XID, kCompactIdCacheSize> gcCache{};
  // Where the re-encoder stands in a reply that the previous output block began: its length, and the bytes of it that
  // are still to come.
  int32_t replyLength = 0;
  uint32_t replyRemaining = 0;
  base::ByteVector textBuffer;  // where text requests are rebuilt; grows to the largest
  uint32_t textBufferSize = 0;
};

// The last MotionNotify sent, for coding the next as a small change.
struct LastMotion {
  bool swapped = false;
  uint8_t detail = 0;
  uint16_t sequence = 0;
  uint32_t time = 0;
  uint32_t root = 0, event = 0, child = 0;
  int16_t rootX = 0, rootY = 0, eventX = 0, eventY = 0;
  uint16_t state = 0;
  uint8_t sameScreen = 0;
};

// The delta caches of both directions, the buffers of a decoded request, of a reply joined from two output blocks and
// of a delta event being written, of the negotiated sizes. They are made before the proxy is, so that a proxy whose
// caches cannot be had is refused.
struct DeltaCaches {
  DeltaCache in;
  DeltaCache out;
  base::ByteVector inDeltaBuffer;
  base::ByteVector replyBuffer;
  base::ByteVector outDeltaBuffer;

  // Nothing when the memory cannot be had.
  static std::optional<DeltaCaches> Make(const NegotiatedOptions& options);
};

class LbxProxy final : public ProxyLink {
 public:
  // `compressor`: the handle that the negotiated stream operations made for the connection's socket, or null.
  LbxProxy(ClientRec& proxyClient, int proxyId, int serial, const NegotiatedOptions& options, DeltaCaches caches,
           void* compressor);
  ~LbxProxy() override;

  int ProxyId() const { return proxyId_; }
  int Serial() const { return serial_; }
  ClientRec& OwnClient() const { return *clients_[0]->client; }
  // False once the proxy's own client has gone, while the proxy ends: nothing can be sent to it then.
  bool HasOwnClient() const { return clients_[0] != nullptr; }
  base::ByteOrder Order() const;
  const NegotiatedOptions& Options() const { return options_; }
  DeltaCache& InDeltas() { return inDeltas_; }
  // Whether a message of that size to the proxy goes into both sides' caches.
  bool IsCacheableOutput(size_t size) const { return outDeltas_.IsCacheable(size); }
  // Where a decoded Delta request is kept while it is the current request.
  base::ByteVector& InDeltaBuffer() { return inDeltaBuffer_; }

  LbxClient* AddClient(ClientRec& client, uint32_t id);
  LbxClient* FindClient(uint32_t id) const;
  bool IsFull() const { return clientCount_ >= kMaxProxyClients; }

  void SwitchInput(LbxClient* client);
  LbxClient* StreamClient() const { return streamClient_; }
  LbxClient* InputClient() const { return inputClient_; }
  void SetInputClient(LbxClient* client) { inputClient_ = client; }

  // An event of the extension to the proxy's own client, padded to 32 bytes.
  void SendEvent(EventKind kind, std::initializer_list<uint32_t> words);
  void AnnounceGrab();

  int& motionAllowance() { return motionAllowance_; }

  // Closes the carried clients and frees the proxy; `keepConnection`: its own client stays, with its socket.
  void Shutdown(bool keepConnection = false);
  // StopProxy: the proxy ends, and its own client goes on as an ordinary client on its connection.
  void Stop();

  bool HasBufferedInput() const override;
  int Read(std::span<uint8_t> buffer) override;
  void CloseClient(ClientRec& client) override;
  void ClientAttended(ClientRec& client) override;

 private:
  void Reencode(ClientRec& client, std::vector<uint8_t>* pending, std::vector<uint8_t>& block) override;
  size_t FinishSplitReply(LbxClient& lbxClient, std::vector<uint8_t>* pending, std::vector<uint8_t>& block);
  std::vector<uint8_t> SwitchEvent(ClientRec& client) override;
  std::vector<uint8_t> Pack(std::vector<uint8_t> block, bool compress) override;
  int FlushStream() override;
  std::vector<uint8_t> TakeStreamOutput() override;

  void FreeClient(LbxClient& client);
  size_t ReencodeEvent(ClientRec& client, std::span<uint8_t> event);
  // The delta event that stands for the message, written to `out`, and its size; 0 when there is none.
  size_t ComposeDelta(std::span<const uint8_t> message, std::span<uint8_t> out);

  const int proxyId_;
  const int serial_;
  NegotiatedOptions options_;
  LbxStreamOps streamOps_;
  void* compressor_;  // the stream's handle; null when the stream is not compressed
  // Output that the compressor has not taken yet, in order: the socket was full. It goes once what was queued before
  // the compressor started has gone.
  struct HeldOutput {
    std::vector<uint8_t> bytes;
    size_t taken = 0;
    bool compress = true;
  };
  std::deque<HeldOutput> heldOutput_;
  bool streamOpen_ = false;
  std::array<std::unique_ptr<LbxClient>, kMaxProxyClients> clients_;
  int clientCount_ = 0;  // occupied slots
  int highestSlot_ = 0;  // the highest occupied slot; searches go no further
  LbxClient* streamClient_ = nullptr;
  LbxClient* inputClient_ = nullptr;
  DeltaCache inDeltas_;
  DeltaCache outDeltas_;
  base::ByteVector inDeltaBuffer_;
  base::ByteVector replyBuffer_;     // a reply that spans two output blocks, joined
  base::ByteVector outDeltaBuffer_;  // a delta is never longer than the message it stands for
  int motionAllowance_ = 0;
  LastMotion lastMotion_;
  bool shuttingDown_ = false;

 public:
  int announcedGrab = 0;  // the client whose server grab the proxy was told of
};

struct LbxState {
  uint8_t majorOpcode = 0;
  uint8_t eventBase = 0;
  Status badLbxClient = Success;
  int proxySerialCounter = 0;
  int compressedProxyCount = 0;  // proxies whose stream is compressed; LbxPollCompressedInput runs while there are any
  std::list<std::unique_ptr<LbxProxy>> proxies;   // newest first
  std::array<LbxClient*, kMaxClients> clients{};  // by the server's client index
};

inline LbxState lbxState;

// Cleans the unused bytes of a reply to a carried client's core request, while any proxy exists.
// Hears of the replies to the proxy's clients, with a ReplyInfo.
void LbxReplyCallback(CallbackListPtr* list, void* data, void* callData);

inline LbxClient* LbxClientOf(const ClientRec& client) { return lbxState.clients[client.index]; }
LbxProxy* LbxFindProxy(int proxyId);
// The proxy of the requester, or nothing; the requester then gets BadLbxClient.
LbxProxy* ProxyOfRequester(const ClientRec& client);

// A work procedure, queued when the first proxy with a compressed stream starts and done when none is left: it marks
// each proxy whose decompressor holds more input as having input, so that it is read although the socket is idle.
bool LbxPollCompressedInput(ClientRec*);

// The read function of every LBX client.
int LbxReadRequestFromClient(ClientRec& client);
void LbxNotePendingRequest(ClientRec& client);
// The connection answer of a carried client, in the short form that a proxy expects.
Status LbxSendConnSetup(ClientRec& client, std::optional<std::string_view> reason);
// The request vector of a carried client while it sets up its connection.

// Writes 16- and 32-bit values in the order of the proxy's own client.
base::ByteWriter ProxyWriter(const LbxProxy& proxy);

// A reply of the extension, written at once in the client's byte order for the wire and, while the trace records the
// client, in the server's for the trace. Bytes without a byte order go to both; data in units of the client's order
// go to each writer.
class LbxReply {
 public:
  LbxReply(const ClientRec& client, uint8_t data);

  LbxReply& U8(uint8_t value) {
    return Both([&](base::ByteWriter& out) { out.U8(value); });
  }
  LbxReply& U16(uint16_t value) {
    return Both([&](base::ByteWriter& out) { out.U16(value); });
  }
  LbxReply& I16(int16_t value) {
    return Both([&](base::ByteWriter& out) { out.I16(value); });
  }
  LbxReply& U32(uint32_t value) {
    return Both([&](base::ByteWriter& out) { out.U32(value); });
  }
  LbxReply& Zeros(size_t count) {
    return Both([&](base::ByteWriter& out) { out.Zeros(count); });
  }
  LbxReply& Bytes(base::ByteSpan bytes) {
    return Both([&](base::ByteWriter& out) { out.Bytes(bytes); });
  }
  void PatchU32(size_t position, uint32_t value) {
    wire_.PatchU32(position, value);
    if (tracing_) trace_.PatchU32(position, value);
  }

  size_t Size() const { return wire_.Size(); }
  bool Tracing() const { return tracing_; }
  base::ByteWriter& Wire() { return wire_; }
  // Empty unless Tracing.
  base::ByteWriter& Trace() { return trace_; }

 private:
  template <class Write>
  LbxReply& Both(Write write) {
    write(wire_);
    if (tracing_) write(trace_);
    return *this;
  }

  base::ByteWriter wire_;
  base::ByteWriter trace_;
  bool tracing_;
};

// The header, then the caller's fields. FinishReply pads it to 32 bytes at least, fills in the length and sends it.
LbxReply ReplyWriter(const ClientRec& client, uint8_t data = 0);
Status FinishReply(ClientRec& client, LbxReply& reply);
// Gives a reply or event, in the server's byte order, to the protocol trace when it records the client: the first 32
// bytes as the reply, the rest with its padding as the reply's data.
void TraceOutput(ClientRec& client, base::ByteSpan message);
// The fields of the current request, which is in the server's byte order.
base::ByteReader RequestReader(const ClientRec& client);

}  // namespace xserver::lbx
