#include "terminal/companions/xfrk6x/protocol/checksums.h"

#include <array>

namespace terminal::xfer {
namespace {

template <typename Crc>
constexpr std::array<Crc, 256> ReflectedTable(Crc polynomial) {
  std::array<Crc, 256> table{};
  for (unsigned byte = 0; byte < table.size(); ++byte) {
    Crc crc = static_cast<Crc>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? crc >> 1 ^ polynomial : crc >> 1;
    table[byte] = crc;
  }
  return table;
}

constexpr auto kXmodemTable = [] {
  constexpr unsigned kPolynomial = 0x1021;
  std::array<std::uint16_t, 256> table{};
  for (unsigned byte = 0; byte < table.size(); ++byte) {
    unsigned crc = byte << 8;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x8000 ? crc << 1 ^ kPolynomial : crc << 1;
    table[byte] = static_cast<std::uint16_t>(crc);
  }
  return table;
}();
constexpr auto kKermitTable = ReflectedTable<std::uint16_t>(0x8408);

// Table n advances a byte that lies n bytes before the end of a group of four.
constexpr auto kCrc32Tables = [] {
  std::array<std::array<std::uint32_t, 256>, 4> tables{ReflectedTable<std::uint32_t>(0xEDB88320)};
  for (std::size_t n = 1; n < tables.size(); ++n) {
    for (std::size_t byte = 0; byte < 256; ++byte) {
      tables[n][byte] = tables[n - 1][byte] >> 8 ^ tables[0][tables[n - 1][byte] & 0xFF];
    }
  }
  return tables;
}();

}  // namespace

std::uint16_t CrcXmodem(std::string_view bytes, std::uint16_t crc) {
  for (const std::uint8_t byte : bytes) {
    crc = static_cast<std::uint16_t>(crc << 8 ^ kXmodemTable[crc >> 8 ^ byte]);
  }
  return crc;
}

std::uint16_t CrcKermit(std::string_view bytes, std::uint16_t crc) {
  for (const std::uint8_t byte : bytes) crc = crc >> 8 ^ kKermitTable[(crc ^ byte) & 0xFF];
  return crc;
}

std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc) {
  const auto entry = [&](std::size_t table, std::size_t index) {
    return kCrc32Tables[table][static_cast<std::uint8_t>(crc >> 8 * index ^ bytes[index])];
  };
  crc = ~crc;
  for (; bytes.size() >= 4; bytes.remove_prefix(4)) {
    crc = entry(3, 0) ^ entry(2, 1) ^ entry(1, 2) ^ entry(0, 3);
  }
  for (; !bytes.empty(); bytes.remove_prefix(1)) crc = crc >> 8 ^ entry(0, 0);
  return ~crc;
}

}  // namespace terminal::xfer
