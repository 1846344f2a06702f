// Keeps the X input focus and the active Windows window in step, in desktop mode.
#pragma once

#include <windows.h>

#include "xserver/core/input/device.h"

namespace xserver {

// The Windows window has become active. Nothing happens unless it shows a realized X window.
void FocusFromWin32Window(HWND hwnd);
// `next` is becoming the active window, and may belong to another program.
void FocusLeftX(HWND next);

// True when the window's client takes care of the focus itself, and has been asked to.
bool SendTakeFocus(WindowRec& window);

// A client's request for the focus is refused while the user works in another program.
bool FocusChangeHook(ClientRec& client, DeviceIntRec& device, const Focus& target);

}  // namespace xserver
