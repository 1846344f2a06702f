// Sending pasted or dropped text to the host a piece at a time.
#pragma once

#include <string_view>

namespace terminal {

// Replaces whatever is still waiting. Line ends go out as the Return key sends them.
void StartPaste(std::string_view localText);
void PasteClipboard();
void CancelPaste();

// For the idle step: sends the next piece when it is due, and tells whether more is waiting.
bool ContinuePaste();

}  // namespace terminal
