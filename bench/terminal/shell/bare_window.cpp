// The least that a Windows program with one window does.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  const WNDCLASSA bare{.lpfnWndProc = DefWindowProcA,
                       .hInstance = instance,
                       .hbrBackground = GetSysColorBrush(COLOR_WINDOW),
                       .lpszClassName = "BareWindow"};
  RegisterClassA(&bare);
  ShowWindow(CreateWindowA(bare.lpszClassName, "Bare", WS_OVERLAPPEDWINDOW, 0, 0, 800, 550, nullptr, nullptr, instance,
                           nullptr),
             show);
  for (MSG message; GetMessageA(&message, nullptr, 0, 0) > 0;) DispatchMessageA(&message);
  return 0;
}
