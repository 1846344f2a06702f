// The core pointer: its device procedure, and the mouse messages of the X windows.
#pragma once

#include <windows.h>

#include "xserver/core/input/device.h"
#include "xserver/desktop/rules/three_button_emulation.h"

namespace xserver {

Status PointerProc(DeviceIntRec& device, DeviceRequest request);

// `position` is in root coordinates.
void HandleMouseMotion(Offset position);
void HandleMouseButton(ButtonChange change, Offset position);

// For the motion and the button messages of a window's client area, double clicks included.
void ForwardMouseMessage(HWND hwnd, UINT message, WPARAM flags, LPARAM lParam);

// Confines the cursor to the client area again, if a drag in the screen window is confining it.
void RenewCursorConfinement(HWND hwnd);

// The three-button emulation's switch and time in milliseconds; each setter gives the value before.
bool SetEmulate3Buttons(bool on);
int SetEmulate3Timeout(int milliseconds);
bool Emulate3Buttons();
int Emulate3Timeout();
// Hands the emulation settings 1114 and 1115 to the setters; at every settings load.
void LoadEmulationSettings();

// The cursor's position in root coordinates.
Offset GetPointerPosition();

}  // namespace xserver
