// Makes and destroys the Windows window of a top-level X window, or of one inside an outside window.
#pragma once

#include <windows.h>

#include "xserver/core/records/window.h"
#include "xserver/desktop/windows/styles.h"
#include "xserver/gdi/windows/window_private.h"

namespace xserver {

inline constexpr char kClientClassName[] = "ZTClientClass";

// Gives the window a record of its own, which its inferiors share.
GdiWindowPriv& NewWindowPrivate(WindowRec& window);
// The subtree is drawn in the Windows window of the window's parent.
void ShareParentsPrivate(WindowRec& window);

// Links an existing Windows window to the window's record.
void AttachHwnd(WindowRec& window, HWND hwnd, WindowStyle style);
bool CreateNativeWindow(WindowRec& window, WindowStyle style);
// The record stays.
void DestroyNativeWindow(WindowRec& window);

void MeasureWin32Frame(const WindowRec& window);
// The outer edge of the Windows frame, in root coordinates.
BoxRec GetWin32OuterBox(const WindowRec& window);
// Makes the window's border-size region cover its Windows frame.
void gdiBorderSizeHook(WindowRec& window);
// A Windows frame takes the place of the X border.
void ClearBorderForFramed(WindowRec& window, int& borderWidth);
// Gives the Windows window the X window's bounding shape.
void gdiSetWindowRegion(const WindowRec& window);

void gdiBeginReparent(WindowRec& window);
void gdiEndReparent(WindowRec& window);

}  // namespace xserver
