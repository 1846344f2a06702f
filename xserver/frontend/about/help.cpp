#include "xserver/frontend/about/help.h"

#include "base/win/files.h"
#include "xserver/core/report/report.h"

namespace xserver {
namespace {

HWND TopOwner(HWND window) {
  for (HWND owner = window; owner; owner = GetWindow(owner, GW_OWNER)) window = owner;
  return window;
}

}  // namespace

bool ShowHelp(HWND window, const std::string& helpFile, UINT command, ULONG_PTR data) {
  static HWND helpOwner = nullptr;
  if (command == HELP_CONTENTS) command = HELP_FINDER;
  if (command == HELP_QUIT) {
    if (!IsWindow(helpOwner)) return true;
    return WinHelpA(helpOwner, helpFile.c_str(), command, data);
  }
  if (!win::FileExists(helpFile)) {
    ReportNoticeMessage(window, Message::HelpFileMissing, helpFile);
    return false;
  }
  if (command != HELP_WM_HELP && command != HELP_CONTEXTMENU && window) helpOwner = TopOwner(window);
  return WinHelpA(command == HELP_WM_HELP || command == HELP_CONTEXTMENU ? window : helpOwner, helpFile.c_str(),
                  command, data);
}

}  // namespace xserver
