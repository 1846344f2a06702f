#include "terminal/input/model/compose.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

namespace terminal {
namespace {

struct Composition {
  uint8_t result;
  std::string_view pairs;  // each two characters are one way to type it
};

constexpr Composition kGeneral[] = {{0x22, " 5"},
                                    {0x23, "++"},
                                    {0x27, "'  2"},
                                    {0x40, "AAaa"},
                                    {0x5B, "(("},
                                    {0x5C, "///<"},
                                    {0x5D, "))"},
                                    {0x5E, "^  3"},
                                    {0x60, "`  1"},
                                    {0x7B, "(-"},
                                    {0x7C, "/^"},
                                    {0x7D, ")-"},
                                    {0x7E, "~  4"},
                                    {0xA1, "!!"},
                                    {0xA2, "C/c/C|c|"},
                                    {0xA3, "L-L=l-l="},
                                    {0xA5, "Y-Y=y-y="},
                                    {0xA7, "SOSoS!S0sOsos!s0"},
                                    {0xA9, "COCoC0cOcoc0"},
                                    {0xAA, "A_a_"},
                                    {0xAB, "<<"},
                                    {0xB0, "0^ * 6"},
                                    {0xB1, "+-"},
                                    {0xB2, "2^"},
                                    {0xB3, "3^"},
                                    {0xB5, "/U/u"},
                                    {0xB6, "P!p!"},
                                    {0xB7, ".^"},
                                    {0xB9, "1^"},
                                    {0xBA, "O_o_"},
                                    {0xBB, ">>"},
                                    {0xBC, "14"},
                                    {0xBD, "12"},
                                    {0xBF, "?\?"},
                                    {0xC0, "A`A1"},
                                    {0xC1, "A'A2"},
                                    {0xC2, "A^A3"},
                                    {0xC3, "A~A4"},
                                    {0xC4, "A\"A5"},
                                    {0xC5, "A*A6"},
                                    {0xC6, "AE"},
                                    {0xC7, "C,"},
                                    {0xC8, "E`E1"},
                                    {0xC9, "E'E2"},
                                    {0xCA, "E^E3"},
                                    {0xCB, "E\"E5"},
                                    {0xCC, "I`I1"},
                                    {0xCD, "I'I2"},
                                    {0xCE, "I^I3"},
                                    {0xCF, "I\"I5"},
                                    {0xD1, "N~N4"},
                                    {0xD2, "O`O1"},
                                    {0xD3, "O'O2"},
                                    {0xD4, "O^O3"},
                                    {0xD5, "O~O4"},
                                    {0xD6, "O\"O5"},
                                    {0xD8, "O/"},
                                    {0xD9, "U`U1"},
                                    {0xDA, "U'U2"},
                                    {0xDB, "U^U3"},
                                    {0xDC, "U\"U5"},
                                    {0xDD, "Y5"},
                                    {0xDF, "ss"},
                                    {0xE0, "a`a1"},
                                    {0xE1, "a'a2"},
                                    {0xE2, "a^a3"},
                                    {0xE3, "a~a4"},
                                    {0xE4, "a\"a5"},
                                    {0xE5, "a*a6"},
                                    {0xE6, "ae"},
                                    {0xE7, "c,"},
                                    {0xE8, "e`e1"},
                                    {0xE9, "e'e2"},
                                    {0xEA, "e^e3"},
                                    {0xEB, "e\"e5"},
                                    {0xEC, "i`i1"},
                                    {0xED, "i'i2"},
                                    {0xEE, "i^i3"},
                                    {0xEF, "i\"i5"},
                                    {0xF1, "n~n4"},
                                    {0xF2, "o`o1"},
                                    {0xF3, "o'o2"},
                                    {0xF4, "o^o3"},
                                    {0xF5, "o~o4"},
                                    {0xF6, "o\"o5"},
                                    {0xF8, "o/"},
                                    {0xF9, "u`u1"},
                                    {0xFA, "u'u2"},
                                    {0xFB, "u^u3"},
                                    {0xFC, "u\"u5"},
                                    {0xFD, "y5"}};

constexpr Composition kDecSupplemental[] = {{0x22, "\" "}, {0xA8, "XOXoX0xOxox0"}, {0xD7, "OE"},
                                            {0xDD, "Y\""}, {0xF7, "oe"},           {0xFD, "y\""}};

constexpr Composition kIsoLatin1[] = {
    {0x20, "  "},   {0xA4, "XOXoX0xOxox0"}, {0xA6, "||!^"}, {0xA8, "\" \"\""}, {0xAC, "-,"}, {0xAD, "--"}, {0xAE, "RO"},
    {0xAF, "-^_^"}, {0xB4, "''"},           {0xB8, ",,"},   {0xBE, "34"},      {0xD0, "D-"}, {0xD7, "xx"}, {0xDD, "Y'"},
    {0xDE, "TH"},   {0xF0, "d-"},           {0xF7, "-|"},   {0xFD, "y'"},      {0xFE, "th"}, {0xFF, "y\""}};

// The pairs that count only the other way round.
constexpr std::string_view kWrongOrder = "U/u/4121EAEOeaeo,-43HTht";

bool HasPair(std::string_view pairs, char first, char second) {
  for (size_t i = 0; i < pairs.size(); i += 2) {
    if (pairs[i] == first && pairs[i + 1] == second) return true;
  }
  return false;
}

std::optional<uint8_t> FindComposition(std::span<const Composition> table, char first, char second) {
  for (const auto& [result, pairs] : table) {
    if (HasPair(pairs, first, second) || HasPair(pairs, second, first)) return result;
  }
  return std::nullopt;
}

struct ThaiRange {
  uint8_t last;
  uint8_t characterClass;
};

constexpr ThaiRange kThaiClasses[] = {{0x1F, 0},  {0x2F, 1},  {0x39, 2}, {0x40, 1},  {0x5A, 3}, {0x60, 1},  {0x7A, 4},
                                      {0x7E, 1},  {0x7F, 0},  {0x80, 5}, {0x84, 0},  {0x85, 1}, {0x8F, 0},  {0x90, 5},
                                      {0x97, 1},  {0x9F, 0},  {0xA0, 6}, {0xC3, 5},  {0xC4, 8}, {0xC5, 5},  {0xC6, 8},
                                      {0xCE, 5},  {0xCF, 6},  {0xD0, 8}, {0xD1, 9},  {0xD3, 8}, {0xD7, 9},  {0xD9, 10},
                                      {0xDA, 13}, {0xDF, 6},  {0xE4, 7}, {0xE5, 8},  {0xE6, 6}, {0xE7, 11}, {0xEB, 14},
                                      {0xEC, 12}, {0xEE, 11}, {0xEF, 6}, {0xF9, 15}, {0xFE, 6}, {0xFF, 0}};

// For each class, the classes that may follow it.
constexpr uint16_t kThaiFollowers[] = {0xFFFF, 0xFFFF, 0x80FF, 0x80FF, 0x80FF, 0xFFFF, 0x80FF, 0x807F,
                                       0x81FF, 0xD1FF, 0xD1FF, 0x81FF, 0x81FF, 0x81FF, 0x81FF, 0x80FF};

constexpr uint8_t kSaraAm = 0xD3;
constexpr unsigned kSaraAmClasses = 0x900;
constexpr unsigned kClassesBeforeSaraAm = 0x4023;
constexpr unsigned kSaraAmFollowerBit = 0x800;
constexpr unsigned kToneMarkClass = 0x4000;
constexpr unsigned kVowelSignClasses = 0x3E00;

int ThaiClass(uint8_t character) {
  return std::ranges::lower_bound(kThaiClasses, character, {}, &ThaiRange::last)->characterClass;
}

unsigned ThaiClassBit(uint8_t character) { return character == kSaraAm ? kSaraAmClasses : 1u << ThaiClass(character); }

bool ThaiSequenceAllowed(uint8_t previous, uint8_t character) {
  const unsigned followers = kThaiFollowers[ThaiClass(previous)];
  if (character != kSaraAm) return (followers & ThaiClassBit(character)) != 0;
  return (kClassesBeforeSaraAm >> ThaiClass(previous) & 1) != 0 || (followers & kSaraAmFollowerBit) != 0;
}

}  // namespace

std::optional<uint8_t> ComposeLookup(char first, char second, bool decSupplemental) {
  if (HasPair(kWrongOrder, first, second)) return std::nullopt;
  if (const auto general = FindComposition(kGeneral, first, second)) return general;
  return decSupplemental ? FindComposition(kDecSupplemental, first, second)
                         : FindComposition(kIsoLatin1, first, second);
}

bool ThaiInputCheck::CheckThaiInput(uint8_t character) {
  const bool afterVowelAndTone =
      ThaiClassBit(last_) == kToneMarkClass && (ThaiClassBit(beforeLast_) & kVowelSignClasses) != 0;
  if (!ThaiSequenceAllowed(last_, character) || (character == kSaraAm && afterVowelAndTone)) return false;
  beforeLast_ = std::exchange(last_, character);
  return true;
}

}  // namespace terminal
