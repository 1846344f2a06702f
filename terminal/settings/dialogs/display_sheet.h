// The display setup sheet: the ANSI colours, changed live, and the terminal font, the screen and the window options,
// edited on a copy and applied on OK.
#pragma once

namespace terminal {

enum class DisplaySheetPage { First = 0, Colors = 1, Font = 2, Screen = 3, WindowOptions = 4, AnsiColors = 5 };

void ShowDisplaySheet(DisplaySheetPage page);

}  // namespace terminal
