// The size and place of the main window, and of the toolbars, the terminal and the status line inside it.
#pragma once

#include <windows.h>

#include "terminal/shell/model/window_placement.h"

namespace terminal {

// Places the children in the client area as it is.
void LayoutFrame();
// Fits the main window to the terminal where that is allowed, and the font to the window.
void ApplyWindowSizeSetting();
// The user has given the window another size, which the terminal is to follow.
void FollowUserSize();
// Whether the size is being changed by the program and not by the user.
bool IsSizingFrame();

void GrowWindowToFit();
void ShrinkWindowToFit();
void FitWindowToTerminal();

// Follows the settings ShowTitleBar and ShowMenuBar.
void ApplyFrameElements();

// The placement that documents hold. The command window keeps its own part of it up to date, and an embedded session
// the main window's; otherwise that is taken from the window by NoteWindowPlacement.
WindowPlacement& SessionPlacement();
void NoteWindowPlacement();
// The main window's restored frame and show state when a container took the session in; while the session is
// embedded, documents store it as the main window's place.
WindowPlace& EmbeddingFramePlace();
// The placement that a session document stores now.
WindowPlacement PlacementToStore();
// Moves the main window to its stored place, if places are kept; else it gets the terminal's size.
void ApplyFullScreenLayout();

// From the corner of the main window's frame.
POINT TerminalOriginInFrame();

}  // namespace terminal
