// The proxy's side of the output path: event trimming, motion deltas and delta coding of every message.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "xserver/core/protocol/events.h"
#include "xserver/core/protocol/headers.h"
#include "xserver/ext/lbx/proxy.h"

namespace xserver::lbx {
namespace {

constexpr size_t kMessageSize = 32;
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
  const Trim trim = kTrims[event[0] - kFirstCoreEvent];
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

void StoreU16(std::span<uint8_t> at, uint16_t value, base::ByteOrder order) {
  const auto high = static_cast<uint8_t>(value >> 8);
  const auto low = static_cast<uint8_t>(value);
  at[0] = order == base::ByteOrder::Big ? high : low;
  at[1] = order == base::ByteOrder::Big ? low : high;
}

}  // namespace

void LbxReplyCallback(CallbackListPtr*, void*, void* callData) {
  const ReplyInfo& info = *static_cast<const ReplyInfo*>(callData);
  // Only the start of a reply holds the bytes to clean; the proxy's own replies and those to extensions keep theirs.
  if (!info.startOfReply || !LbxClientOf(info.client) || !info.client.requestBuffer) return;
  const uint8_t opcode = info.client.MajorOpcode();
  if (opcode < kFirstExtensionOpcode) ZeroReplyPad(info.header, opcode);
}

size_t LbxProxy::ReencodeEvent(ClientRec& client, std::span<uint8_t> event) {
  if (event[0] != kMotionNotify) return options_.trimEvents ? TrimEvent(event) : 0;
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

  // The identity is kept as numbers, so an event of a client of the other byte order compares with it as if the
  // stored fields had been swapped into that order.
  LastMotion& last = lastMotion_;
  last.swapped = client.swapped;
  const int dx = rootX - last.rootX;
  const int dy = rootY - last.rootY;
  const bool sameIdentity = detail == last.detail && root == last.root && window == last.event && child == last.child &&
                            state == last.state && sameScreen == last.sameScreen;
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
    const std::span<uint8_t> delta = event.last(kMotionDeltaSize);
    delta[0] = lbxState.eventBase;
    delta[1] = static_cast<uint8_t>(EventKind::MotionDelta);
    delta[2] = static_cast<uint8_t>(dx);
    delta[3] = static_cast<uint8_t>(dy);
    StoreU16(delta.subspan(4), static_cast<uint16_t>(dt), Order());
    StoreU16(delta.subspan(6), dsequence, Order());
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
    event.back() = 0;
  }
  return dropped;
}

size_t LbxProxy::ComposeDelta(std::span<const uint8_t> message, std::span<uint8_t> out) {
  const size_t maxDiffs = std::min(kMostDeltaDifferences, (message.size() - kDeltaHeader) / 2);
  const std::optional<DeltaMatch> match = outDeltas_.MinDiffs(message, maxDiffs);
  if (!match) {
    outDeltas_.Add(message);
    return 0;
  }
  const size_t size = PadToUnit(kDeltaHeader + 2 * match->differences);
  std::fill(out.begin(), out.begin() + static_cast<ptrdiff_t>(size), 0);
  outDeltas_.Encode(message, match->index, out.subspan(kDeltaHeader));
  outDeltas_.Add(message);
  out[0] = lbxState.eventBase;
  out[1] = static_cast<uint8_t>(EventKind::Delta);
  StoreU16(out.subspan(2), static_cast<uint16_t>(size / kUnitSize), Order());
  out[4] = static_cast<uint8_t>(match->differences);
  out[5] = static_cast<uint8_t>(match->index);
  return size;
}

