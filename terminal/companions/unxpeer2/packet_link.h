// The host's side of the stop-and-wait exchange: packets are sent until accepted, and received once each.
#pragma once

#include "terminal/companions/peer_protocol/packet.h"
#include "terminal/companions/unxpeer2/terminal_line.h"

namespace terminal::peer {

class PacketLink {
 public:
  // `trigger`, when not 0, is sent whenever the host is about to read.
  PacketLink(char startByte, char trigger) : startByte_(startByte), trigger_(trigger) {}

  // False when the terminal asks to stop or cannot be reached; what is left to do then is AwaitEnd.
  bool Send(Packet packet);
  // Nothing after the end packet, and when the terminal cannot be reached.
  std::optional<Packet> Receive();
  void AwaitEnd();

 private:
  std::optional<char> ReadByte();
  std::optional<Packet> Collect();
  void Reply(char letter);
  void Prompt();
  bool SevenBit() const { return startByte_ != kEightBitStart; }

  TerminalLine line_;
  const char startByte_;
  const char trigger_;
  uint16_t sequence_ = 0;
  std::optional<Packet> last_;
  bool ended_ = false;
};

}  // namespace terminal::peer
