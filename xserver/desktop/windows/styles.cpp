/*
 * Derives a window's Windows style from its X attributes, properties and Motif hints, and fits its
 * system menu to the same hints. ComputeWindowStyle takes the basic style and adds the extended
 * bits for the task bar and for staying on top. PrepareSystemMenu changes a menu once and marks
 * that in the window's state; RevertSystemMenu clears the mark, after which the menu can be
 * prepared anew. UpdateServerMenuItems sets what is enabled and checked according to the server's
 * state at that moment.
 */
#include "xserver/desktop/windows/styles.h"

#include <string_view>

#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/manager/hints.h"

namespace xserver {
namespace {

constexpr DWORD kUndecoratedStyle = WS_POPUP | WS_SYSMENU;
constexpr int kTunerWindowSize = 350;

DWORD MotifStyle(const MotifHints& hints, bool transient) {
  using namespace motif;
  if (hints.unrestricted && !transient) return WS_OVERLAPPEDWINDOW;
  constexpr uint32_t kButtons = kMinimizeButton | kMaximizeButton;
  // A transient window gets no minimize or maximize button, whatever its hints ask for.
  const uint32_t decorations = transient ? hints.decorations & ~kButtons : hints.decorations;
  // Such a decoration needs both the wish to show it and the function behind it: a maximize button
  // without the maximize function is left out.
  const auto has = [&](Decoration decoration, Function function) {
    return (decorations & decoration) && (hints.functions & function);
  };

  // Windows draws title, menu and buttons only within a caption, so one of them is enough to bring
  // it. A border and resize handles alone, with resizing allowed, give a popup with WS_BORDER and
  // WS_THICKFRAME.
  DWORD style = decorations & (kTitle | kMenu | kButtons) ? WS_CAPTION : kUndecoratedStyle;
  if (decorations & kBorder) style |= WS_BORDER;
  if (has(kResizeHandles, kResize)) style |= WS_THICKFRAME;
  if ((decorations & kMenu) || ((decorations & kButtons) && OnWindows95())) style |= WS_SYSMENU;
  if (has(kMinimizeButton, kMinimize)) style |= WS_MINIMIZEBOX;
  if (has(kMaximizeButton, kMaximize)) style |= WS_MAXIMIZEBOX;
  return style;
}

// The first case that fits decides, so Motif hints count only for a window that may be decorated
// at all. Without hints it gets the full overlapped frame.
WindowStyle BasicStyle(WindowRec& window) {
  if (window.windowClass == WindowClass::InputOnly) return {WS_POPUP, WS_EX_TRANSPARENT};
  if (window.overrideRedirect || window.wmClientWindow || !frontendState.permissions.decorations)
    return {kUndecoratedStyle};
  if (const auto hints = MotifHintsOf(window)) return {MotifStyle(*hints, TransientFor(window) != kNone)};
  return {WS_CLIPSIBLINGS | WS_OVERLAPPEDWINDOW};
}

bool BelongsOnTaskBar(WindowRec& window) {
  if (IsBenchmarkWindow(window)) return true;
  // With the setting off, a window that has wmClientWindow set stays off the task bar even if it
  // has a name.
  if (window.wmClientWindow && !SettingOn(Setting::FramesInTaskBar)) return false;
  return TransientFor(window) == kNone && FindToplevelProperty(XA_WM_NAME, window);
}

// The name may be the title cut short.
bool IsTunerWindow(WindowRec& window) {
  if (!window.overrideRedirect || window.width != kTunerWindowSize || window.height != kTunerWindowSize) return false;
  const std::string_view name = TextOfProperty(FindToplevelProperty(XA_WM_NAME, window));
  // Any title starts with an empty text, so a window without a name has to be ruled out first.
  return !name.empty() && std::string_view{kTunerWindowTitle}.starts_with(name);
}

void ApplyMotifFunctionsToSystemMenu(WindowRec& window, HMENU menu) {
  constexpr std::pair<motif::Function, UINT> kCommands[] = {
      {motif::kResize, SC_SIZE},       {motif::kMove, SC_MOVE},   {motif::kMinimize, SC_MINIMIZE},
      {motif::kMaximize, SC_MAXIMIZE}, {motif::kClose, SC_CLOSE},
  };
  // When Windows is not the window manager, or there are no hints, no command is removed.
  const auto hints = WindowsManages() ? MotifHintsOf(window) : std::nullopt;
  for (const auto& [function, command] : kCommands) {
    if (hints && !(hints->functions & function)) DeleteMenu(menu, command, MF_BYCOMMAND);
  }
}

void Enable(HMENU menu, ServerCommand command, bool enabled) {
  EnableMenuItem(menu, base::ToNumber(command), enabled ? MF_ENABLED : MF_GRAYED);
}

}  // namespace

WindowStyle ComputeWindowStyle(WindowRec& window, bool atMapTime) {
  // A foreign window is embedded as a child, so the rules for top-level windows below do not apply
  // to it.
  if (window.windowMode == WindowMode::Foreign) {
    const DWORD frame = SettingOn(Setting::FrameEmbeddedWindows) ? WS_OVERLAPPEDWINDOW : 0;
    return {WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | frame, WS_EX_NOPARENTNOTIFY};
  }
  WindowStyle result = BasicStyle(window);
  // WS_EX_TOOLWINDOW keeps a window off the task bar. Before map time a missing name proves
  // nothing, so the bit is not set then.
  if (atMapTime && !BelongsOnTaskBar(window)) result.extended |= WS_EX_TOOLWINDOW;
  if (IsTunerWindow(window)) result.extended |= WS_EX_TOPMOST;
  return result;
}

// WS_CAPTION consists of two bits, one of them WS_BORDER, so it must be compared as a whole; a
// window with just a thin border has no frame in this sense.
bool StyleHasFrame(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME); }

