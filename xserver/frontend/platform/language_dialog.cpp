#include "xserver/frontend/platform/language_dialog.h"

#include <commctrl.h>

#include <algorithm>

#include "xserver/companions/ztctrl/user_interface.h"

namespace xserver {
namespace {

RECT Screen() { return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

LONG Width(const RECT& rect) { return rect.right - rect.left; }
LONG Height(const RECT& rect) { return rect.bottom - rect.top; }

// Where a window of this length starts along one side of the screen: not before it and, when it fits, not past it.
LONG OnScreen(LONG start, LONG length, LONG screenLength) {
  if (start + length > screenLength) start = length > screenLength ? 0 : screenLength - length;
  return std::max<LONG>(start, 0);
}

}  // namespace

HWND UsableOwner(HWND owner) { return owner && IsWindow(owner) && !IsIconic(owner) ? owner : nullptr; }

INT_PTR CreateLanguageDialog(HWND owner, HWND* window, DLGPROC procedure, int templateId, LPARAM parameter,
                             bool modeless) {
  if (window) *window = nullptr;
  const HMODULE library = ztctrl::LanguageLibrary();
  const HRSRC found = library ? FindResourceA(library, MAKEINTRESOURCEA(templateId), RT_DIALOG) : nullptr;
  const HGLOBAL loaded = found ? LoadResource(library, found) : nullptr;
  const auto* dialogTemplate = loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
  if (!dialogTemplate) return IDOK;
  InitCommonControls();
  owner = UsableOwner(owner);
  if (!modeless) return DialogBoxIndirectParamA(library, dialogTemplate, owner, procedure, parameter);
  const HWND created = CreateDialogIndirectParamA(library, dialogTemplate, owner, procedure, parameter);
  if (window) *window = created;
  return IDOK;
}

INT_PTR ShowLanguageDialog(HWND owner, HWND* window, DLGPROC procedure, int templateId, LPARAM parameter,
                           bool modeless) {
  if (!modeless || !window || !IsWindow(*window))
    return CreateLanguageDialog(owner, window, procedure, templateId, parameter, modeless);
  ShowWindow(*window, SW_SHOW);
  BringWindowToTop(*window);
  SetActiveWindow(*window);
  return 1;
}

INT_PTR RunLanguageDialog(win::Dialog& dialog, HWND owner) {
  if (!dialog.HasTemplate()) return IDOK;
  return dialog.RunModal(UsableOwner(owner));
}

void CenterDialogOnOwner(HWND owner, HWND window) {
  const RECT screen = Screen();
  RECT over = screen;
  RECT ownerRect{};
  if (UsableOwner(owner) && GetWindowRect(owner, &ownerRect)) IntersectRect(&over, &ownerRect, &screen);
  if (IsRectEmpty(&over)) over = screen;
  RECT frame{};
  GetWindowRect(window, &frame);
  const LONG x = std::max(over.left + (Width(over) - Width(frame)) / 2, over.left + GetSystemMetrics(SM_CXBORDER));
  const LONG y = std::max(over.top + (Height(over) - Height(frame)) / 2, over.top + GetSystemMetrics(SM_CYCAPTION));
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  KeepWindowOnScreen(window);
}

void KeepWindowOnScreen(HWND window) {
  const RECT screen = Screen();
  RECT frame{};
  GetWindowRect(window, &frame);
  const LONG x = OnScreen(frame.left, Width(frame), Width(screen));
  const LONG y = OnScreen(frame.top, Height(frame), Height(screen));
  if (x != frame.left || y != frame.top)
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace xserver
