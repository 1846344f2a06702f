// The question that a setup dialog asks before it changes a part that is linked to a document of its own.
#pragma once

#include <windows.h>

#include <string>

namespace terminal {

// Unasked: there was no window to ask over; the change stays in the session and the link stands.
enum class LinkedFileChoice { Cancel, Save, Unlink, Unasked };

LinkedFileChoice AskAboutLinkedFile(HWND owner, const std::string& path, DWORD helpContext);
// A dialog's own title with the linked document's name before it.
std::string LinkedTitle(const std::string& path, const std::string& title);

}  // namespace terminal
