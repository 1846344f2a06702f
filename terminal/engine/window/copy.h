// Copying text of the terminal to the clipboard.
#pragma once

#include <string>
#include <string_view>

#include "terminal/engine/screen/text_range.h"

namespace terminal {

enum class CopyForm {
  PlainText,
  Table,     // with tabs between the columns
  RichText,  // plain text too
};

bool CopyRange(const TextRange& range, CopyForm form);
// False without a selection.
bool CopySelection(CopyForm form);

// The rows of the page that is shown, and all of display memory.
TextRange ScreenRange();
TextRange MemoryRange();

// Puts a tab wherever at least two columns are blank in every line.
std::string PasteAsTable(std::string_view text);

}  // namespace terminal
