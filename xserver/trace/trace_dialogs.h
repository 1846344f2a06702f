// The modal dialogs of the trace: the output filter and the picking of a client by its window.
#pragma once

#include <windows.h>

#include <string>

#include "xserver/core/report/message.h"

namespace xserver::trace {

enum class PickResult : INT_PTR { GaveUp = 0, Missed = 1, Picked = 2 };

// Marks one client by a click on one of its windows; asks again after a miss.
bool RunWindowPickDialog(HINSTANCE instance, HWND owner);
// How the filter dialog ended: Cancel also makes the trace dialog forget the file last chosen in a file dialog.
enum class FilterDialogEnd : INT_PTR { Saved = IDOK, Cancelled = IDCANCEL, Closed = IDCLOSE };

// Edits the filter of the named file. A file saved under another name becomes the new filter name.
FilterDialogEnd RunFilterDialog(HINSTANCE instance, HWND owner, std::string& filterName);

// The help of the trace dialogs.
void ShowTraceHelp(HWND owner);

// Whether the file can be created or replaced; a file that was not there is not left behind.
bool FileCanBeWritten(const std::string& path);

// The file dialogs of the trace; false when the user cancels.
bool ChooseTraceFile(HWND owner, bool saving, Message title, Message filter, const char* extension, std::string& path);

}  // namespace xserver::trace
