#include "terminal/common/scrambler.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace terminal {
namespace {

constexpr std::string_view kMarker = "~KS1~";
constexpr std::string_view kDigits = "0123456789ABCDEF";
constexpr int kSteps[] = {3, 5, 1, 7, 2, 6, 4, 5};
constexpr int kDigestPasses = 1024;

std::uint8_t MaskAt(std::size_t position) { return static_cast<std::uint8_t>(0xA7 + position * 0x3D); }

}  // namespace

void RotateBytes(Rotation direction, std::span<std::uint8_t> bytes, std::size_t start) {
  std::size_t position = start;
  for (std::uint8_t& byte : bytes) {
    const int step = kSteps[position % std::size(kSteps)];
    const std::uint8_t mask = MaskAt(position++);
    byte = direction == Rotation::Scramble ? static_cast<std::uint8_t>(std::rotl(byte, step) ^ mask)
                                           : std::rotr(static_cast<std::uint8_t>(byte ^ mask), step);
  }
}

std::string ScrambleSessionPassword(std::string_view password) {
  if (password.empty()) return {};
  std::vector<std::uint8_t> bytes(password.begin(), password.end());
  RotateBytes(Rotation::Scramble, bytes, bytes.size());
  std::string text(kMarker);
  for (const std::uint8_t byte : bytes) text += {kDigits[byte >> 4], kDigits[byte & 0xF]};
  return text;
}

bool IsScrambledPassword(std::string_view text) {
  if (!text.starts_with(kMarker)) return false;
  text.remove_prefix(kMarker.size());
  return !text.empty() && text.size() % 2 == 0 && text.find_first_not_of(kDigits) == text.npos;
}

std::string UnscrambleSessionPassword(std::string_view text) {
  if (!IsScrambledPassword(text)) return std::string(text);
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = kMarker.size(); i < text.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(kDigits.find(text[i]) << 4 | kDigits.find(text[i + 1])));
  }
  RotateBytes(Rotation::Unscramble, bytes, bytes.size());
  return {bytes.begin(), bytes.end()};
}

std::string DigestPassphrase(std::string_view text) {
  constexpr std::uint64_t kMixer = 0x9E3779B97F4A7C15;
  std::uint64_t digest = 0;
  std::size_t position = 0;
  for (int pass = 0; pass < kDigestPasses; ++pass) {
    for (const char c : text) {
      digest = (digest + static_cast<unsigned char>(c) + 1) * kMixer;
      digest ^= digest >> (24 + kSteps[position++ % std::size(kSteps)]);
    }
  }
  std::string code = {9, 1};
  for (int shift = 0; shift < 64; shift += 8) code += static_cast<char>(digest >> shift);
  return code;
}

std::string ScrambleProfilePassword(std::string_view password) {
  constexpr char kCodeVersion = 1;
  constexpr std::size_t kCodeBytes = 8;
  constexpr std::array<int, kCodeBytes> kBitSteps = {3, 5, 1, 7, 2, 6, 4, 3};
  constexpr int kPasses = 16;
  std::array<std::uint8_t, kCodeBytes> code{};
  int bit = 0;
  std::size_t step = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    for (std::size_t i = 0; i < password.size(); ++i) {
      const auto byte = static_cast<std::uint8_t>(password[i]);
      const std::size_t slot = (i + static_cast<std::size_t>(pass)) % code.size();
      code[slot] ^= static_cast<std::uint8_t>((byte << bit) | (byte >> (8 - bit)));
      code[(slot + 1) % code.size()] += static_cast<std::uint8_t>(byte + pass);
      bit = (bit + kBitSteps[step++ % kBitSteps.size()]) % 8;
    }
  }
  std::string counted{static_cast<char>(1 + kCodeBytes), kCodeVersion};
  counted.append(code.begin(), code.end());
  return counted;
}

}  // namespace terminal
