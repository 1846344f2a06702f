/*
 * Supplies the screen's window procedures, which tie X windows to Windows windows. Creation
 * decides whether a window adopts an outside one, gets its own or shares its parent's; realizing
 * and unrealizing then show and hide those that have their own. Two counters keep both sides from
 * echoing each other: with desktop.win32Change raised nothing is shown or hidden here, and
 * desktop.serverChange is raised around ShowWindow so that the position handlers do not configure
 * X from it.
 */
#include "xserver/desktop/windows/screen_procedures.h"

#include "xserver/core/resources/resources.h"
#include "xserver/core/support/nesting.h"
#include "xserver/core/windows/revalidation.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/manager/client_events.h"
#include "xserver/desktop/manager/focus_bridge.h"
#include "xserver/desktop/manager/hints.h"
#include "xserver/desktop/manager/window_manager.h"
#include "xserver/desktop/windows/coordinates.h"
#include "xserver/desktop/windows/native_window.h"
#include "xserver/desktop/windows/outside_windows.h"
#include "xserver/desktop/windows/placement.h"
#include "xserver/desktop/windows/screen_window.h"
#include "xserver/desktop/windows/z_order.h"
#include "xserver/gdi/color/foreground_palette.h"
#include "xserver/mi/windows/configuration.h"

