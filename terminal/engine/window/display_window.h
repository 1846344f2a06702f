// The child window that shows the terminal, with its scroll bars. It never takes the focus.
#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "terminal/common/hook.h"
#include "terminal/common/mouse_event.h"
#include "terminal/common/script_hooks.h"
#include "terminal/engine/memory/cell.h"

namespace terminal {

inline constexpr char kDisplayWindowClass[] = "ksDisplay";

// Also installs the bell and the engine's window hooks. Null on failure.
HWND CreateDisplayWindow(HWND parent);
HWND DisplayWindow();
// The cursor blinks while the main window has the focus, and is an outline otherwise.
void SetTerminalFocus(bool focused);
// How long blinking things stay in one phase, in milliseconds: the cursor, and the colour page's sample, which blinks
// at twice this. It starts at two thirds of the system's caret blink time; the sample sets it again when the system
// settings change. Both within 50-4000.
UINT BlinkInterval();
void SetBlinkInterval(UINT milliseconds);
inline constexpr UINT kFastestBlink = 50;
inline constexpr UINT kSlowestBlink = 4000;
// For the main window's WM_MOUSEWHEEL, and for its WM_QUERYNEWPALETTE and WM_PALETTECHANGED.
void ScrollByWheel(int delta);
bool RealizeTerminalPalette();

// The size of the window, with its scroll bars, that shows every row and column at the FontSize setting.
SIZE TerminalNaturalSize();
// The same with cells of a given height, for making the font larger or smaller.
SIZE TerminalSizeForCellHeight(int height);
// Follows the font, frame and scroll bar settings. With AutoFontSize the font is made to fit, as it
// is whenever the window's size changes.
void FitFontToWindow();
// After the user has sized or maximised the window: the rows, and without AutoFontSize the columns
// too, follow it. Shell().ApplyWindowSizeSetting is not called for these changes.
void FitTerminalToWindow();

// Paints what has changed in display memory, at once.
void UpdateTerminal();
// The same, but during a flood not more often than the eye can follow.
void UpdateTerminalSoon();
// Whether the flood's next paint is due: during a flood the screen is painted no oftener than a frame, and no oftener
// than its paints leave most of the time to the host's data.
bool IsTerminalUpdateDue();
// Repaints everything, as after a change of colours.
void InvalidateTerminal();
// Before the fonts are deleted: the terminal's device contexts hold the system font.
void SelectSystemFontIntoTerminalDcs();

// By scroll bar code (SB_LINEUP and so on), up and down and sideways.
void UpdateScrollBars(int code, int position = 0);
void ScrollTerminalView(int code, int position = 0);
void ShowDisplayPage(int page);
// Brings the view back to the cursor; false when it was there.
bool ScrollCursorIntoView();

struct CellPosition {
  int row = 0;  // in display memory
  int column = 0;
  auto operator<=>(const CellPosition&) const = default;
};

// The cell under a point of the window, or the nearest one.
CellPosition PointToCell(POINT point);
bool IsOnTerminalRows(POINT point);
// Where the last click was, in the window.
POINT LastMousePosition();

struct DisplayHooks {
  // Shell: the main window, which owns the clipboard and keeps the focus.
  Hook<HWND()> MainWindow;
  // Shell: the owner for a message box.
  Hook<HWND()> DialogOwner;
  // Shell: the program's folder for fonts, the full path of a font file found in the folders for fonts, and the
  // user's folder. The folders are empty when there are none.
  Hook<std::string()> FontsFolder;
  Hook<std::optional<std::string>(const std::string& name)> LocateFontFile;
  Hook<std::string()> UserDirectory;
  // Connection: whether the event trace or the traffic log takes what the host sends, and handing it to them.
  Hook<bool()> IsTrafficTraced;
  Hook<void(TraceType, std::string_view bytes)> TraceTraffic;
  // Hotspots: true when the click was on one.
  Hook<bool(MouseEvent, CellPosition)> ActivateHotspot;
  // Hotspots: sets `marked` for the cells of a screen row that are to be drawn as hotspots.
  Hook<void(int screenRow, std::span<const Cell> cells, std::span<bool> marked)> MarkHotspots;
  // Input: runs the mouse map's action.
  Hook<void(MouseEvent)> RunMouseAction;
  // Input: the pointer to show instead of the text cursor, if any.
  Hook<HCURSOR()> SpecialPointer;
  // Drag and drop: a drag has begun inside the selection; true when it was carried out.
  Hook<bool()> DragSelection;
  // Shell: the status line's height in the system's status font; handing it the terminal face's font (none: the
  // system's) and measuring its text again; laying it out again.
  Hook<int()> StatusLineHeight;
  Hook<void(HFONT)> UseStatusFaceFont;
  Hook<void()> LayOutStatusLine;
};
DisplayHooks& Display();

}  // namespace terminal
