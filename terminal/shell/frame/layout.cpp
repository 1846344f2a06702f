/*
 * Keeps the main window, the terminal inside it and the font in step with one another.
 * ApplyWindowSizeSetting goes from the terminal to the window: it sizes the window around the
 * terminal, lays out the children and then fits the font. FollowUserSize goes the other way, from
 * a window the user has sized to the terminal. Both share the cell height in the static frame
 * state, and the sizing flag there marks changes that the program itself makes.
 */
#include "terminal/shell/frame/layout.h"

#include <algorithm>

#include "base/win/window.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/usek6x/placement.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/fonts.h"
#include "terminal/services/app_windows.h"
#include "terminal/shell/frame/menus.h"
#include "terminal/shell/frame/status_line.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal {
namespace {

// Cells of neighbouring heights often share a width; a step of the font must change both.
constexpr int kLargestFontStep = 6;

struct Frame {
  WindowPlacement placement;
  WindowPlace embeddingFrame;
  bool sizing = false;
  // The height of a cell that the user has chosen by sizing the window; 0 while FontSize decides.
  int cellHeight = 0;
} frame;

// The status line takes its part first and the toolbars take theirs from what remains; the rest is
// the terminal's. ResizeAround passes false because it needs the measure alone, while LayoutFrame
// passes true to move the children too.
RECT TerminalRoom(bool place) {
  RECT room = win::ClientRect(MainWindow());
  TakeStatusLineRoom(room, place);
  TakeToolbarRoom(room, place);
  return room;
}

bool MayResize() { return !IsZoomed(MainWindow()) && !IsIconic(MainWindow()) && !App().mode.Has(AppMode::Embedded); }

// Tells whether the screen had room for it.
bool ResizeAround(SIZE terminal) {
  // The flag goes back to its former value on each return, so a call from ApplyFrameElements
  // leaves it set for the rest of that function.
  const base::ScopedValue sizing(frame.sizing, true);
  // A new width may wrap the menu bar otherwise, which takes a second turn.
  for (int turn = 0; turn < 2; ++turn) {
    const RECT room = TerminalRoom(false);
    if (win::Width(room) == terminal.cx && win::Height(room) == terminal.cy) return true;
    RECT outer = win::WindowRect(MainWindow());
    // The outer frame changes by the difference between wanted and present room. If the room is
    // 600 by 400 and the terminal needs 640 by 384, the window becomes 40 wider and 16 lower.
    outer.right += terminal.cx - win::Width(room);
    outer.bottom += terminal.cy - win::Height(room);
    usek::PlaceAt(MainWindow(), usek::FitToScreen(outer));
  }
  // FitToScreen may have cut the window, so the room is measured again. Room to spare counts as
  // success here; too little in either direction does not.
  const RECT room = TerminalRoom(false);
  return win::Width(room) >= terminal.cx && win::Height(room) >= terminal.cy;
}

void StepFont(int direction) {
  if (!MayResize()) return;
  if (!IsSettingOn(SettingId::AutoFontSize)) {
    const int size = GetSetting(SettingId::FontSize) + direction;
    return SetSetting(SettingId::FontSize,
                      std::clamp(size, GetSettingMinimum(SettingId::FontSize), GetSettingMaximum(SettingId::FontSize)));
  }
  const SIZE cell = GetCellSize();
  const int lowest = GetMinimumCellSize().cy;
  // Tries heights one by one until the character width changes. From a cell of 8 by 16 going up,
  // it tries 17, 18 and so on, stops at the first whose width is not 8, and settles for 22 if none
  // differs. Going down it stops at the minimum height, and if even the first step is below that,
  // the earlier choice stays.
  for (int step = 1; step <= kLargestFontStep && cell.cy + step * direction >= lowest; ++step) {
    frame.cellHeight = cell.cy + step * direction;
    if (GetAverageCharWidth(frame.cellHeight) != cell.cx) break;
  }
  ApplyWindowSizeSetting();
}

}  // namespace

void LayoutFrame() {
  if (!DisplayWindow() || IsIconic(MainWindow())) return;
  const RECT room = TerminalRoom(true);
  usek::PlaceAt(DisplayWindow(), room);
}