namespace xserver {
namespace {

// The window of a well-known benchmark program, which is override-redirect.
constexpr int kBenchmarkWindowSize = 600;

bool gdiCreateWindow(WindowRec& window) {
  if (!window.parent) return CreateScreenWindow(window);
  window.wmClientWindow = !ScreenWindowMode() && IsWindowManager(*ClientOf(window.id));
  // Must come before the test for deeper windows: the inner windows of an outside chain have a
  // grandparent too, and would end up sharing their parent's Windows window.
  if (AdoptOutsideWindow(window)) return true;
  if (ScreenWindowMode() || window.parent->parent) {
    ShareParentsPrivate(window);
    return true;
  }
  window.windowMode = WindowMode::TopLevel;
  NewWindowPrivate(window);
  return CreateNativeWindow(window, ComputeWindowStyle(window, false));
}

bool gdiDestroyWindow(WindowRec& window) {
  if (window.windowMode == WindowMode::Root) {
    DestroyScreenWindow(window);
  } else if (HasOwnHwnd(window)) {
    DestroyNativeWindow(window);
  } else if (WindowLacksOwnHwnd(window)) {
    // The Windows window belongs to an ancestor and is not destroyed here.
    RemoveHwndResource(HwndOf(window), window);
  }
  return true;
}

bool ShouldShow(WindowRec& window) {
  // An empty region means nothing to see, except for a window manager's frame that holds a client
  // window.
  if (window.borderSize.Empty()) return window.wmClientWindow && FindClientWindow(window);
  // An input-only window is shown only when it is on top of its siblings.
  return window.windowClass == WindowClass::InputOutput || !window.prevSib;
}

bool AnotherSiblingRealized(const WindowRec& window) {
  const WindowRec* sibling = window.parent->firstChild;
  while (sibling && (sibling == &window || !sibling->realized)) sibling = sibling->nextSib;
  return sibling != nullptr;
}

// Outside windows and the benchmark window are override-redirect, so they have to be let through
// before that test turns such windows away. Under an X window manager, a window is activated if no
// palette window exists yet or no sibling is realized.
bool ShouldActivate(const WindowRec& window) {
  if (window.windowMode == WindowMode::Foreign || IsBenchmarkWindow(window)) return true;
  if (window.windowClass == WindowClass::InputOnly || window.overrideRedirect) return false;
  if (!frontendState.permissions.decorations || SettingOn(Setting::PointerFocus)) return false;
  return WindowsManages() || !PaletteWindow() || !AnotherSiblingRealized(window);
}

void Show(WindowRec& window) {
  const HWND hwnd = HwndOf(window);
  // Save-unders are worked out before the window appears, and the screen's follow-up call waits
  // until it has been shown.
  const bool saveUnderChanged = ChangeSaveUnder(window, window.nextSib);
  // Windows may have stacked it elsewhere while it was already on the screen.
  if (IsWindowVisible(hwnd)) RestackWin32Windows(&window);
  {
    // Makes HandleWindowPosChanged put off its work instead of taking this for a change by the
    // user.
    const Nesting changing{desktop.serverChange};
    if (ShouldActivate(window)) {
      // SW_RESTORE activates the window, while SW_SHOWNA below leaves the active one alone.
      ShowWindow(hwnd, SW_RESTORE);
      if (GetForegroundWindow() != hwnd) SetForegroundWindow(hwnd);
    } else {
      ShowWindow(hwnd, SW_SHOWNA);
    }
  }
  if (saveUnderChanged) window.screen->PostChangeSaveUnder(window, window.nextSib);
}

void MarkTransientOwner(WindowRec& window) {
  const WindowRec* owner =
      SettingOn(Setting::MotifHints) ? LookupIDByType(TransientFor(window), kWindowResource) : nullptr;
  // A window may name itself or the root as its owner; neither is marked.
  if (owner && owner != &window && owner->parent) PrivateOf(*owner).state.Set(WindowState::OwnsTransients);
}

bool gdiRealizeWindow(WindowRec& window) {
  if (!window.parent) {
    ShowScreenWindow(window);
  } else if (ScreenWindowMode()) {
    DrawAttentionIfMinimized(window);
  } else if (HasOwnHwnd(window)) {
    UpdateTitleAndKind(window);
    MarkTransientOwner(window);
    CheckBackdropWindow(window);
    SetWindowStateFlag(&window);
    // Shown stays clear, so gdiPositionWindow can show the window when it is configured later.
    if (!ShouldShow(window)) return true;
    if (desktop.win32Change == 0) Show(window);
    PrivateOf(window).state.Set(WindowState::Shown);
  }
  return true;
}

void Hide(WindowRec& window) {
  GdiWindowPriv& record = PrivateOf(window);
  // With pointer focus, the focus goes on to whatever is under the pointer.
  const bool handFocusOn = SettingOn(Setting::PointerFocus) && record.hwnd == PaletteWindow() &&
                           (!WindowsManages() || !SettingOn(Setting::RaiseWindowGroups));
  // Done before hiding, since Windows would otherwise activate a window of its own choice.
  if (handFocusOn && WindowsManages()) SetForegroundWindow(frontendState.commandWindow);
  // A window that Windows has minimized stays on the task bar.
  if (desktop.win32Change == 0) {
    // Optional because the counter is raised only under an X window manager; it stays raised until
    // the end of this block, and so covers the hiding.
    std::optional<Nesting> managerKeepsFocus;
    if (!WindowsManages()) managerKeepsFocus.emplace(desktop.serverForeground);
    const Nesting changing{desktop.serverChange};
    ShowWindow(record.hwnd, SW_HIDE);
    record.state.Clear(WindowState::Shown);
  }
  if (!handFocusOn) return;
  const Offset cursor = CursorPosition();
  // WindowFromPoint skips hidden windows, so after the hiding it finds what was underneath.
  FocusFromWin32Window(WindowFromPoint({cursor.x, cursor.y}));
}

bool gdiUnrealizeWindow(WindowRec& window) {
  if (ScreenWindowMode()) DrawAttentionIfMinimized(window);
  if (!HasOwnHwnd(window)) return true;
  Hide(window);
  // Clients learn from this whether the window became an icon or was withdrawn altogether.
  SetWMState(window, HasState(window, WindowState::Iconic) ? WmState::Iconic : WmState::Withdrawn);
  ReplaceBackdrop(window);
  if (!HasState(window, WindowState::MinimizeRequested)) RevertSystemMenu(window);
  return true;
}

bool InsideOverrideRedirect(const WindowRec& window) {
  // Starts with the window itself, so a menu counts as well as everything inside it.
  const WindowRec* ancestor = &window;
  while (ancestor && !ancestor->overrideRedirect) ancestor = ancestor->parent;
  return ancestor != nullptr;
}

void LimitBackingStore(WindowRec& window) {
  if (!window.parent && !ScreenWindowMode()) window.backingStore = BackingStore::NotUseful;
  // Menus come and go too often to be kept while unmapped.
  if (window.backingStore == BackingStore::Always && InsideOverrideRedirect(window))
    window.backingStore = BackingStore::WhenMapped;
}

void InstallColormapOfTopWindow(WindowRec& window) {
  // Only the top-most realized window decides the colormap; a null prevSib means nothing is
  // stacked above it.
  if (!WindowsManages() || !IsTopLevel(window) || !window.realized || window.prevSib) return;
  if (ColormapRec* colormap = LookupIDByType(gdiWindowColormap(window), kColormapResource))
    window.screen->InstallColormap(*colormap);
}

bool gdiChangeWindowAttributes(WindowRec& window, Mask changes) {
  // Drops bits beyond the depth: at depth 8 a pixel of 0x1FF becomes 0xFF.
  if (changes & WindowAttribute::BackPixel) window.background.pixel &= FullPlaneMask(window.depth);
  if (changes & WindowAttribute::BorderPixel) window.border.pixel &= FullPlaneMask(window.depth);
  if (changes & WindowAttribute::Colormap) InstallColormapOfTopWindow(window);
  if (changes & WindowAttribute::BackingStore) LimitBackingStore(window);
  // Recognized by size alone among the override-redirect children of the root; ShouldActivate then
  // lets it be activated.
  if ((changes & WindowAttribute::OverrideRedirect) && window.overrideRedirect && window.parent == RootWindow() &&
      window.width == kBenchmarkWindowSize && window.height == kBenchmarkWindowSize) {
    MarkAsBenchmark(window);
  }
  // An X window manager announces itself by selecting substructure redirection on the root, so a
  // new event mask there may mean that one has come or gone.
  if ((changes & WindowAttribute::EventMask) && !window.parent) DetectWindowManager();
  return true;
}

void gdiSetShape(WindowRec& window) {
  gdiSetWindowRegion(window);
  miSetShape(window);
}

}  // namespace

// Replaces the screen's procedures outright, without keeping the previous ones to call.
void InstallWindowProcedures(ScreenRec& screen) {
  screen.CreateXWindow = gdiCreateWindow;
  screen.DestroyWindow = gdiDestroyWindow;
  screen.RealizeWindow = gdiRealizeWindow;
  screen.UnrealizeWindow = gdiUnrealizeWindow;
  screen.PositionWindow = gdiPositionWindow;
  screen.ChangeWindowAttributes = gdiChangeWindowAttributes;
  screen.SetShape = gdiSetShape;
}

}  // namespace xserver
