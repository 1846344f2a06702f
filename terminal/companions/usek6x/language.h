// The language library, from which every text, dialog and picture of the terminal comes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace terminal::usek {

// Loaded on first use: the one for the user's language, else US English, else any beside the program. Null when there
// is none.
HMODULE LanguageLibrary();
LANGID LibraryLanguage();

using Inserts = std::vector<std::string>;

// Puts the inserts in place of %1 to %9. Nothing in an insert is interpreted.
std::string FormatText(std::string_view text, const Inserts& inserts);
std::string TextById(UINT id, const Inserts& inserts = {});

}  // namespace terminal::usek
