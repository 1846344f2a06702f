#include "terminal/services/custom_tab.h"

#include <windows.h>

#include <commctrl.h>

namespace terminal {
namespace {

constexpr char kCustomTabClass[] = "CustomTab";

}  // namespace

bool RegisterCustomTabClass() {
  const INITCOMMONCONTROLSEX controls{.dwSize = sizeof controls, .dwICC = ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  WNDCLASSEXA tab{.cbSize = sizeof tab};
  if (!GetClassInfoExA(nullptr, WC_TABCONTROLA, &tab)) return false;
  // Global, as the tab control's own class is, so that a template of the language library finds it.
  tab.style |= CS_GLOBALCLASS;
  tab.hInstance = GetModuleHandleA(nullptr);
  tab.lpszClassName = kCustomTabClass;
  return RegisterClassExA(&tab) != 0;
}

void UnregisterCustomTabClass() { UnregisterClassA(kCustomTabClass, GetModuleHandleA(nullptr)); }

}  // namespace terminal
