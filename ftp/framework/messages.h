// The module's texts in the user's language, and message boxes.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

namespace ftp {

std::string UiText(UINT id);
// Puts the inserts in place of "%1", "%2" and so on, or in order in place of "%s", "%d" and "%ld".
std::string UiText(UINT id, std::initializer_list<std::string_view> inserts);

// Under the module's title. Without an owner, the thread's active window is it. With a help id,
// F1 in the box asks the owner for that help (WM_HELP, the id as its context).
int ShowMessage(HWND owner, const std::string& text, UINT style = MB_OK | MB_ICONWARNING, DWORD helpId = 0);

}  // namespace ftp
