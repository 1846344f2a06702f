#include "terminal/settings/viewer/listing_modes.h"

#include <array>

#include "base/text.h"
#include "terminal/common/scrambler.h"
#include "terminal/companions/usek6x/product_registry.h"

namespace terminal {
namespace {

struct ModeWord {
  std::string_view word;
  ListingWord meaning;
};
constexpr std::array<ModeWord, 5> kModeWords = {{{"PhraseToKey", ListingWord::MakeCode},
                                                 {"Internal", ListingWord::InternalNames},
                                                 {"Disabled", ListingWord::Disabled},
                                                 {"Unsaved", ListingWord::Unsaved},
                                                 {"Set", ListingWord::Keywords}}};
// Compared after the code, so that a code cannot hide it.
constexpr std::string_view kTextsOnlyWord = "TextsListed";

constexpr char kCodeSection[] = "Debug";
constexpr char kCodeValue[] = "ListingCode";
// Without a value of the site's own, the code of a phrase that the program does not keep.
constexpr std::string_view kDefaultCode = "\\x09\\x01\\x98\\x8C\\xDE\\x90\\x9C\\xC2\\xCE\\xA1";

std::string StoredCode() {
  return usek::ReadRegistryText(usek::RegistryScope::User, kCodeSection, kCodeValue)
      .value_or(std::string(kDefaultCode));
}

}  // namespace

ListingWord MatchListingWord(std::string_view word) {
  for (const auto& [mode, meaning] : kModeWords)
    if (word == mode) return meaning;
  if (base::EqualsIgnoringCase(ListingCodeText(word), StoredCode())) return ListingWord::AllSettings;
  if (word == kTextsOnlyWord) return ListingWord::TextsOnly;
  return ListingWord::None;
}

std::string ListingCodeText(std::string_view phrase) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text;
  for (const char c : DigestPassphrase(phrase)) {
    const auto byte = static_cast<unsigned char>(c);
    text += "\\x";
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

ListingModes& ViewerListingModes() {
  static ListingModes modes;
  return modes;
}

}  // namespace terminal
