// The system's character set, the fonts of dialogs, and pictures in the system's colours.
#pragma once

#include "base/win/handles.h"

namespace terminal::usek {

// The Windows character set of the system's code page.
int SystemCharset();
bool IsDoubleByteSystem();

// The font for controls that show what the user typed or a file's name. It lives as long as the program.
HFONT DialogFont();
// A light copy of a window's font.
win::Font MakeLightFont(HWND window);

// Makes a combo box's drop-down list as tall as `entries` entries, or as all that it holds when they are fewer.
void FitDropDownList(HWND combo, int entries);

// Negative, as a font's character height is given.
int HeightFromPoints(HDC dc, int points);
int PointsFromMetrics(HDC dc, const TEXTMETRICA& metrics);

// A picture of the language library, with its light grey, dark grey and white turned into the system's button face,
// shadow and highlight colours.
win::Bitmap LoadButtonBitmap(UINT id);

}  // namespace terminal::usek
