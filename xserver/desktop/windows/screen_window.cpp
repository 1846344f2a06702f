/*
 * Creates, shows and destroys the root's window, and in desktop mode picks the X window that
 * serves as its backdrop. CreateScreenWindow takes style and place from the mode and leaves the
 * window hidden; ShowScreenWindow brings it up, and DestroyScreenWindow writes its placement back
 * to the settings while the window still exists. In screen-window mode the placement passes
 * through `stored`, which LoadPlacement fills and SaveScreenWindowPlacement renews. In desktop
 * mode ToggleScreenWindow flips the shown state, and the three backdrop functions call it so that
 * the screen window comes and goes with a backdrop.
 */
#include "xserver/desktop/windows/screen_window.h"

#include <cstdio>

#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/guards.h"
#include "base/win/module.h"
#include "xserver/companions/ztctrl/window_notifications.h"
#include "xserver/core/os/select_thread.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/support/nesting.h"
#include "xserver/core/windows/mapping.h"
#include "xserver/desktop/clipboard/viewer.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/manager/window_manager.h"
#include "xserver/desktop/windows/coordinates.h"
#include "xserver/desktop/windows/native_window.h"
#include "xserver/desktop/windows/scrolling.h"
#include "xserver/desktop/windows/visibility.h"
#include "xserver/desktop/windows/z_order.h"

