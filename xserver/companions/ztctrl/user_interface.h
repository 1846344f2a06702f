// What the X server and its helper programs share for their windows: the language library, and keyboard navigation in
// modeless dialogs.
#pragma once

#include <windows.h>

#include <string>

namespace ztctrl {

inline constexpr char kLanguageLibraryName[] = "ztres.dll";
inline constexpr char kLanguageLibraryBaseName[] = "ztres";

// Loaded on first use; null when the file is missing. The setting ResourceLanguage of the current configuration
// chooses the file: "ztres" followed by it, as "ztresDEU.dll"; when it is empty or names no file, "ztres.dll".
HMODULE LanguageLibrary();
std::string LanguageLibraryPath();
// After the configuration has changed: the next LanguageLibrary loads the file that the configuration chooses. A
// library let go stays loaded, since windows made from its templates may still be open.
void ReleaseLanguageLibrary();
// Loads the library of that base name that the current configuration chooses, and makes it the language library.
HMODULE LoadLanguageResources(const std::string& baseName);
// The product's number for the language of the language library's texts: 3 for English, 30 for Japanese, 0 when
// the library is missing or its language has no number.
int UserInterfaceLanguageCode();

// What a dialog of the server is, as its procedure tells the pre-processing.
enum class DialogKind {
  FilterOrFile = 2,    // a modal choice of a filter or a file
  Window = 3,          // a modeless dialog that stays beside the server's windows: progress, the About box, a chooser
  Viewer = 7,          // a modeless window that shows a text: the resource viewer
  Question = 8,        // a modal question at start-up
  Notice = 9,          // a modeless status notice
  MessageDialog = 44,  // the server's own message box
};

// Every dialog procedure hands each message here first, and answers with the result when it does not handle the
// message itself. A modeless dialog is made known to PreFilterMessage when it is initialised.
INT_PTR PreProcessDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, DialogKind kind);

// The dialog is forgotten by itself when its window is gone.
void RegisterModelessDialog(HWND dialog);
// For a message loop: true when the message was one for such a dialog, and has been handled.
bool PreFilterMessage(MSG& message);

}  // namespace ztctrl
