// The proxy's side of the output path: event trimming, motion deltas and delta coding of every message.
#include <algorithm>
#include <cstring>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "xserver/core/protocol/events.h"
#include "xserver/core/protocol/headers.h"
#include "xserver/ext/lbx/proxy.h"

namespace xserver::lbx {
namespace {

constexpr size_t kMessageSize = 32;
constexpr uint8_t kSendEventBit = 0x80;
constexpr uint8_t kFirstCoreEvent = 2;
constexpr uint8_t kLastCoreEvent = 34;
constexpr uint8_t kMotionNotify = 6;
constexpr size_t kQuickMotionSize = 4;
constexpr size_t kMotionDeltaSize = 8;

struct Trim {
  uint8_t cut;
  uint8_t pad;
};

// By event code from 2: the leading bytes dropped, after the event moved to the end of its slot, and the bytes at the
// slot's end set to zero.
constexpr Trim kTrims[] = {
    {0, 1},  {0, 1},  {0, 1},  {0, 1},  {0, 1},  {0, 0},  {0, 0},  {20, 3}, {20, 3}, {0, 0}, {12, 2},
    {8, 3},  {20, 1}, {20, 3}, {8, 1},  {20, 0}, {16, 3}, {16, 3}, {20, 0}, {8, 3},  {4, 1}, {4, 0},
    {16, 0}, {20, 0}, {12, 3}, {12, 3}, {12, 3}, {16, 0}, {4, 0},  {8, 0},  {16, 2}, {0, 0}, {24, 1},
};
static_assert(std::size(kTrims) == kLastCoreEvent - kFirstCoreEvent + 1);

size_t TrimEvent(std::span<uint8_t> event) {
  const Trim trim = kTrims[(event[0] & ~kSendEventBit) - kFirstCoreEvent];
  std::memmove(event.data() + trim.cut, event.data(), kMessageSize - trim.cut);
  std::fill(event.end() - trim.pad, event.end(), 0);
  return trim.cut;
}

struct PadBytes {
  uint8_t first;
  uint8_t last;
};

struct ReplyPad {
  std::initializer_list<uint8_t> opcodes;
  std::initializer_list<PadBytes> bytes;
};

// The bytes of core replies that carry nothing, so that equal replies are equal to the byte. A reply too short for
// its row keeps those bytes.
const ReplyPad kReplyPads[] = {
    {{3}, {{42, 43}}},
    {{14}, {{22, 31}}},
    {{15}, {{1, 1}, {18, 31}}},
    {{16, 23, 39, 86, 97, 98}, {{1, 1}, {12, 31}}},
    {{17, 21, 49, 52, 83, 91}, {{1, 1}, {10, 31}}},
    {{20}, {{20, 31}}},
    {{26, 31, 99, 101, 116, 117, 118, 119}, {{8, 31}}},
    {{38}, {{26, 31}}},
    {{40}, {{16, 31}}},
    {{43, 73}, {{12, 31}}},
    {{44, 47}, {{1, 1}}},
    {{48}, {{28, 31}}},
    {{84}, {{1, 1}, {14, 15}, {20, 31}}},
    {{85}, {{1, 1}, {24, 31}}},
    {{87}, {{1, 1}, {10, 11}, {24, 31}}},
    {{92}, {{1, 1}, {20, 31}}},
    {{103}, {{18, 19}}},
    {{106, 108}, {{1, 1}, {14, 31}}},
    {{110}, {{10, 31}}},
};

void ZeroReplyPad(std::span<uint8_t> reply, uint8_t opcode) {
  for (const ReplyPad& pad : kReplyPads) {
    if (std::ranges::count(pad.opcodes, opcode) == 0) continue;
    for (const auto [first, last] : pad.bytes) {
      if (last < reply.size()) std::fill(reply.begin() + first, reply.begin() + last + 1, 0);
    }
    return;
  }
}

base::ByteOrder OrderOf(const ClientRec& client) {
  return client.swapped ? base::ByteOrder::Big : base::ByteOrder::Little;
}

}  // namespace

size_t LbxProxy::ReencodeEvent(ClientRec& client, std::span<uint8_t> event) {
  if ((event[0] & ~kSendEventBit) != kMotionNotify) return options_.trimEvents ? TrimEvent(event) : 0;
  if (motionAllowance_ <= 0) return kMessageSize;  // the proxy has not asked for more
  --motionAllowance_;

  base::ByteReader in{event, OrderOf(client)};
  const uint8_t type = in.U8();
  const uint8_t detail = in.U8();
  const uint16_t sequence = in.U16();
  const uint32_t time = in.U32();
  const uint32_t root = in.U32(), window = in.U32(), child = in.U32();
  const int16_t rootX = in.I16(), rootY = in.I16(), eventX = in.I16(), eventY = in.I16();
  const uint16_t state = in.U16();
  const uint8_t sameScreen = in.U8();
  static_cast<void>(type);

  LastMotion& last = lastMotion_;
  const int dx = rootX - last.rootX;
  const int dy = rootY - last.rootY;
  const bool sameIdentity = detail == last.detail && root == last.root && window == last.event && child == last.child &&
                            state == last.state && sameScreen == last.sameScreen && last.swapped == client.swapped;
  const bool smallMove =
      dx == eventX - last.eventX && dy == eventY - last.eventY && dx >= -128 && dx <= 127 && dy >= -128 && dy <= 127;
  const uint32_t dt = time - last.time;
  const auto dsequence = static_cast<uint16_t>(sequence - last.sequence);
  size_t dropped = 0;
  if (sameIdentity && smallMove && dsequence == 0 && dt < 256) {
    const uint8_t quick[] = {static_cast<uint8_t>(lbxState.eventBase + 1), static_cast<uint8_t>(dt),
                             static_cast<uint8_t>(dx), static_cast<uint8_t>(dy)};
    std::ranges::copy(quick, event.end() - kQuickMotionSize);
    dropped = kMessageSize - kQuickMotionSize;
  } else if (sameIdentity && smallMove && dsequence < 0x8000 && dt < 65536) {
    base::ByteWriter delta = ProxyWriter(*this);
    delta.U8(lbxState.eventBase).U8(static_cast<uint8_t>(EventKind::MotionDelta));
    delta.I8(static_cast<int8_t>(dx)).I8(static_cast<int8_t>(dy));
    delta.U16(static_cast<uint16_t>(dt)).U16(dsequence);
    std::ranges::copy(delta.View(), event.end() - kMotionDeltaSize);
    dropped = kMessageSize - kMotionDeltaSize;
  }
  last.sequence = sequence;
  last.time = time;
  last.rootX = rootX;
  last.rootY = rootY;
  last.eventX = eventX;
  last.eventY = eventY;
  if (dropped == 0) {
    last.detail = detail;
    last.root = root;
    last.event = window;
    last.child = child;
    last.state = state;
    last.sameScreen = sameScreen;
    last.swapped = client.swapped;
    event.back() = 0;
  }
  return dropped;
}

size_t LbxProxy::ComposeDelta(std::span<const uint8_t> message, base::ByteVector& out) {
  const size_t maxDiffs = std::min(kMostDeltaDifferences, (message.size() - kDeltaHeader) / 2);
  const std::optional<DeltaMatch> match = outDeltas_.MinDiffs(message, maxDiffs);
  if (!match) {
    outDeltas_.Add(message);
    return 0;
  }
  base::ByteVector items;
  outDeltas_.Encode(message, match->index, items);
  outDeltas_.Add(message);
  const size_t size = PadToUnit(kDeltaHeader + items.size());
  base::ByteWriter delta = ProxyWriter(*this);
  delta.U8(lbxState.eventBase).U8(static_cast<uint8_t>(EventKind::Delta)).U16(static_cast<uint16_t>(size / 4));
  delta.U8(static_cast<uint8_t>(match->differences)).U8(static_cast<uint8_t>(match->index)).Bytes(items);
  delta.Zeros(size - delta.Size());
  out = delta.Take();
  return size;
}

void LbxProxy::Reencode(ClientRec& client, std::vector<uint8_t>& block) {
  base::ByteVector delta;
  if (client.clientState != ClientState::Running) {
    if (outDeltas_.IsCacheable(block.size()) && ComposeDelta(block, delta) > 0) block = std::move(delta);
    return;
  }
  const bool reorder = client.swapped != OwnClient().swapped;
  base::ByteVector out;
  out.reserve(block.size());
  size_t at = 0;
  while (at + kMessageSize <= block.size()) {
    const std::span<uint8_t> message = std::span(block).subspan(at);
    size_t size = kMessageSize;
    size_t dropped = 0;
    if (message[0] == kReplyType) {
      const uint32_t units = base::ByteReader{message.subspan(4), OrderOf(client)}.U32();
      if (reorder) std::reverse(message.begin() + 4, message.begin() + 8);
      if (units > (block.size() - at - kMessageSize) / kUnitSize) break;  // it goes on behind this block
      size += units * kUnitSize;
      const uint16_t sequence = base::ByteReader{message.subspan(2), OrderOf(client)}.U16();
      if (const LbxClient* lbxClient = LbxClientOf(client)) {
        const uint8_t opcode = lbxClient->requestMajors[sequence & 0xFF];
        // Some of these bytes lie past the header (GetWindowAttributes), so the whole reply is handed over.
        if (opcode < kFirstExtensionOpcode) ZeroReplyPad(message.first(size), opcode);
      }
    } else {
      const uint8_t code = message[0] & ~kSendEventBit;
      if (code >= kFirstCoreEvent && code <= kLastCoreEvent) dropped = ReencodeEvent(client, message.first(size));
    }
    at += size;
    if (dropped == size) continue;
    const std::span<const uint8_t> kept = message.subspan(dropped, size - dropped);
    if (outDeltas_.IsCacheable(kept.size()) && ComposeDelta(kept, delta) > 0)
      out.insert(out.end(), delta.begin(), delta.end());
    else
      out.insert(out.end(), kept.begin(), kept.end());
  }
  out.insert(out.end(), block.begin() + static_cast<ptrdiff_t>(at), block.end());
  block = std::move(out);
}

}  // namespace xserver::lbx
