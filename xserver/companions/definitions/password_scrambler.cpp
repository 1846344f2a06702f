#include "xserver/companions/definitions/password_scrambler.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "base/text.h"

namespace xserver::definitions {
namespace {

constexpr uint16_t kBitValues[8] = {0xC0C1, 0xC181, 0xC301, 0xC601, 0xCC01, 0xD801, 0xF001, 0xA001};
constexpr char kEncodingBase = 0x40;
constexpr int kScrambleAttempts = 8;

constexpr std::array<uint16_t, 256> MakeCrcTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned index = 0; index < table.size(); ++index)
    for (unsigned bit = 0; bit < 8; ++bit)
      if (index & (1u << bit)) table[index] ^= kBitValues[bit];
  return table;
}

constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

uint8_t CrcByte(uint16_t crc, size_t index) { return static_cast<uint8_t>(index % 2 == 0 ? crc >> 8 : crc & 0xFF); }

std::string Encode(std::span<const uint8_t> bytes) {
  std::string text;
  for (const uint8_t byte : bytes) {
    text += static_cast<char>(kEncodingBase + (byte >> 4));
    text += static_cast<char>(kEncodingBase + (byte & 0x0F));
  }
  return text;
}

std::optional<uint16_t> Hex16(std::string_view field) {
  const auto value = base::ParseNumber<unsigned>(field, 16);
  if (!value || *value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(*value);
}

std::string Scramble(std::string_view password, const ScramblerKey& key, uint16_t seed) {
  std::vector<uint8_t> bytes(password.rbegin(), password.rend());
  for (size_t index = 0; index < bytes.size(); ++index)
    bytes[index] ^= static_cast<uint8_t>(seed & 0xFF) ^ key.bytes[index % 3];
  const uint16_t crc = Crc16(bytes);
  for (size_t index = 0; index < bytes.size(); ++index) bytes[index] ^= CrcByte(crc, index);
  return base::Format("%s %hx %hx %hx", Encode(bytes).c_str(), seed, crc, key.check);
}

}  // namespace

std::optional<ScramblerKey> ParseScramblerKey(std::string_view text) {
  const std::vector<std::string_view> fields = base::SplitWords(text);
  if (fields.size() != 4) return std::nullopt;
  ScramblerKey key{};
  for (size_t index = 0; index < 3; ++index) {
    const auto value = Hex16(fields[index]);
    if (!value || *value > 0xFF) return std::nullopt;
    key.bytes[index] = static_cast<uint8_t>(*value);
  }
  const auto check = Hex16(fields[3]);
  if (!check) return std::nullopt;
  key.check = *check;
  return key;
}

uint16_t Crc16(std::span<const uint8_t> bytes) {
  uint16_t crc = 0;
  for (const uint8_t byte : bytes) crc = static_cast<uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ byte) & 0xFF]);
  return crc;
}

std::optional<std::string> ScrambleStoredPassword(std::string_view password, const ScramblerKey& key) {
  if (password.empty() || password.size() > kLongestScrambledPassword) return std::nullopt;
  static const bool seeded = (std::srand(static_cast<unsigned>(std::time(nullptr))), true);
  (void)seeded;
  // A seed whose text does not read back is given up for another, a bounded number of times.
  for (int attempt = 0; attempt < kScrambleAttempts; ++attempt) {
    const std::string stored = Scramble(password, key, static_cast<uint16_t>(std::rand()));
    if (UnscrambleStoredPassword(stored, key) == password) return stored;
  }
  return std::nullopt;
}

std::optional<std::string> UnscrambleStoredPassword(std::string_view stored, const ScramblerKey& key) {
  const std::vector<std::string_view> fields = base::SplitWords(stored);
  if (fields.size() != 4 || fields[0].empty() || fields[0].size() % 2 != 0) return std::nullopt;
  const auto seed = Hex16(fields[1]);
  const auto crc = Hex16(fields[2]);
  const auto check = Hex16(fields[3]);
  if (!seed || !crc || !check || *check != key.check) return std::nullopt;
  std::vector<uint8_t> bytes;
  for (size_t at = 0; at < fields[0].size(); at += 2) {
    const uint8_t high = static_cast<uint8_t>(fields[0][at]), low = static_cast<uint8_t>(fields[0][at + 1]);
    if ((high & 0xF0) != kEncodingBase || (low & 0xF0) != kEncodingBase) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>((high << 4) | (low & 0x0F)));
  }
  for (size_t index = 0; index < bytes.size(); ++index) bytes[index] ^= CrcByte(*crc, index);
  if (Crc16(bytes) != *crc) return std::nullopt;
  for (size_t index = 0; index < bytes.size(); ++index)
    bytes[index] ^= static_cast<uint8_t>(*seed & 0xFF) ^ key.bytes[index % 3];
  return std::string(bytes.rbegin(), bytes.rend());
}

std::string ScrambleText(std::string_view stored, std::string_view key) {
  stored = stored.substr(0, std::min({stored.size(), key.size(), kWordTableLength}));
  std::string text;
  for (size_t index = 0; index < stored.size(); ++index) text += static_cast<char>(key[index] ^ (stored[index] & 0x7F));
  std::reverse(text.begin(), text.end());
  return text;
}

std::string MakeScrambledText(std::string_view text, std::string_view key) {
  text = text.substr(0, std::min({text.size(), key.size(), kWordTableLength}));
  std::string reversed(text.rbegin(), text.rend());
  for (size_t index = 0; index < reversed.size(); ++index)
    reversed[index] = static_cast<char>((key[index] ^ reversed[index]) | 0x80);
  return reversed;
}

}  // namespace xserver::definitions
