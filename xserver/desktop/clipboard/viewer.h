// The screen window's place in the chain of clipboard viewers, by which it learns of changes.
#pragma once

#include <windows.h>

namespace xserver {

void JoinClipboardChain(HWND hwnd);
void LeaveClipboardChain(HWND hwnd);

// For WM_DRAWCLIPBOARD and WM_CHANGECBCHAIN.
LRESULT HandleViewerMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace xserver
