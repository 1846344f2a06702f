// Where one character stands in the different editions and vendor extensions of the kanji sets.
#pragma once

#include <optional>

#include "xserver/codecs/codeset/character.h"

namespace xserver::codeset {

// JIS C 6226-1978 to JIS X 0208 and back: the 1983 edition exchanged pairs of codes.
uint16_t Exchange1978(uint16_t code);

uint16_t FromDecKanji(uint16_t code);
uint16_t ToDecKanji(uint16_t code);
Character FromNecKanji(uint16_t code, const JapaneseCodePages& codePages);

// Code page 932, whose IBM extension characters have rows of their own in the extension set.
Character FromWindowsShiftJis(uint16_t code);
uint16_t ToWindowsShiftJis(uint16_t code);

std::optional<uint16_t> ExtensionToSupplementary(uint16_t code, const JapaneseCodePages& codePages);
std::optional<uint16_t> SupplementaryToExtension(uint16_t code, const JapaneseCodePages& codePages);

// The DEC Special Graphics character (7 bits) that looks most like a vendor graphics byte.
uint8_t VendorGraphicsToDecSpecial(uint8_t byte);

}  // namespace xserver::codeset
