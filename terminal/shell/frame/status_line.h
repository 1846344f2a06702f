// The status line of the main window: a message, the cursor position, the terminal type, the connect time and the
// indicators. In place of the message it can take a typed command.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "terminal/common/shell_hooks.h"

namespace terminal {

void CreateStatusLine(HWND frame);
// The status line takes its strip from the bottom of that part of the frame, if it is shown; with `place` it moves
// there.
void TakeStatusLineRoom(RECT& room, bool place);
// The status line writes in the system's status font; its height is that font's text height and a margin.
void LayoutStatusFont();
// The status line's height in the system's status font, for which the terminal's face is made; taking that font
// (none: the system's), and laying the frame out again for it.
int GetSystemStatusLineHeight();
void UseStatusFaceFont(HFONT face);
void LayOutStatusLine();
int GetStatusLineHeight();
// Measures the text height again, after the font changed.
void ResetStatusTextHeight();

inline constexpr int kRecordingPaused = 2;
int SetStatusField(StatusField field, int value);
int GetStatusField(StatusField field);
StatusMode SetStatusLineMode(StatusMode mode, std::string_view text = {});
StatusMode GetStatusLineMode();
std::string GetStatusMessageText();
// Describes a menu item or a button for the moment, over whatever the mode shows.
void ShowStatusHint(std::optional<std::string> hint);

// Redraws what has changed; cheap when nothing has.
void RefreshStatusLine();

// The dialog with the connection's counters and the status line's option.
void ShowStatusLineDialog();

}  // namespace terminal
