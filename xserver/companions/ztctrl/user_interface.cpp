#include "xserver/companions/ztctrl/user_interface.h"

#include <algorithm>
#include <vector>

#include "base/path.h"
#include "base/win/module.h"

namespace ztctrl {
namespace {

std::vector<HWND> modelessDialogs;

}  // namespace

HMODULE LanguageLibrary() {
  static const win::Library library = win::LoadLanguageLibrary(kLanguageLibraryName);
  return library;
}

std::string LanguageLibraryPath() { return base::JoinPath(win::ProgramFolder(), kLanguageLibraryName); }

void RegisterModelessDialog(HWND dialog) {
  std::erase_if(modelessDialogs, [dialog](HWND other) { return other == dialog || !IsWindow(other); });
  modelessDialogs.push_back(dialog);
}

bool PreFilterMessage(MSG& message) {
  const bool isKey = message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST;
  if (!isKey || modelessDialogs.empty()) return false;
  const HWND topLevel = GetAncestor(message.hwnd, GA_ROOT);
  return std::ranges::count(modelessDialogs, topLevel) != 0 && IsDialogMessageA(topLevel, &message);
}

}  // namespace ztctrl
