/*
 * Turns packets into bytes for the line and back, with a CRC over all but the start byte.
 * FormatPacket lays out and escapes a whole packet at once, while PacketAssembler undoes the
 * escapes byte by byte, works out from the header how many bytes are due, and hands out a packet
 * only if its CRC holds. Numbers are big-endian.
 */
#include "terminal/companions/peer_protocol/packet.h"

#include <utility>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/enums.h"

namespace terminal::peer {
namespace {

constexpr char kQuote = '#';
constexpr char kHighPrefix = '&';
constexpr uint8_t kControlMask = 0x40;
constexpr uint8_t kHighMask = 0xC0;
constexpr uint8_t kDelete = 0x7F;
constexpr size_t kHeaderSize = 7;
constexpr size_t kCrcSize = 2;
constexpr size_t kLongestRest = 516;

// 0x81 becomes "&A", 0xC1 becomes "&#A" and '#' becomes "##". The top bit is dealt with first,
// because what is left of the byte may itself need the quote.
void AppendEscaped(std::string& out, uint8_t byte) {
  if (byte > kDelete) {
    out += kHighPrefix;
    byte ^= kHighMask;
  }
  const bool control = byte < ' ' || byte == kDelete;
  if (control || byte == kQuote || byte == kHighPrefix) out += kQuote;
  out += static_cast<char>(control ? byte ^ kControlMask : byte);
}

constexpr CrcTable kStandardTable = [] {
  CrcTable table{};
  for (unsigned byte = 0; byte < table.size(); ++byte) {
    unsigned crc = byte << 8;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1;
    table[byte] = static_cast<uint16_t>(crc);
  }
  return table;
}();

}  // namespace

const CrcTable& StandardCrcTable() { return kStandardTable; }

uint16_t Crc(const CrcTable& table, std::string_view bytes) {
  uint16_t crc = 0;
  for (const uint8_t byte : bytes) crc = static_cast<uint16_t>(crc << 8 ^ table[(crc >> 8 ^ byte) & 0xFF]);
  return crc;
}

Packet Packet::OfData(std::string_view payload) {
  base::ByteWriter body{base::ByteOrder::Big};
  body.U16(static_cast<uint16_t>(payload.size())).Text(payload);
  return Of(PacketType::Data, std::string{base::AsText(body.View())});
}

std::optional<std::string_view> Packet::Payload() const {
  base::ByteReader in{base::AsBytes(body), base::ByteOrder::Big};
  const std::string_view payload = in.Text(in.U16());
  if (!in) return std::nullopt;
  return payload;
}

std::string FormatPacket(const Packet& packet, char startByte, const CrcTable& table) {
  base::ByteWriter plain{base::ByteOrder::Big};
  // The length counts the body and the CRC but not the padding zero: a body of 5 bytes gives 7,
  // yet 8 bytes follow the type field.
  plain.U8(base::ToNumber(packet.packetClass)).U16(static_cast<uint16_t>(packet.body.size() + kCrcSize));
  plain.U16(packet.sequence);
  if (packet.packetClass != PacketClass::RetransmitRequest) {
    plain.U16(packet.typeField).Text(packet.body).Zeros(packet.body.size() % 2);
  }
  plain.U16(Crc(table, base::AsText(plain.View())));
  std::string wire{startByte};
  if (startByte == kEightBitStart) return wire.append(base::AsText(plain.View()));
  for (const uint8_t byte : plain.View()) AppendEscaped(wire, byte);
  return wire;
}

bool PacketAssembler::Take(char byte) {
  if (sevenBit_) {
    const bool isPrefix = byte == kQuote || byte == kHighPrefix;
    // A quoted prefix stands for itself; any other quoted byte is a control character, so 'A'
    // gives 0x01. high_ has to outlast the quote, which comes after it on the line.
    if (!std::exchange(quoted_, false)) {
      quoted_ = byte == kQuote;
      high_ |= byte == kHighPrefix;
      if (isPrefix) return false;
    } else if (!isPrefix) {
      byte ^= kControlMask;
    }
    if (std::exchange(high_, false)) byte = static_cast<char>(byte ^ kHighMask);
  }
  bytes_ += byte;
  return bytes_.size() >= ExpectedSize();
}

size_t PacketAssembler::ExpectedSize() const {
  base::ByteReader in{base::AsBytes(bytes_), base::ByteOrder::Big};
  if (PacketClass{in.U8()} == PacketClass::RetransmitRequest) return kHeaderSize;
  const size_t length = in.U16();
  const size_t rest = std::min(length + length % 2, kLongestRest);
  // The result is at least 7 even while the length field is still arriving, so a packet cannot end
  // before its length is known.
  return kHeaderSize + rest - std::min(rest, shortBy_);
}

std::optional<Packet> PacketAssembler::Result() const {
  // Running the CRC over a packet together with its own CRC gives 0.
  if (Crc(*table_, bytes_) != 0) return std::nullopt;
  base::ByteReader in{base::AsBytes(bytes_), base::ByteOrder::Big};
  Packet packet{PacketClass{in.U8()}};
  // A length below 2 counts as 2, or the subtraction for the body would wrap round.
  const size_t length = std::clamp<size_t>(in.U16(), kCrcSize, kLongestRest);
  packet.sequence = in.U16();
  if (packet.packetClass == PacketClass::RetransmitRequest) return packet;
  packet.typeField = in.U16();
  packet.body = in.Text(length - kCrcSize);
  return packet;
}

}  // namespace terminal::peer
