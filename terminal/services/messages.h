// Texts of the language library, and showing them to the user.
#pragma once

#include "terminal/companions/usek6x/message_box.h"
#include "terminal/resources/common_ids.h"

namespace terminal {

using usek::Answer;
using usek::Buttons;
using usek::Inserts;
using usek::kError;
using usek::kInformation;
using usek::kWarning;
using usek::MessageStyle;
using usek::Question;

inline HMODULE GetLangInstance() { return usek::LanguageLibrary(); }
// With the inserts in place of %1 to %9; empty when there is no such text.
inline std::string LoadLangString(UINT id, const Inserts& inserts = {}) { return usek::TextById(id, inserts); }

// A message box with the program's name as its caption, owned by DialogOwner.
Answer ShowMessage(UINT textId, MessageStyle style = kInformation, const Inserts& inserts = {});

// Reports an internal error by its number, and notes it in the event trace.
void ReportError(int code);

}  // namespace terminal
