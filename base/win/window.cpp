#include "base/win/window.h"

#include <algorithm>

#include "base/win/module.h"

namespace win {

Window::~Window() {
  if (!window_) return;
  SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

bool Window::Register(WNDCLASSA windowClass) {
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = ThisModule();
  return RegisterClassA(&windowClass) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool Window::Create(const Creation& creation) {
  Register({.style = CS_DBLCLKS, .hCursor = LoadCursorA(nullptr, IDC_ARROW), .lpszClassName = creation.className});
  const HMENU menuOrId = creation.menu ? creation.menu : FromParam<HMENU__>(creation.childId);
  return CreateWindowExA(creation.exStyle, creation.className, creation.title.c_str(), creation.style, creation.x,
                         creation.y, creation.width, creation.height, creation.parent, menuOrId, ThisModule(), this);
}

void Window::Destroy() {
  if (window_) DestroyWindow(window_);
}

LRESULT Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window_, message, wParam, lParam);
}

LRESULT CALLBACK Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<Window*>(FromParam<CREATESTRUCTA>(lParam)->lpCreateParams);
    if (!created) return FALSE;
    created->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, ToParam(created));
  }
  auto* self = FromParam<Window>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self) return DefWindowProcA(window, message, wParam, lParam);

  const LRESULT result = self->OnMessage(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    self->window_ = nullptr;
    self->OnFinalMessage();
  }
  return result;
}

std::string WindowText(HWND window) {
  std::string text(GetWindowTextLengthA(window) + 1, '\0');
  text.resize(GetWindowTextA(window, text.data(), static_cast<int>(text.size())));
  return text;
}

std::string WindowClassName(HWND window) {
  char name[256];
  return {name, static_cast<size_t>(GetClassNameA(window, name, sizeof name))};
}

RECT ClientRect(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return rect;
}

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

void CentreWindow(HWND window) { CentreWindowOver(window, GetWindow(window, GW_OWNER)); }

void CentreWindowOver(HWND window, HWND owner) {
  const bool overOwner = owner && IsWindowVisible(owner) && !IsIconic(owner);
  MONITORINFO monitor{.cbSize = sizeof monitor};
  GetMonitorInfoA(MonitorFromWindow(overOwner ? owner : window, MONITOR_DEFAULTTONEAREST), &monitor);

  const RECT work = monitor.rcWork;
  const RECT over = overOwner ? WindowRect(owner) : work;
  const RECT frame = WindowRect(window);
  const LONG x = std::min(over.left + (Width(over) - Width(frame)) / 2, work.right - Width(frame));
  const LONG y = std::min(over.top + (Height(over) - Height(frame)) / 2, work.bottom - Height(frame));
  SetWindowPos(window, nullptr, std::max(x, work.left), std::max(y, work.top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

}  // namespace win
