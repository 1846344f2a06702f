// Placing windows: centring, the work area, drop-down heights, and keeping a window beside a moving anchor.
#pragma once

#include <windows.h>

namespace q7dlg {

void CentreWindow(HWND window, HWND reference);
void FitComboDropHeight(HWND combo);
void FillComboFromList(HWND combo, const char* list);
BOOL PlaceWindowBesideRect(const RECT& oldAnchor, const RECT& newAnchor, const RECT& window, RECT& result);
BOOL RaiseWindowBehind(HWND window, HWND reference, HWND owner);
BOOL RectToWorkArea(RECT& rect);
void SelectArgumentAtCaret(HWND edit);

}  // namespace q7dlg
