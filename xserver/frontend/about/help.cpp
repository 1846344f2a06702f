#include "xserver/frontend/about/help.h"

namespace xserver {
namespace {

HWND TopOwner(HWND window) {
  for (HWND owner = window; owner; owner = GetWindow(owner, GW_OWNER)) window = owner;
  return window;
}

// The top window that asked for help last: WinHelp closes the help of the window that opened it.
HWND helpOwner = nullptr;

}  // namespace

bool ShowHelp(HWND window, const std::string& helpFile, UINT command, ULONG_PTR data) {
  if (command == HELP_CONTENTS) command = HELP_FINDER;
  if (command == HELP_WM_HELP || command == HELP_CONTEXTMENU) return WinHelpA(window, helpFile.c_str(), command, data);
  if (window) helpOwner = TopOwner(window);
  if (command == HELP_QUIT && !IsWindow(helpOwner)) helpOwner = nullptr;
  return WinHelpA(helpOwner, helpFile.c_str(), command, data);
}

}  // namespace xserver
