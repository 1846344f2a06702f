// The title, author and comments of a session document.
#pragma once

#include <windows.h>

#include <string>

namespace terminal {

// `title` is proposed while the document has no title, and receives the title chosen; without one, the
// connection's description is proposed.
bool ShowSummaryInfoDialog(HWND owner, const std::string& document, std::string* title = nullptr);

}  // namespace terminal
