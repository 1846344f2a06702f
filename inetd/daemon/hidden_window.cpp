#include "inetd/daemon/hidden_window.h"

#include "inetd/daemon/events.h"

namespace inetd {

bool HiddenWindow::CreateHidden(const char* className, HWND parent, UINT classStyle) {
  if (!Register({.style = classStyle,
                 .hIcon = LoadIconA(nullptr, IDI_APPLICATION),
                 .hCursor = LoadCursorA(nullptr, IDC_ARROW),
                 .hbrBackground = GetSysColorBrush(COLOR_WINDOW),
                 .lpszClassName = className})) {
    ReportError(Event::ClassFailed);
    return false;
  }
  // A child belongs to another thread than its parent, and must not wait for that one.
  const DWORD style = parent ? WS_CHILD : WS_OVERLAPPED;
  if (Create({.className = className, .style = style, .exStyle = WS_EX_NOPARENTNOTIFY, .parent = parent})) return true;
  ReportError(Event::WindowFailed);
  return false;
}

}  // namespace inetd
