// The child windows that GL draws into: one of the class "ZT-GLX" over each X window that a context
// is bound to, where the window's own DC offers a pixel format, kept in step with the X window by
// screen procedures and by the desktop layer's hooks. Everything here runs on the main thread.
#pragma once

#include <memory>

#include "xserver/core/records/window.h"
#include "xserver/ext/glx/gl_surface.h"

namespace xserver::glx {

bool RegisterGlWindowClass();
// For a start-up that fails after the class was registered.
void UnregisterGlWindowClass();

// The surface of the window's child window, made at the first binding with the pixel format of the
// window's config (0: the closest RGBA format); null when the window is not shown by a Windows window
// or its child offers no pixel format, and a DIB must stand in.
std::shared_ptr<GlSurface> WindowSurfaceFor(WindowRec& window, int configFormat);

// Before GL draws in the window's child window: its DC is clipped to what shows of the X window,
// since GL draws over whatever GDI drew of the windows above.
void ClipToWindow(const WindowRec& window);

// Wraps the screen procedures and fills the desktop layer's hooks; the reset puts them back,
// destroys the child windows and unregisters the class.
void FollowWindows(ScreenRec& screen);
void StopFollowingWindows();

}  // namespace xserver::glx
