/*
 * Converts between numeric addresses, their text and the byte layout that the socket libraries
 * take. The two factory functions write the fields in order and pass them to FromBytes, and the
 * accessors read them back at fixed offsets, so writers and offsets must change together. Parsing
 * splits the text at its dots and then joins the parts by the rules of Internet or DECnet.
 */
#include "xserver/core/transport/address.h"

#include <algorithm>
#include <vector>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/enums.h"
#include "base/text.h"
#include "xserver/core/transport/socket_table.h"

namespace xserver {
namespace {

// Within the Internet form.
constexpr size_t kPortOffset = 2;
constexpr size_t kAddressOffset = 4;
// Within the DECnet form: family, flags, object number, name length, name, node length, node.
constexpr size_t kObjectNameSize = 16;
// Two bytes each for family, flags, object number and name length would make 8, but the layout
// written below has 6 before the 16-byte name, hence 22.
constexpr size_t kNodeOffset = 22;
constexpr uint16_t kNodeLength = 2;

constexpr uint32_t kLastDecnetArea = 63;
constexpr size_t kInternetBytes = 4;

// Bytes beyond those given stay zero. An Internet address needs this, as only 8 of its 16 bytes
// are written.
SocketAddress FromBytes(base::ByteSpan bytes, int length) {
  SocketAddress address{.length = length};
  std::ranges::copy(bytes, address.bytes.begin());
  return address;
}

base::ByteReader NetworkOrderAt(const SocketAddress& address, size_t offset) {
  return base::ByteReader{std::span(address.bytes).subspan(offset), base::ByteOrder::Big};
}

std::optional<uint32_t> ParsePart(std::string_view part) {
  if (base::StartsWithIgnoringCase(part, "0x")) return base::ParseNumber<uint32_t>(part.substr(2), 16);
  return base::ParseNumber<uint32_t>(part);
}

// The last part fills all the bytes that the others leave.
std::optional<uint32_t> JoinInternetParts(std::span<const uint32_t> parts) {
  if (parts.size() > kInternetBytes) return std::nullopt;
  uint64_t address = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    // For "10.1" the first part gets 8 bits and the last the remaining 24, which gives 10.0.0.1. A
    // single part gets all 32.
    const size_t bits = 8 * (i + 1 < parts.size() ? 1 : kInternetBytes - i);
    // Widened to 64 bits because a lone part is shifted by 32, which is undefined for a 32-bit
    // value.
    if (uint64_t{parts[i]} >> bits != 0) return std::nullopt;
    address = address << bits | parts[i];
  }
  return static_cast<uint32_t>(address);
}

}  // namespace

SocketAddress SocketAddress::Internet(uint32_t address, uint16_t port) {
  base::ByteWriter out;
  // Port and address are swapped so that their high bytes come first, the order in which Port and
  // InternetAddress read them.
  out.U16(base::ToNumber(AddressFamily::Internet)).U16(base::SwapBytes(port)).U32(base::SwapBytes(address));
  return FromBytes(out.View(), kInternetLength);
}

SocketAddress SocketAddress::DecnetObject(std::string_view objectName, uint16_t node) {
  base::ByteWriter out;
  out.U16(base::ToNumber(AddressFamily::DECnet)).Zeros(2).U16(static_cast<uint16_t>(objectName.size()));
  // Node 0 stands for no node and is written with a length of 0.
  out.FixedText(objectName, kObjectNameSize).U16(node == 0 ? 0 : kNodeLength).U16(node);
  return FromBytes(out.View(), kDecnetLength);
}

AddressFamily SocketAddress::Family() const {
  return length == 0 ? AddressFamily::Unspecified : AddressFamily{base::ByteReader{bytes}.U16()};
}

uint32_t SocketAddress::InternetAddress() const { return NetworkOrderAt(*this, kAddressOffset).U32(); }

uint16_t SocketAddress::Port() const { return NetworkOrderAt(*this, kPortOffset).U16(); }

std::span<const uint8_t, 4> SocketAddress::HostBytes() const {
  // For DECnet the four bytes start at the node length, so they hold the count and then the node.
  return std::span(bytes).subspan(Family() == AddressFamily::DECnet ? kNodeOffset : kAddressOffset).first<4>();
}

std::string DottedAddress(uint32_t address) {
  return base::Format("%u.%u.%u.%u", address >> 24, address >> 16 & 0xFF, address >> 8 & 0xFF, address & 0xFF);
}

std::optional<uint32_t> TransParseAddress(std::string_view text, Transport transport) {
  // Checked before the text is looked at, so even a well-formed number fails while every transport
  // is down.
  if (transportStatus.enabled == 0) {
    SetTransLastError(SocketError::NetworkDown);
    return std::nullopt;
  }
  std::vector<uint32_t> parts;
  for (const std::string_view field : base::Split(base::Trim(text), '.')) {
    const std::optional<uint32_t> part = ParsePart(field);
    if (!part) return std::nullopt;
    parts.push_back(*part);
  }
  if (parts.empty()) return std::nullopt;
  if (transport != Transport::DECnet) return JoinInternetParts(parts);
  if (parts.size() != 2 || parts[0] > kLastDecnetArea || parts[1] >> kDecnetNodeBits != 0) return std::nullopt;
  // "1.5" becomes 1 * 1024 + 5 = 1029, and with the length below it 0x04050002. The largest,
  // 63.1023, is 65535 and just fits the upper 16 bits.
  return (parts[0] << kDecnetNodeBits | parts[1]) << kDecnetLengthBits | kNodeLength;
}

}  // namespace xserver
