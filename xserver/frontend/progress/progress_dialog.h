// A modeless dialog that shows how far a long piece of work has come: a title, up to two labelled lines of text, a
// bar and up to five buttons whose presses go to a callback. The protocol trace shows it while it converts a trace.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace xserver {

inline constexpr size_t kMostProgressButtons = 5;

struct ProgressDialog;

// Told of a button (code: its id, the first being the cancel button) and of WM_CLOSE (code 0).
using ProgressCallback = void (*)(HWND dialog, UINT message, int code, ProgressDialog* record, void* data);

// Labels that are null hide their line; a null callback hides the buttons. More than five captions are ignored.
ProgressDialog* CreateProgressDialog(HINSTANCE instance, HWND owner, const std::string& title, const char* firstLabel,
                                     const char* secondLabel, int minimum, int maximum, ProgressCallback callback,
                                     void* data, const std::vector<std::string>& captions);
// Creates the window on first use. Null for a record that is not a live one.
HWND ShowProgressDialog(ProgressDialog* record, bool show);
// Texts that are null stay; captions are changed when any are given. The value is kept within the range.
bool UpdateProgressDialog(ProgressDialog* record, int value, const char* firstText, const char* secondText,
                          const std::vector<std::string>& captions = {});
void DestroyProgressDialog(ProgressDialog* record);

}  // namespace xserver
