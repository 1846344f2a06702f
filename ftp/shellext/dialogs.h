// The extension's messages and confirmations.
#pragma once

#include <windows.h>

#include <string>

namespace ftp {

void ShowErrorMessage(HWND owner, const std::string& text);
// On a thread of its own, so that the shell's window goes on meanwhile.
void ShowErrorMessageLater(const std::string& text);
bool ConfirmSiteDelete(HWND owner, const std::string& site);
bool ConfirmNamespaceDelete(HWND owner);

}  // namespace ftp
