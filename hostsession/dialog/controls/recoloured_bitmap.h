// The 16-colour pictures of the library's buttons, whose colour table names system colours: pure green is the
// button face, magenta the button text, and so on.
#pragma once

#include <windows.h>

namespace q7dlg {

// A bitmap of the module's 16-colour resource, made for the window's device context; null when the resource is
// missing or is not a 16-colour picture. Without recolouring the table stays as stored.
HBITMAP LoadRecolouredBitmap(HWND window, HMODULE module, const char* name, bool recolour);

}  // namespace q7dlg