void PrepareSystemMenu(WindowRec& window) {
  GdiWindowPriv& record = PrivateOf(window);
  // Without this test a second call would insert the items again.
  if (record.state.Has(WindowState::SystemMenuChanged)) return;
  const HMENU menu = GetSystemMenu(record.hwnd, FALSE);
  // The mark is not set yet, so a window without a system menu now is tried again at the next
  // call.
  if (!menu) return;
  record.state.Set(WindowState::SystemMenuChanged);
  frontendLink.AddServerSystemMenuItems(record.hwnd, menu);
  const UINT copyGraphics = base::ToNumber(ServerCommand::CopyGraphics);
  // The new item goes in front of CopyGraphics, so that one must be present; GetMenuState returns
  // UINT_MAX when it is not. The root gets the item only in screen-window mode.
  if ((window.parent || ScreenWindowMode()) && GetMenuState(menu, copyGraphics, MF_BYCOMMAND) != UINT_MAX) {
    InsertMenuA(menu, copyGraphics, MF_BYCOMMAND | MF_STRING, base::ToNumber(ServerCommand::CopyWindow),
                FormatMessageString(Message::CopyWindowCommand).c_str());
  }
  if (window.parent) ApplyMotifFunctionsToSystemMenu(window, menu);
}

void RevertSystemMenu(const WindowRec& window) {
  GdiWindowPriv& record = PrivateOf(window);
  // With TRUE, Windows discards the changed menu and restores its standard one, which also brings
  // back commands deleted for the hints.
  if (record.state.Has(WindowState::SystemMenuChanged)) GetSystemMenu(record.hwnd, TRUE);
  record.state.Clear(WindowState::SystemMenuChanged);
}

void UpdateServerMenuItems(HWND hwnd, HMENU menu) {
  // A minimized screen window has no picture to copy.
  const bool canCapture = !frontendLink.OutputDialogOpen() && !(hwnd == ScreenWindow() && IsIconic(hwnd));
  Enable(menu, ServerCommand::CopyWindow, canCapture);
  Enable(menu, ServerCommand::CopyGraphics, canCapture);
  Enable(menu, ServerCommand::Export, clientTable.nClients > 0 && !frontendLink.ExportDialogOpen());
  Enable(menu, ServerCommand::ToggleScreenWindow, !ScreenWindowMode());
  // In screen-window mode the item is checked but grayed, as the window cannot be toggled there.
  CheckMenuItem(menu, base::ToNumber(ServerCommand::ToggleScreenWindow),
                ScreenWindowMode() || desktopState.screenWindowShown ? MF_CHECKED : MF_UNCHECKED);
  frontendLink.BuildFileHistoryMenu(hwnd, menu);
}

}  // namespace xserver
