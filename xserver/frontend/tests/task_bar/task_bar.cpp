// A program for the tests that stands in for the Windows task bar: a window of the task bar's class along the bottom
// of the screen, which narrows the work area that other programs see. It runs until its window is closed.
#include <windows.h>

namespace {

constexpr char kTaskBarClass[] = "Shell_TrayWnd";
constexpr int kHeight = 30;

LRESULT CALLBACK TaskBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSA type{};
  type.lpfnWndProc = TaskBarProc;
  type.hInstance = instance;
  type.lpszClassName = kTaskBarClass;
  if (!RegisterClassA(&type)) return 1;
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int top = GetSystemMetrics(SM_CYSCREEN) - kHeight;
  if (!CreateWindowExA(WS_EX_TOOLWINDOW, kTaskBarClass, "", WS_POPUP | WS_VISIBLE, 0, top, width, kHeight, nullptr,
                       nullptr, instance, nullptr))
    return 1;
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
