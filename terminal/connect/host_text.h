// The character conversions that the session's settings call for between local text and the host's.
#pragma once

#include "terminal/companions/filk6x/text/conversion.h"
#include "terminal/companions/filk6x/text/text_filter.h"

namespace terminal {

// Between the Windows character set and the host's.
filk::Conversion HostConversion(filk::Direction direction);
std::string ToHostText(std::string_view text);

// NationalSetOnly is a transfer's text while DisableTranslation is on: the national set still replaces letters, and
// nothing else is converted.
enum class HostSide { Untranslated, CharacterSet, WithNationalSet, NationalSetOnly };

// The local and the host character set in the order of a direction (the local one first when sending), and whether
// text changes on the way: 1 when the two sets differ, else 0.
struct CharsetPair {
  int translation;
  CharsetCode first;
  CharsetCode second;
};
CharsetPair GetCharsetPair(filk::Direction direction);

// Between a text file, which may be in the DOS character set, and the host. DisableTranslation is the caller's to heed.
filk::Conversion TextFileConversion(filk::Direction direction, HostSide host);

// What a transfer does to tabs, trailing spaces and Ctrl-Z.
filk::TextRules TransferTextRules();

}  // namespace terminal
