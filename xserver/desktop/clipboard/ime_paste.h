// Delivers a string of the input method to the client that has the focus: the server offers it as a
// selection and makes the client paste.
#pragma once

#include <string_view>

#include "xserver/core/protocol/types.h"

namespace xserver {

struct ImePaste {
  int count = 0;          // pastes since the last key or click
  int number = 0;         // of the root property that the last one used
  Atom property = kNone;  // that property, until a client has fetched the string
  size_t characterCount = 0;
};

inline ImePaste imePaste;

inline bool ImePastePending() { return imePaste.property != kNone; }
inline void ResetImePaste() { imePaste.count = imePaste.number = 0; }

// The text is Shift-JIS.
void PasteImeString(std::string_view text);

}  // namespace xserver
