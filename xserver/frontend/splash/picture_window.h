// Windows of the "picture" class, which show a device-independent bitmap stretched over their client area: the splash
// window at start and the pictures of the About box.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "xserver/frontend/picture/dib.h"

namespace xserver {

// Without a parent the window is a popup tool window that sizes itself to the bitmap and centres on the desktop.
// The picture comes from the file when one is named, else from the bitmap resource of the server's instance. Null when
// the picture cannot be read.
HWND CreatePictureWindow(const char* file, int resourceId, HINSTANCE instance, HWND parent, const RECT* place);
// Hides and destroys the window and unregisters the class.
void DestroyPictureWindow(HWND window);

std::optional<Dib> LoadDibFile(const std::string& path);
std::optional<Dib> LoadDibResource(int id, HINSTANCE instance);

}  // namespace xserver
