// Text between its Windows form and the text types of X selections, as the settings ask.
#pragma once

#include <string>
#include <string_view>

#include "xserver/codecs/codeset/code_set.h"
#include "xserver/core/records/property.h"

namespace xserver {

bool IsTextType(Atom type);

struct SelectionText {
  Atom type;
  std::string bytes;
  size_t characterCount;
};

// Both take the text up to its first NUL.
SelectionText ClipboardTextToSelection(std::string_view text);
SelectionText ImeTextToSelection(std::string_view text);

std::string SelectionTextToWindows(const PropertyRec& property);

// Each kind of mismatch between the configured and the detected code set is logged once; this starts
// afresh.
void ForgetCodeSetMismatches();

// Code pages 932 and 20932.
const JapaneseCodePages& WindowsJapaneseCodePages();

}  // namespace xserver
