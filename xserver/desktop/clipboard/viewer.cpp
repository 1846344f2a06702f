#include "xserver/desktop/clipboard/viewer.h"

#include "xserver/core/dispatch/dispatch.h"
#include "xserver/desktop/clipboard/bridge.h"

namespace xserver {
namespace {

HWND member = nullptr;
HWND nextViewer = nullptr;

}  // namespace

void JoinClipboardChain(HWND hwnd) {
  if (member) return;
  nextViewer = SetClipboardViewer(hwnd);
  member = hwnd;
}

void LeaveClipboardChain(HWND hwnd) {
  if (member != hwnd) return;
  member = nullptr;
  ChangeClipboardChain(hwnd, std::exchange(nextViewer, nullptr));
}

LRESULT HandleViewerMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (member != hwnd) return DefWindowProcA(hwnd, message, wParam, lParam);
  // The server is going: the chain is left as soon as the screen window is destroyed.
  if (message == WM_DRAWCLIPBOARD && dispatchState.Ending()) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_DRAWCLIPBOARD) clipboardBridge.clipboardChanged = true;
  if (message == WM_CHANGECBCHAIN && reinterpret_cast<HWND>(wParam) == nextViewer) {
    nextViewer = reinterpret_cast<HWND>(lParam);
  } else if (nextViewer) {
    SendNotifyMessageA(nextViewer, message, wParam, lParam);
  }
  return 0;
}

}  // namespace xserver
