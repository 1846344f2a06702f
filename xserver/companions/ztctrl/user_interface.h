// What the X server and its helper programs share for their windows: the language library, and keyboard navigation in
// modeless dialogs.
#pragma once

#include <windows.h>

#include <string>

namespace ztctrl {

inline constexpr char kLanguageLibraryName[] = "ztres.dll";

// Loaded on first use; null when the file is missing.
HMODULE LanguageLibrary();
std::string LanguageLibraryPath();
// The product's number for the language of the language library's texts: 3 for English, 30 for Japanese, 0 when
// the library is missing or its language has no number.
int UserInterfaceLanguageCode();

// The dialog is forgotten by itself when its window is gone.
void RegisterModelessDialog(HWND dialog);
// For a message loop: true when the message was one for such a dialog, and has been handled.
bool PreFilterMessage(MSG& message);

}  // namespace ztctrl