void ApplyWindowSizeSetting() {
  // A document changes many settings, and then says itself where the window goes.
  if (!DisplayWindow() || App().state.HasAny({AppState::DocumentLoading, AppState::Resetting, AppState::Closing}))
    return;
  const bool automatic = IsSettingOn(SettingId::AutoFontSize);
  const bool chosen = automatic && frame.cellHeight != 0;
  // A window that may not be resized is not cramped: its size is accepted as it is, and the font
  // adapts to it.
  const bool cramped =
      MayResize() && !ResizeAround(chosen ? TerminalSizeForCellHeight(frame.cellHeight) : TerminalNaturalSize());
  // The display window must have its new place before the font is fitted to it.
  LayoutFrame();
  FitFontToWindow();
  // The screen was too small for the wanted size and the font has been fitted to what there was,
  // so the window is drawn in around the terminal at that font.
  if (cramped && automatic) ResizeAround(TerminalSizeForCellHeight(GetCellSize().cy));
}

void FollowUserSize() {
  FitTerminalToWindow();
  // Read after the fit, so that later calls of ApplyWindowSizeSetting keep the size the user has
  // just given instead of going back to FontSize.
  if (MayResize()) frame.cellHeight = GetCellSize().cy;
}

bool IsSizingFrame() { return frame.sizing; }

void GrowWindowToFit() { StepFont(1); }

void ShrinkWindowToFit() { StepFont(-1); }

void FitWindowToTerminal() {
  frame.cellHeight = 0;
  ApplyWindowSizeSetting();
}

void ApplyFrameElements() {
  const HWND window = MainWindow();
  if (!window || App().mode.Has(AppMode::Embedded)) return;
  const base::ScopedValue sizing(frame.sizing, true);
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  SetWindowLongA(window, GWL_STYLE, IsSettingOn(SettingId::ShowTitleBar) ? style | WS_CAPTION : style & ~WS_CAPTION);
  SetMenu(window, IsSettingOn(SettingId::ShowMenuBar) ? MenuBar() : nullptr);
  // Windows caches the frame's measures, and SWP_FRAMECHANGED makes it apply the new caption
  // style; without it the client area measured next could still be the old one.
  SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ApplyWindowSizeSetting();
}

WindowPlacement& SessionPlacement() { return frame.placement; }

WindowPlace& EmbeddingFramePlace() { return frame.embeddingFrame; }

WindowPlacement PlacementToStore() {
  NoteWindowPlacement();
  WindowPlacement placement = frame.placement;
  if (App().mode.Has(AppMode::Embedded) && frame.embeddingFrame.width > 0) placement.main = frame.embeddingFrame;
  return placement;
}

void NoteWindowPlacement() {
  WINDOWPLACEMENT now{.length = sizeof now};
  // An embedded window's place is set by its container, so the last place of its own is kept.
  if (App().mode.Has(AppMode::Embedded) || !GetWindowPlacement(MainWindow(), &now)) return;
  // This is the restored rectangle even while the window is maximized or minimized, so the size to
  // return to is not lost.
  const RECT& normal = now.rcNormalPosition;
  const ShowState state = IsIconic(MainWindow())   ? ShowState::Minimized
                          : IsZoomed(MainWindow()) ? ShowState::Maximized
                                                   : ShowState::Normal;
  frame.placement.main = {normal.left, normal.top, win::Width(normal), win::Height(normal), state};
}

void ApplyFullScreenLayout() {
  const WindowPlace& place = frame.placement.main;
  if (!place.Known() || !IsSettingOn(SettingId::SaveWindowPosition) || App().mode.Has(AppMode::Embedded))
    return FitWindowToTerminal();
  const base::ScopedValue sizing(frame.sizing, true);
  WINDOWPLACEMENT wanted{.length = sizeof wanted};
  GetWindowPlacement(MainWindow(), &wanted);
  wanted.rcNormalPosition = usek::FitToScreen({place.x, place.y, place.x + place.width, place.y + place.height});
  // A stored minimized state is not applied; the window keeps the show command it has now.
  if (place.state != ShowState::Minimized)
    wanted.showCmd = place.state == ShowState::Maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  // SetWindowPlacement would otherwise make a window visible that has not been shown yet.
  if (!IsWindowVisible(MainWindow())) wanted.showCmd = SW_HIDE;
  SetWindowPlacement(MainWindow(), &wanted);
  LayoutFrame();
  FitFontToWindow();
  frame.cellHeight = GetCellSize().cy;
}

POINT TerminalOriginInFrame() {
  const RECT outer = win::WindowRect(MainWindow());
  const RECT terminal = win::WindowRect(DisplayWindow());
  return {terminal.left - outer.left, terminal.top - outer.top};
}

}  // namespace terminal
