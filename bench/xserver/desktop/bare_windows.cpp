// bare_windows COUNT: makes, shows and destroys that many framed windows. The exit code is the milliseconds taken.
#include <windows.h>

#include <cstdlib>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = "Bare";
  RegisterClassA(&windowClass);
  const DWORD start = GetTickCount();
  for (int left = std::atoi(commandLine); left > 0; --left) {
    const HWND window =
        CreateWindowA("Bare", "Bare", WS_OVERLAPPEDWINDOW, 100, 100, 208, 177, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOW);
    for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
    DestroyWindow(window);
  }
  return static_cast<int>(GetTickCount() - start);
}
