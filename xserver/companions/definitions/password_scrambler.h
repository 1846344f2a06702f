// The scrambled text forms of passwords in definition files and in the credential store: the current form with its
// CRC-16 and check value, and the word-table form of the oldest files. They keep a password out of plain sight, no
// more; the credential store seals what it keeps besides.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace xserver::definitions {

// Three key bytes and the check value that a stored text must carry.
struct ScramblerKey {
  uint8_t bytes[3];
  uint16_t check;
};

// The text "k0 k1 k2 check" in hexadecimal; nothing when it is not of that form.
std::optional<ScramblerKey> ParseScramblerKey(std::string_view text);

// CRC-16/ARC.
uint16_t Crc16(std::span<const uint8_t> bytes);

// Nothing for an empty text or one longer than kLongestScrambledPassword.
inline constexpr size_t kLongestScrambledPassword = 122;
std::optional<std::string> ScrambleStoredPassword(std::string_view password, const ScramblerKey& key);
// Nothing when the text was made with another key or has been changed.
std::optional<std::string> UnscrambleStoredPassword(std::string_view stored, const ScramblerKey& key);

// The word-table form. Texts and keys of at most 80 characters; a longer text is cut.
inline constexpr size_t kWordTableLength = 80;
std::string ScrambleText(std::string_view stored, std::string_view key);
std::string MakeScrambledText(std::string_view text, std::string_view key);

}  // namespace xserver::definitions
