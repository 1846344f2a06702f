// Keyless scramblers. They keep passwords and protected scripts from being read at a glance; they are not encryption.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace terminal {

// The stored form of a password: printable, without blanks or quotes. An empty password stays empty.
std::string ScrambleSessionPassword(std::string_view password);
bool IsScrambledPassword(std::string_view text);
// A text that is not in the stored form comes back unchanged.
std::string UnscrambleSessionPassword(std::string_view text);

// Folds a text into ten bytes that cannot be turned back: the count 9, the version 1 and an eight-byte digest.
std::string DigestPassphrase(std::string_view text);

// The code of a profile lock password, as setting 354 holds it in counted form: the count 9, the version 1 and eight
// bytes made from the text. The ENABLE statement and the automation profile members both lock and unlock with it.
std::string ScrambleProfilePassword(std::string_view password);

enum class Rotation { Scramble, Unscramble };
// `start` is the position of the first byte in the whole text, so that a text can be handled piece by piece.
void RotateBytes(Rotation direction, std::span<std::uint8_t> bytes, std::size_t start);

}  // namespace terminal
