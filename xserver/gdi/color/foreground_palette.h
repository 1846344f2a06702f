// Realises the installed colormap when X windows gain the foreground, and keeps the X pixels on their indices as well
// as it can while another program has it. The window procedures call these.
#pragma once

#include <windows.h>

#include "xserver/core/records/window.h"

namespace xserver {

bool gdiMayUsePalette(HWND window, bool iconic);
// Gives the number of entries that changed.
UINT gdiRealizeWindowPalette(HWND window, bool force);
// Takes the static colours or gives them back once more, when the system palette shows that another program has.
void gdiReselectStaticUse();

// WM_QUERYNEWPALETTE; true when it was handled.
bool gdiQueryNewPalette(HWND window, bool iconic);
// WM_PALETTECHANGED, which `changer` caused; gives the number of entries that changed when the server's palette was
// realised again.
LRESULT gdiPaletteChanged(HWND changer, HWND window);
// The window has been activated or has got the focus: the palette and the input method follow.
void gdiActivateApp(HWND window);
// An X window loses the activation; `gaining` may be null.
void gdiPaletteActivate(HWND losing, HWND gaining);

// The colormap that should be installed while the window is in front.
XID gdiWindowColormap(WindowRec& window);
// In desktop mode; false when the window's colormap was installed already.
bool gdiInstallWindowColormap(HWND window);
// After a change of some window's WM_COLORMAP_WINDOWS.
void gdiColormapWindowChanged();
// After a change of the setting for the static colours.
void gdiApplyStaticSetting();

}  // namespace xserver
