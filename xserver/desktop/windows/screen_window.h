// The root's Windows window. In screen-window mode it shows the whole X screen, and scrolls when it is
// smaller. In desktop mode it lies hidden at the bottom, until the user or a backdrop window asks for it.
#pragma once

#include <windows.h>

#include "xserver/core/records/window.h"
#include "xserver/desktop/rules/size_hints.h"

namespace xserver {

bool CreateScreenWindow(WindowRec& root);
void ShowScreenWindow(WindowRec& root);
void DestroyScreenWindow(WindowRec& root);

// Screen-window mode.

// The outer size at which the whole X screen is visible.
Size FramedScreenSize();
void SaveScreenWindowPlacement();
// Has the minimized screen window flash, since something happened to this X window inside it.
void DrawAttentionIfMinimized(const WindowRec& window);

// Desktop mode.

// Shows or hides the screen window, with the backdrop or without touching it.
void ToggleScreenWindow(bool withBackdrop = true);
void KeepScreenWindowAtBottom();

// The backdrop is a screen-sized override-redirect window at the bottom, such as a desktop's.
void CheckBackdropWindow(WindowRec& window);
// These do nothing unless the window is the backdrop: it is being unmapped, or destroyed.
void ReplaceBackdrop(const WindowRec& window);
void ForgetBackdrop(const WindowRec& window);

}  // namespace xserver
