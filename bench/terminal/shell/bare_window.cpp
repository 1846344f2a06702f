// The least that a Windows program with one window does, and that the terminal must do too before its window can
// show text: each session adds the bitmap font files of the terminal's own faces, found as the terminal finds them.
#include <windows.h>

#include <initializer_list>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  bool added = false;
  for (const char* file : {"v_ansi_", "v_symbo_", "v_contr_", "V_thai", "DIALOG", "v_greek_", "v_turki_", "v_eeuro_",
                           "v_cyril_", "v_hebre_"}) {
    char path[MAX_PATH] = "";
    if (SearchPathA(nullptr, file, ".FON", MAX_PATH, path, nullptr)) added = AddFontResourceA(path) > 0 || added;
  }
  if (added) PostMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);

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
