// The window that shows the server's resource database on its own, resizable, at the place where the user last
// left it, and from which the database can be saved to a file.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace xserver {

// One entry a non-empty line of the text, tabs expanded; each entry's data is its number, from 1.
void FillResourceList(HWND list);

// Brings an open viewer to the front.
void OpenResourceViewer(HWND owner);
// Offers the save dialog for "xrdb.sav" in the user's folder and saves the database there; then opens the file in
// the text editor when asked to.
void SaveResourcesWithDialog(HWND owner, bool thenEdit);

}  // namespace xserver
