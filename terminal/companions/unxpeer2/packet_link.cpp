#include "terminal/companions/unxpeer2/packet_link.h"

namespace terminal::peer {
namespace {

constexpr std::chrono::seconds kSilence{20};
constexpr std::chrono::milliseconds kTrailerSilence{100};
constexpr int kRetries = 15;
// The user may be thinking about an existing file.
constexpr int kSilencesBetweenPackets = 30;
constexpr char kSevenBits = 0x7F;

}  // namespace

std::optional<char> PacketLink::ReadByte() {
  const std::optional<char> byte = line_.Read(kSilence);
  ended_ |= line_.Gone();
  if (byte && SevenBit()) return *byte & kSevenBits;
  return byte;
}

void PacketLink::Prompt() {
  if (trigger_) line_.Write({&trigger_, 1});
}

void PacketLink::Reply(char letter) { line_.Write(SevenBit() ? std::string{letter, '\r'} : std::string{letter}); }

bool PacketLink::Send(Packet packet) {
  packet.sequence = sequence_ = NextSequence(sequence_);
  const std::string wire = FormatPacket(packet, startByte_) + (SevenBit() ? "\r" : "");
  for (int attempt = 0; attempt < kRetries && !ended_; ++attempt) {
    line_.Write(wire);
    Prompt();
    std::optional<char> reply;
    do {
      reply = ReadByte();
      // A terminal that gives up sends its end packet whenever it likes.
      if (reply == startByte_) Collect();
    } while (reply && !ended_ && reply != kAccept && reply != kAcceptAndStop && reply != kRefuse);
    if (reply == kAccept || reply == kAcceptAndStop) return reply == kAccept;
  }
  ended_ = true;
  return false;
}

// In seven-bit mode a CR is never part of a packet: it ends a sub-block.
std::optional<Packet> PacketLink::Collect() {
  PacketAssembler assembler{SevenBit()};
  for (std::optional<char> byte; (byte = ReadByte());) {
    if ((SevenBit() && byte == '\r') || !assembler.Take(*byte)) continue;
    std::optional<Packet> packet = assembler.Result();
    if (!packet || !packet->Is(PacketType::End)) return packet;
    // What the terminal types after our answer is for the shell, and the packet's trailer is not.
    while (line_.Read(kTrailerSilence).value_or('\r') != '\r') {
    }
    line_.Restore();
    Reply(kAccept);
    Prompt();
    ended_ = true;
    return packet;
  }
  return std::nullopt;
}

std::optional<Packet> PacketLink::Receive() {
  for (int failures = 0; failures < kSilencesBetweenPackets && !ended_;) {
    Prompt();
    std::optional<char> byte;
    bool noise = false;
    while ((byte = ReadByte()) && byte != startByte_) noise |= byte != '\r' && byte != '\0';
    const std::optional<Packet> packet = byte ? Collect() : std::nullopt;
    if (ended_) break;
    if (!packet || packet->packetClass == PacketClass::RetransmitRequest) {
      if (byte || noise) Reply(kRefuse);
      ++failures;
      continue;
    }
    Reply(kAccept);
    // A packet sent again after a wake-up has the number 0, so it is known by its contents.
    const bool repeat = last_ && (packet->sequence == last_->sequence || packet->sequence == 0) &&
                        packet->typeField == last_->typeField && packet->body == last_->body;
    last_ = packet;
    if (!repeat) return packet;
  }
  ended_ = true;
  return std::nullopt;
}

void PacketLink::AwaitEnd() {
  while (Receive()) {
  }
}

}  // namespace terminal::peer
