// The working half of DEC-XTRAP: copies of requests and input events, sent as data packets to the
// clients that trap them, the counters of those that count, and the command-key gate.
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/ext/xtrap/trap_state.h"

namespace xserver::xtrap {
namespace {

constexpr size_t kPieceSize = 24;

template <class T>
void Put(std::vector<uint8_t>& packet, size_t offset, T value) {
  std::memcpy(packet.data() + offset, &value, sizeof value);
}

// A zeroed packet buffer; nothing when there is no memory.
std::optional<std::vector<uint8_t>> Packet(size_t bytes) try {
  return std::vector<uint8_t>(std::max<size_t>(bytes, kSmallestPacket));
} catch (const std::bad_alloc&) {
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> CopyOf(const std::vector<uint8_t>& packet) try {
  return packet;
} catch (const std::bad_alloc&) {
  return std::nullopt;
}

// Cuts the packet into events of 24 bytes each.
void WritePacket(const Environment& environment, std::span<const uint8_t> packet) {
  ClientRec& client = *environment.client;
  if (client.clientGone) return;
  const size_t pieces = (packet.size() + kPieceSize - 1) / kPieceSize;
  for (size_t index = 0; index < pieces; ++index) {
    DataEvent event{.type = EventType(trapState.eventBase + kDataEvent),
                    .detail = static_cast<uint8_t>(index == 0           ? PieceKind::First
                                                   : index + 1 < pieces ? PieceKind::More
                                                                        : PieceKind::Last),
                    .index = static_cast<uint32_t>(index)};
    const std::span<const uint8_t> piece = packet.subspan(index * kPieceSize);
    std::copy_n(piece.begin(), std::min(kPieceSize, piece.size()), event.data.begin());
    SendEventToClient(client, event);
  }
}

void PutHeader(std::vector<uint8_t>& packet, const PacketHeader& header, bool swapped) {
  const PacketHeader wire = swapped ? Swapped(header) : header;
  std::memcpy(packet.data(), &wire, sizeof wire);
}

void ConvertRequest(ClientRec& requester, std::vector<uint8_t>& copy, size_t requestBytes) {
  const uint8_t major = requester.MajorOpcode();
  const RequestProc swapper = RequestSwapper(major);
  if (!swapper) return;
  // The core's own swapper turns the copy, as it turns a request from the other byte order.
  const SyntheticRequest current{requester, std::span(copy).subspan(kPacketHeaderSize, requestBytes)};
  swapper(requester);
}

// An extension's request: only its length and first word are known.
void ConvertExtensionRequest(std::vector<uint8_t>& copy) {
  uint16_t length;
  std::memcpy(&length, &copy[kPacketHeaderSize + 2], 2);
  Put(copy, kPacketHeaderSize + 2, __builtin_bswap16(length));
  uint32_t word;
  std::memcpy(&word, &copy[kPacketHeaderSize + 4], 4);
  Put(copy, kPacketHeaderSize + 4, __builtin_bswap32(word));
}

PacketHeader RequestHeaderFor(const Environment& environment, ClientRec& requester, size_t bytes) {
  const Configuration& configuration = environment.Config();
  PacketHeader header{.count = static_cast<uint32_t>(std::min<size_t>(configuration.maxPacketSize, bytes)),
                      .timestamp = environment.Wants(Flag::Timestamp) ? GetTimeInMillis() : 0,
                      .type = PacketType::Request,
                      .screen = 0,
                      .x = 0,
                      .y = 0,
                      .client = static_cast<uint16_t>(requester.index)};
  if (environment.Wants(Flag::WinXY)) {
    header.x = header.y = -1;
    if (requester.Request().size() >= 8) {
      uint32_t id;
      std::memcpy(&id, requester.requestBuffer + 4, 4);
      if (const DrawableRec* drawable = LookupDrawable(id, requester)) {
        header.x = drawable->x;
        header.y = drawable->y;
      }
    }
  }
  return header;
}

void MailRequest(ClientRec& requester) {
  const uint8_t major = requester.MajorOpcode();
  const std::span<const uint8_t> request = requester.Request();
  const size_t bytes = kPacketHeaderSize + request.size();
  std::optional<std::vector<uint8_t>> made = Packet(bytes);
  // Without a packet nothing is mailed; the first trapping client hears why, and the request still runs.
  if (!made && !trapState.trapping.empty())
    SendErrorToClient(*trapState.trapping.front(), trapState.majorOpcode, major, kNone, BadAlloc);
  std::vector<uint8_t> packet = made ? std::move(*made) : std::vector<uint8_t>{};
  if (made) std::copy(request.begin(), request.end(), packet.begin() + kPacketHeaderSize);
  std::optional<std::vector<uint8_t>> swapped;

  for (ClientRec* trapper : made ? std::vector(trapState.trapping) : std::vector<ClientRec*>{}) {
    const Environment* environment = trapState.Of(*trapper);
    if (!environment || !environment->TrapsRequest(major)) continue;
    const PacketHeader header = RequestHeaderFor(*environment, requester, bytes);
    std::vector<uint8_t>* sent = &packet;
    if (trapper->swapped) {
      if (!swapped) {
        swapped = CopyOf(packet);
        if (!swapped) {
          // The converted copy is shared: without it no byte-swapped client can be mailed.
          SendErrorToClient(*trapper, trapState.majorOpcode, major, kNone, BadAlloc);
          break;
        }
        if (major < kFirstExtensionOpcode) ConvertRequest(requester, *swapped, request.size());
      }
      if (major >= kFirstExtensionOpcode) {
        if (environment->Config().maxPacketSize == kSmallestPacket) {
          std::vector<uint8_t> own = packet;
          ConvertExtensionRequest(own);
          PutHeader(own, header, true);
          WritePacket(*environment, std::span(own).first(std::max<size_t>(header.count, kSmallestPacket)));
          continue;
        }
        SendErrorToClient(*trapper, trapState.majorOpcode, major, kNone, trapState.Error(kBadSwap));
      }
      sent = &*swapped;
    }
    PutHeader(*sent, header, trapper->swapped);
    WritePacket(*environment, std::span(*sent).first(std::max<size_t>(header.count, kSmallestPacket)));
  }
  for (ClientRec* counter : trapState.counting) {
    const Environment* environment = trapState.Of(*counter);
    if (environment && environment->statistics && environment->TrapsRequest(major))
      ++environment->statistics->requests[major];
  }
}

Status InterceptRequest(ClientRec& client) {
  MailRequest(client);
  const auto major = static_cast<Opcode>(client.MajorOpcode());
  if (trapState.suppressGrabs && (major == Opcode::GrabServer || major == Opcode::UngrabServer)) return Success;
  return RunRequestBelow(RequestLayer::Trap, client);
}

void MailEvent(const DeviceEvent& event) {
  const int type = static_cast<int>(event.type) & 0x7F;
  for (ClientRec* trapper : std::vector(trapState.trapping)) {
    Environment* environment = trapState.Of(*trapper);
    if (!environment || !environment->TrapsEvent(type)) continue;
    std::vector<uint8_t> packet(kSmallestPacket);
    const PacketHeader header{.count = kSmallestPacket,
                              .timestamp = environment->Wants(Flag::Timestamp) ? GetTimeInMillis() : 0,
                              .type = PacketType::Event,
                              .screen = 0,
                              .x = -1,
                              .y = -1,
                              .client = 0};
    EventRec copy = EventRec::From(event);
    if (trapper->swapped) {
      if (const SwapProc swap = eventSwapVector[type]; IsImplemented(swap)) swap(WritableBytesOf(copy));
    }
    PutHeader(packet, header, trapper->swapped);
    std::memcpy(packet.data() + kPacketHeaderSize, &copy, sizeof copy);
    environment->lastInput = event.time;
    WritePacket(*environment, packet);
  }
}

void CountEvent(const DeviceEvent& event) {
  const int type = static_cast<int>(event.type) & 0x7F;
  for (ClientRec* counter : trapState.counting) {
    const Environment* environment = trapState.Of(*counter);
    if (environment && environment->statistics && environment->TrapsEvent(type))
      ++environment->statistics->events[type];
  }
}

// The gate of one command-key client; what one changes, the next one sees.
void RunCommandKeyGate(const Environment& environment, const DeviceEvent& event) {
  CommandKeyState& state = trapState.commandKey;
  state.ignoreThisKey = false;
  if (event.detail != environment.Config().cmdKey) {
    state.next = NextKey::Other;
    return;
  }
  const bool press = (static_cast<int>(event.type) & 0x7F) == static_cast<int>(EventType::KeyPress);
  const auto openAndIgnore = [&] {
    state.gateClosed = false;
    state.ignoreThisKey = true;
  };
  if (environment.Wants(Flag::CmdKeyMod)) {
    if (press) {
      if (state.next != NextKey::Echo) {
        state.gateClosed = true;
        state.next = NextKey::Clear;
      }
    } else if (state.next == NextKey::Echo) {
      state.next = NextKey::Clear;
    } else {
      state.next = state.next == NextKey::Clear ? NextKey::Echo : NextKey::Clear;
      openAndIgnore();
    }
    return;
  }
  if (press) {
    if (state.next == NextKey::Echo) {
      state.gateClosed = false;
    } else if (state.next == NextKey::Clear || !state.gateClosed) {
      state.gateClosed = true;
      state.next = NextKey::Clear;
    }
  } else if (state.next == NextKey::Clear) {
    state.next = NextKey::Echo;
  } else if (state.next == NextKey::Echo) {
    state.next = NextKey::Clear;
  } else {
    openAndIgnore();
    state.next = NextKey::Clear;
  }
}

void InterceptKeyboard(DeviceEvent event, DeviceIntRec& device) {
  CountEvent(event);
  MailEvent(event);
  for (ClientRec* client : trapState.commandKeys) {
    if (const Environment* environment = trapState.Of(*client)) RunCommandKeyGate(*environment, event);
  }
  if (!trapState.commandKey.gateClosed && !trapState.commandKey.ignoreThisKey) trapState.keyboardProc(event, device);
  trapState.commandKey.ignoreThisKey = false;
}

void InterceptPointer(DeviceEvent event, DeviceIntRec& device) {
  CountEvent(event);
  MailEvent(event);
  if (!trapState.commandKey.gateClosed) trapState.pointerProc(event, device);
}

}  // namespace

void TrapRequest(uint8_t major, bool on) {
  SetRequestLayer(RequestLayer::Trap, major, on ? &InterceptRequest : nullptr);
}

// A frozen device queues its events through another procedure, which is left alone.
void TrapInput(DeviceIntRec& device, bool on) {
  const bool keyboard = &device == inputInfo.keyboard;
  const InputProc own = keyboard ? trapState.keyboardProc : trapState.pointerProc;
  const InputProc intercept = keyboard ? &InterceptKeyboard : &InterceptPointer;
  const InputProc from = on ? own : intercept;
  const InputProc to = on ? intercept : own;
  if (device.processInputProc == from) device.processInputProc = to;
  device.realInputProc = to;
}

}  // namespace xserver::xtrap
