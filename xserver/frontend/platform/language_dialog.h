// Dialogs made from the templates of the language library, and where the server places its dialogs and windows.
#pragma once

#include <windows.h>

#include "base/win/dialog.h"

namespace xserver {

// Null for an owner that is no window or is iconic: a dialog over it would be out of sight.
HWND UsableOwner(HWND owner);

// Template N of the language library, with that procedure and parameter. A modeless dialog is stored in window and
// gives IDOK; a modal one gives its result and stores null. Without the template there is no dialog, and IDOK.
INT_PTR CreateLanguageDialog(HWND owner, HWND* window, DLGPROC procedure, int templateId, LPARAM parameter,
                             bool modeless);
// A modeless dialog that is already open in window is shown, brought to the top and activated, and gives 1; any
// other is made as by `CreateLanguageDialog`.
INT_PTR ShowLanguageDialog(HWND owner, HWND* window, DLGPROC procedure, int templateId, LPARAM parameter,
                           bool modeless);
// The same for a dialog object: its result, or IDOK when its template is missing.
INT_PTR RunLanguageDialog(win::Dialog& dialog, HWND owner);

// Over the owner's rectangle within the screen, or over the screen without a usable owner; the left edge stays a
// border width and the top a caption height inside that area.
void CenterDialogOnOwner(HWND owner, HWND window);
// Its top-left corner on the screen and, when it fits, its bottom-right corner too.
void KeepWindowOnScreen(HWND window);

}  // namespace xserver
