// The title, author and comments of a session document.
#pragma once

#include <windows.h>

#include <string>

namespace terminal {

// `defaultTitle` is proposed while the document has no title; without one, the connection's description is.
bool ShowSummaryInfoDialog(HWND owner, const std::string& document, const std::string& defaultTitle = {});

}  // namespace terminal
