// Kermit's packets on the wire, and the parameters that the two sides agree on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/companions/xfrk6x/protocol/machine.h"

namespace terminal::xfer::kermit {

enum class Type : char {
  Attributes = 'A',
  EndOfBatch = 'B',
  Data = 'D',
  Error = 'E',
  File = 'F',
  Generic = 'G',
  Nak = 'N',
  Get = 'R',
  SendInit = 'S',
  Ack = 'Y',
  EndOfFile = 'Z',
};

constexpr int kSequenceCount = 64;

struct Packet {
  Type type = Type::Nak;
  int sequence = 0;
  std::string data;  // still encoded
};

struct Options {
  int checkType = 1;  // 1 and 2: a checksum of that many characters; 3: a CRC
  int packetSize = 94;
  int windowSize = 1;
  char sendStart = 0x01;
  char sendEnd = '\r';
  char receiveStart = 0x01;
  char receiveEnd = '\r';
  bool sevenBitLine = false;
};

// The prefixes of one direction; 0 where one is not in use.
struct Prefixes {
  char control = '#';
  char eighthBit = 0;
  char repeat = 0;

  // Takes as much off `raw` as fits into `room` characters.
  std::string Encode(std::string_view& raw, std::size_t room) const;
  std::string Decode(std::string_view encoded) const;
};

// What is in force: the protocol's defaults until the two sides have exchanged parameters.
struct Agreement {
  int checkType = 1;
  int packetSize = 80;
  int windowSize = 1;
  bool attributes = false;
  std::string padding;
  char end = '\r';
  Prefixes sent;
  Prefixes received;

  std::size_t DataRoom() const;
};

std::string FormatParameters(const Options& options, int timeoutSeconds);
Agreement Agree(const Options& options, std::string_view theirParameters);

std::string FormatAttributes(const FileInfo& file);
void ParseAttributes(std::string_view attributes, FileInfo& file);

std::string FormatPacket(const Packet& packet, char start, const Agreement& agreement);

class Decoder {
 public:
  enum class Event { None, Packet, Corrupt };

  explicit Decoder(const Options& options) : options_{options} {}

  Event Next(std::string_view& input, int checkType);
  const Packet& LastPacket() const { return packet_; }

 private:
  Event Examine(int checkType);

  const Options options_;
  std::optional<std::string> frame_;  // from the length field on; nothing between packets
  Packet packet_;
};

}  // namespace terminal::xfer::kermit
