// The viewer's hidden listing modes: words typed into its prompt while Alt is held, and the code that lists every
// setting. The code is kept as a program value, so that a site chooses its own.
#pragma once

#include <string>
#include <string_view>

namespace terminal {

// What a typed word asks of the viewer.
enum class ListingWord {
  None,
  MakeCode,       // ask for a phrase and put its code on the clipboard
  InternalNames,  // toggle the internal names in the details
  Disabled,       // toggle the listing of locked settings and switched-off commands
  Unsaved,        // toggle the listing of what differs from the settings document
  Keywords,       // toggle the SET keywords in the details
  AllSettings,    // the code: list every setting
  TextsOnly,      // list only the listed text settings
};

// The mode words are compared exactly, letter case included, before the code is.
ListingWord MatchListingWord(std::string_view word);

// A phrase's code as the clipboard and the program value hold it: each byte as a backslash, "x" and two upper-case
// hexadecimal digits.
std::string ListingCodeText(std::string_view phrase);

struct ListingModes {
  bool internalNames = false;
  bool disabled = false;
  bool unsaved = false;
  bool keywords = false;
};
// The modes last as long as the program.
ListingModes& ViewerListingModes();

}  // namespace terminal
