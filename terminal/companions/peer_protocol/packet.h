// The packets of the terminal's own file-transfer protocol, which it speaks with the host programs unxpeer2 and
// VAXPEER2. docs/host-transfer.md describes the exchange.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace terminal::peer {

inline constexpr char kSevenBitStart = 0x01;
inline constexpr char kOtherSevenBitStart = 0x16;
inline constexpr char kEightBitStart = 0x02;
inline constexpr char kXon = 0x11;

inline constexpr char kAccept = 'S';
inline constexpr char kAcceptAndStop = 'T';
inline constexpr char kRefuse = 'F';

inline constexpr std::string_view kProtocolVersion = "1.20";
inline constexpr char kEightBitTextOption = '8';
inline constexpr char kCompressionOption = 'c';
inline constexpr char kAsciiMethod = 'A';
inline constexpr char kBinaryMethod = 'B';

inline constexpr int kSmallestFrame = 64;
inline constexpr int kLargestFrame = 512;
inline constexpr int kDefaultFrame = 116;  // in force until an init packet proposes another
inline constexpr int kFrameOverhead = 12;
inline constexpr size_t kHostNameField = 42;
inline constexpr size_t kMessageField = 80;
inline constexpr size_t kProgramVersionField = 4;

inline constexpr uint16_t kStatusGood = 0;
inline constexpr uint16_t kStatusFileExists = 100;

enum class PacketClass : uint8_t { Init = 0, Ordinary = 1, RetransmitRequest = 3 };

enum class PacketType : uint16_t {
  Version = 0,
  FileHeader = 3,
  HeaderReply = 4,
  Data = 5,
  EndOfFile = 6,
  HostError = 7,
  FinalStatus = 8,
  End = 9,
};

struct Packet {
  PacketClass packetClass = PacketClass::Ordinary;
  uint16_t sequence = 0;
  uint16_t typeField = 0;  // of an init packet: the frame size and its overhead
  std::string body;

  static Packet Of(PacketType type, std::string body = {}) {
    return {PacketClass::Ordinary, 0, static_cast<uint16_t>(type), std::move(body)};
  }
  static Packet OfData(std::string_view payload);

  PacketType Type() const { return static_cast<PacketType>(typeField & 0xF); }
  bool Is(PacketType type) const { return packetClass == PacketClass::Ordinary && Type() == type; }
  // Of a data packet; nothing when its length field reaches beyond the body.
  std::optional<std::string_view> Payload() const;
};

// Number 0 restarts the numbering, so counting skips it.
constexpr uint16_t NextSequence(uint16_t sequence) { return sequence == 0xFFFF ? 1 : sequence + 1; }

// The CRC's table of polynomial 0x1021, most significant bit first. The terminal loads its copy from its resources.
using CrcTable = std::array<uint16_t, 256>;
const CrcTable& StandardCrcTable();
uint16_t Crc(const CrcTable& table, std::string_view bytes);

// From the start byte to the CRC, escaped unless the start byte is the eight-bit one. The trailer is the sender's.
std::string FormatPacket(const Packet& packet, char startByte, const CrcTable& table = StandardCrcTable());

// Collects one packet, from the byte after its start byte.
class PacketAssembler {
 public:
  explicit PacketAssembler(bool sevenBit = true, size_t shortBy = 0, const CrcTable& table = StandardCrcTable())
      : sevenBit_(sevenBit), shortBy_(shortBy), table_(&table) {}

  // True when the packet is complete.
  bool Take(char byte);
  // Nothing when the CRC is wrong.
  std::optional<Packet> Result() const;

 private:
  size_t ExpectedSize() const;

  bool sevenBit_;
  size_t shortBy_;
  const CrcTable* table_;
  bool quoted_ = false;
  bool high_ = false;
  std::string bytes_;
};

}  // namespace terminal::peer