// The end of a reply that the previous block began. A cacheable reply is coded as a whole: its delta goes where its
// first part stands, in the pending block while that is still unpacked. Gives the bytes at the start of the block
// that stay; the remainder of the reply is then gone from it.
size_t LbxProxy::FinishSplitReply(LbxClient& lbxClient, std::vector<uint8_t>* pending, std::vector<uint8_t>& block) {
  const size_t remaining = std::exchange(lbxClient.replyRemaining, 0);
  const auto length = static_cast<size_t>(lbxClient.replyLength);
  const size_t firstPart = length - remaining;
  if (!outDeltas_.IsCacheable(length)) return remaining;
  const std::span<uint8_t> reply = std::span(replyBuffer_).first(length);
  std::copy_n(block.begin(), remaining, reply.begin() + static_cast<ptrdiff_t>(firstPart));
  const bool rewritable = pending && pending->size() >= firstPart &&
                          std::equal(reply.begin(), reply.begin() + static_cast<ptrdiff_t>(firstPart),
                                     pending->end() - static_cast<ptrdiff_t>(firstPart));
  if (!rewritable) {
    // Sent already: the proxy caches the reply all the same, and so must this side.
    outDeltas_.Add(reply);
    return remaining;
  }
  const size_t size = ComposeDelta(reply, outDeltaBuffer_);
  if (size == 0) return remaining;
  const auto start = pending->end() - static_cast<ptrdiff_t>(firstPart);
  const auto remainderEnd = block.begin() + static_cast<ptrdiff_t>(remaining);
  if (size <= firstPart) {
    std::copy_n(outDeltaBuffer_.begin(), size, start);
    pending->resize(pending->size() - firstPart + size);
    block.erase(block.begin(), remainderEnd);
    return 0;
  }
  std::copy_n(outDeltaBuffer_.begin(), firstPart, start);
  const size_t rest = size - firstPart;
  std::copy_n(outDeltaBuffer_.begin() + static_cast<ptrdiff_t>(firstPart), rest, block.begin());
  block.erase(block.begin() + static_cast<ptrdiff_t>(rest), remainderEnd);
  return rest;
}

// The block is rewritten in place: what replaces a message is never longer than the message, so nothing is allocated.
void LbxProxy::Reencode(ClientRec& client, std::vector<uint8_t>* pending, std::vector<uint8_t>& block) {
  const std::span<uint8_t> delta = outDeltaBuffer_;
  if (client.clientState != ClientState::Running) {
    if (outDeltas_.IsCacheable(block.size())) {
      if (const size_t size = ComposeDelta(block, delta); size > 0) block.assign(delta.begin(), delta.begin() + size);
    }
    return;
  }
  LbxClient* lbxClient = LbxClientOf(client);
  size_t at = 0;
  if (lbxClient && lbxClient->replyRemaining > 0) {
    if (block.size() < lbxClient->replyRemaining) {
      // The middle of the reply: kept aside with its start when the whole is cacheable.
      const auto length = static_cast<size_t>(lbxClient->replyLength);
      if (outDeltas_.IsCacheable(length)) {
        std::ranges::copy(block, replyBuffer_.begin() + static_cast<ptrdiff_t>(length - lbxClient->replyRemaining));
      }
      lbxClient->replyRemaining -= static_cast<uint32_t>(block.size());
      return;
    }
    at = FinishSplitReply(*lbxClient, pending, block);
  }
  const bool reorder = client.swapped != OwnClient().swapped;
  size_t kept = at;
  while (at + kMessageSize <= block.size()) {
    const std::span<uint8_t> message = std::span(block).subspan(at);
    size_t size = kMessageSize;
    size_t dropped = 0;
    if (message[0] == kReplyType) {
      const uint32_t units = base::ByteReader{message.subspan(4), OrderOf(client)}.U32();
      if (reorder) std::reverse(message.begin() + 4, message.begin() + 8);
      const uint64_t length = kMessageSize + uint64_t{units} * kUnitSize;
      if (length > block.size() - at) {
        // It ends in a later block. What of it is here goes as it is, and is kept aside when the whole would be
        // cacheable.
        if (!lbxClient) break;
        lbxClient->replyLength = static_cast<int32_t>(std::min<uint64_t>(length, std::numeric_limits<int32_t>::max()));
        lbxClient->replyRemaining = static_cast<uint32_t>(lbxClient->replyLength - (block.size() - at));
        if (outDeltas_.IsCacheable(static_cast<size_t>(lbxClient->replyLength)))
          std::copy(message.begin(), message.end(), replyBuffer_.begin());
        break;
      }
      size = static_cast<size_t>(length);
    } else if (message[0] >= kFirstCoreEvent && message[0] <= kLastCoreEvent) {
      // A sent event has the top bit of its code set, and goes out as it was sent.
      dropped = ReencodeEvent(client, message.first(size));
    }
    at += size;
    if (dropped == size) continue;
    const std::span<const uint8_t> rest = message.subspan(dropped, size - dropped);
    size_t deltaSize = 0;
    if (outDeltas_.IsCacheable(rest.size())) deltaSize = ComposeDelta(rest, delta);
    const std::span<const uint8_t> out = deltaSize > 0 ? delta.first(deltaSize) : rest;
    std::memmove(block.data() + kept, out.data(), out.size());
    kept += out.size();
  }
  std::memmove(block.data() + kept, block.data() + at, block.size() - at);
  block.resize(kept + block.size() - at);
}

}  // namespace xserver::lbx
