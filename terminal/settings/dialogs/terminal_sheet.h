// The terminal setup sheet: terminal type, emulation, keyboard and tab stops, edited on a copy and applied on OK.
#pragma once

namespace terminal {

enum class TerminalSheetPage { First = 0, TerminalType = 1, Terminal = 2, Keyboard = 3, Tabs = 4 };

// Opens at that page, or at the first one whose command is available; nothing happens when none is.
void ShowSetupSheet(TerminalSheetPage page);

}  // namespace terminal