namespace xserver {
namespace {

constexpr DWORD kFramelessStyle = WS_POPUP | WS_SYSMENU;

// A size of 0 means none was chosen.
struct StoredPlacement {
  WindowPlacement place;
  int minimized = 0;
};

StoredPlacement stored;
bool hadFixedSize = false;  // in the last generation
// Set while ToggleScreenWindow runs. Unmapping the backdrop there must not have ReplaceBackdrop
// choose a successor and toggle a second time.
bool togglingScreenWindow = false;

bool Frameless() { return SettingOn(Setting::FullScreen); }
bool FixedSize() { return SettingOn(Setting::FramedScreenWindow); }

// Starts from zeros, so a frameless window, or numbers that sscanf could not read, count as not
// chosen.
void LoadPlacement() {
  stored = {};
  auto& [x, y, width, height] = stored.place;
  if (!Frameless())
    std::sscanf(StoredSetting(StringSetting::ScreenWindowPlacement).c_str(), "%d %d %d %d %d", &x, &y, &width, &height,
                &stored.minimized);
  const Offset display = Display().screenSize;
  for (const auto& [value, limit] :
       {std::pair{&x, display.x}, {&width, display.x}, {&y, display.y}, {&height, display.y}}) {
    // A value off the display counts as not chosen: on a display 1920 wide, a stored width of 1920
    // or a left edge of -8 becomes 0.
    if (*value < 0 || *value >= limit) *value = 0;
  }
  // The size kept under a fixed size was that of the whole X screen, not the user's choice, so it
  // is dropped once the setting is turned off. The exchange also notes the setting for the next
  // generation.
  if (std::exchange(hadFixedSize, FixedSize()) && !FixedSize()) width = height = 0;
  if (std::exchange(frontendState.startMinimized, false)) stored.minimized = 1;
}

void StorePlacement() {
  const auto& [x, y, width, height] = stored.place;
  // The order of the numbers must match what LoadPlacement reads. IsIconic needs the window, so
  // this runs before it is destroyed.
  StoreSetting(StringSetting::ScreenWindowPlacement,
               base::Format("%d %d %d %d %d", x, y, width, height, IsIconic(ScreenWindow()) ? 1 : 0));
}

struct Appearance {
  WindowStyle style;
  WindowPlacement place;
};

Appearance DesktopModeAppearance() {
  return {{kFramelessStyle, WS_EX_TOOLWINDOW}, {0, 0, Display().screenSize.x, Display().screenSize.y}};
}

Appearance ScreenWindowModeAppearance() {
  LoadPlacement();
  DWORD style = Frameless() ? kFramelessStyle
                            : WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | (stored.minimized ? WS_MINIMIZE : 0);
  const Size whole = FramedScreenSize();
  const BoxRec& area = Display().workArea;
  WindowPlacement place = stored.place;
  if (FixedSize()) {
    // The corner is kept inside the work area's left and top edges. The result also goes into
    // `stored`, from which ShowScreenWindow takes the size again.
    place =
        stored.place = {std::max<int>(place.x, area.x1), std::max<int>(place.y, area.y1), whole.width, whole.height};
    return {{style}, place};
  }
  // Only when neither extent was chosen does the window start maximized. A single missing one is
  // filled from the work area, and both are capped at the size that shows the whole X screen: with
  // a width of 0, a work area 1920 wide and a whole width of 1296, the width becomes 1296.
  if (place.width == 0 && place.height == 0) style |= WS_MAXIMIZE;
  place.width = std::min(place.width != 0 ? place.width : area.Width(), whole.width);
  place.height = std::min(place.height != 0 ? place.height : area.Height(), whole.height);
  return {{style}, place};
}

bool CanBeBackdrop(const WindowRec& window) {
  return IsTopLevel(window) && window.windowClass == WindowClass::InputOutput && window.viewable &&
         window.overrideRedirect && IsScreenSized(window);
}

void AnnounceMotifHints(WindowRec& root) {
  // Motif clients look for this property on the root to learn whether a window manager that knows
  // their hints is running. The words are the flags and the manager's window, for which the root
  // itself stands in.
  const uint32_t words[] = {0, root.id};
  ChangeWindowProperty(root,
                       {.name = XA_MOTIF_WM_INFO, .type = XA_MOTIF_WM_INFO, .format = 32, .data = BytesOfList(words)});
}

}  // namespace

bool CreateScreenWindow(WindowRec& root) {
  root.windowMode = WindowMode::Root;
  GdiWindowPriv& record = NewWindowPrivate(root);
  desktopState.scroll = {};
  desktopState.backdrop = nullptr;
  desktopState.screenWindowShown = !ScreenWindowMode() && SettingOn(Setting::ShowScreenWindow);

  const auto [style, place] = ScreenWindowMode() ? ScreenWindowModeAppearance() : DesktopModeAppearance();
  // Neither appearance includes WS_VISIBLE, so nothing is seen before ShowScreenWindow.
  const HWND hwnd = CreateWindowExA(style.extended, kClientClassName,
                                    FormatMessageString(Message::ScreenWindowTitle).c_str(), style.style, place.x,
                                    place.y, place.width, place.height, nullptr, nullptr, win::ThisModule(), nullptr);
  if (!hwnd) ReportServerFatalError(Message::NoRootWindow);
  desktopState.screenWindow = hwnd;
  SetSelectMessageWindow(hwnd);
  record.state.Set(WindowState::Iconic, style.style & WS_MINIMIZE);
  // Windows hides a scroll bar whose limits are equal, so both stay away until FitScrollBars finds
  // something to scroll.
  for (const int bar : {SB_HORZ, SB_VERT}) SetScrollRange(hwnd, bar, 0, 0, FALSE);
  AttachHwnd(root, hwnd, style);
  PrepareSystemMenu(root);

  frontendLink.ScreenWindowShown(desktopState.screenWindowShown);
  frontendLink.EnableAboutBoxRefresh(true);
  // The wait of the start is over.
  SetCursor(frontendLink.startupCursor);
  if (ztctrl::BeginWindowNotifications(hwnd)) {
    ztctrl::NotifyPointer(hwnd, true, !frontendLink.watchPointer);
    if (frontendLink.watchWindows) ztctrl::NotifyWindowChanges(hwnd, true);
  }
  BeginWithoutWindowManager();
  PostServerCommand(ServerCommand::DisplayChanged);
  return true;
}

void ShowScreenWindow(WindowRec& root) {
  const HWND hwnd = ScreenWindow();
  if (!ScreenWindowMode()) {
    // While this count is raised, RestackWin32Windows leaves the X order alone and painting is
    // deferred, so the server's own move is not taken for a change made in Windows.
    const Nesting changing{desktop.serverChange};
    SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (desktopState.screenWindowShown ? SWP_SHOWWINDOW : 0));
    if (SettingOn(Setting::MotifHints)) AnnounceMotifHints(root);
  } else if (IsIconic(hwnd)) {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else {
    // With a fixed size the window has exactly the size of the X screen and its frame, whatever Windows made of it.
    const auto& [x, y, width, height] = stored.place;
    SetWindowPos(hwnd, HWND_TOP, 0, 0, width, height, SWP_NOMOVE | (FixedSize() ? 0 : SWP_NOSIZE) | SWP_SHOWWINDOW);
    FitScrollBars();
  }
  // Asks Windows for the outcome, since in desktop mode the window may have been left hidden.
  PrivateOf(root).state.Set(WindowState::Shown, IsWindowVisible(hwnd));
  SetRootIconSizeHints(SettingOn(Setting::AllowWindowManagerHandover) || SettingOn(Setting::StartWindowManager));
  JoinClipboardChain(hwnd);
  frontendLink.DeferCommandWindowMessages(false);
}

void DestroyScreenWindow(WindowRec& root) {
  const win::WaitCursor waiting;
  frontendLink.DeferCommandWindowMessages(true);
  frontendLink.EnableAboutBoxRefresh(false);
  if (frontendLink.watchWindows) ztctrl::NotifyWindowChanges(ScreenWindow(), false);
  ztctrl::NotifyPointer(ScreenWindow(), false, !frontendLink.watchPointer);
  ztctrl::EndWindowNotifications();
  // A frameless window never read the stored placement, and writing its own would overwrite what
  // the user chose for the framed one.
  if (ScreenWindowMode() && !Frameless()) StorePlacement();
  DestroyNativeWindow(root);
  // These regions are kept by window handle, and Windows may give the handle of a destroyed window
  // to a new one.
  DropDeferredRegions();
}

// Adds a border on the left, right and bottom, and border with caption at the top. With offsets of
// 8 and 31, a screen of 1280 by 1024 needs 1296 by 1063.
Size FramedScreenSize() {
  const DisplayMetrics& display = Display();
  return {TheScreen().width + 2 * display.clientOffset.x,
          TheScreen().height + display.clientOffset.y + display.clientOffsetWithCaption};
}

void SaveScreenWindowPlacement() {
  // The rectangle of a minimized window says nothing of its normal place, so the last one known is
  // kept.
  if (IsIconic(ScreenWindow())) return;
  WindowPlacement& place = stored.place = CurrentNativePlacement(ScreenWindow(), nullptr);
  if (FixedSize()) return;
  // An extent that fills the display is stored as not chosen, so the next start fits it to the
  // work area then in force; if both are, the window starts maximized.
  if (place.width >= Display().screenSize.x) place.width = 0;
  if (place.height >= Display().screenSize.y) place.height = 0;
}

void DrawAttentionIfMinimized(const WindowRec& window) {
  if (window.viewable && window.parent && HasState(window, WindowState::Iconic))
    frontendLink.TrackIconicWindow(ScreenWindow());
}

void ToggleScreenWindow(bool withBackdrop) {
  if (ScreenWindowMode()) return;
  const base::ScopedValue toggling{togglingScreenWindow, true};
  const bool show = desktopState.screenWindowShown = !desktopState.screenWindowShown;
  WindowRec* backdrop = withBackdrop ? desktopState.backdrop : nullptr;
  // The backdrop is mapped before the screen window appears and unmapped after it has gone.
  if (backdrop && show) MapWindow(*backdrop, ServerClient());
  ShowWindow(ScreenWindow(), show ? SW_SHOWNORMAL : SW_HIDE);
  if (backdrop && !show) UnmapWindow(*backdrop);
  frontendLink.ScreenWindowShown(show);
}

void KeepScreenWindowAtBottom() {
  if (ScreenWindowMode() || !desktopState.screenWindowShown) return;
  const Nesting changing{desktop.serverChange};
  // Without a window below it, it is at the bottom already and need not be moved.
  if (GetWindow(ScreenWindow(), GW_HWNDNEXT)) PlaceBelow(ScreenWindow(), HWND_BOTTOM);
  // HandleWindowPosChanging turns HWND_BOTTOM into the place just above the screen window, so the
  // backdrop does not end up beneath it.
  if (desktopState.backdrop && !WindowsManages()) PlaceBelow(HwndOf(*desktopState.backdrop), HWND_BOTTOM);
}

void CheckBackdropWindow(WindowRec& window) {
  // A realized backdrop keeps its role; a later candidate gets it only once that one is gone from
  // view.
  if (desktopState.backdrop && desktopState.backdrop->realized) return;
  if (!CanBeBackdrop(window) || window.nextSib || IsBenchmarkWindow(window) ||
      window.Colormap() != window.screen->defColormap)
    return;
  desktopState.backdrop = &window;
  if (desktopState.screenWindowShown) {
    frontendLink.ScreenWindowShown(true);
  } else {
    // The window is viewable already, so the toggle need not map it.
    ToggleScreenWindow(false);
  }
}

void ReplaceBackdrop(const WindowRec& window) {
  if (desktopState.backdrop != &window || togglingScreenWindow) return;
  // The candidate is the lowest sibling, or the one above it when the window leaving is itself the
  // lowest.
  WindowRec* next = window.nextSib ? window.parent->lastChild : window.prevSib;
  desktopState.backdrop = next && CanBeBackdrop(*next) ? next : nullptr;
  // Toggles only on a mismatch: with a successor and the screen window shown, nothing changes;
  // with none, it is hidden.
  if ((desktopState.backdrop != nullptr) != desktopState.screenWindowShown) ToggleScreenWindow(false);
}

void ForgetBackdrop(const WindowRec& window) {
  if (desktopState.backdrop != &window) return;
  // Cleared before the toggle, which would otherwise unmap a window that is being destroyed.
  desktopState.backdrop = nullptr;
  if (desktopState.screenWindowShown) ToggleScreenWindow();
}

}  // namespace xserver
