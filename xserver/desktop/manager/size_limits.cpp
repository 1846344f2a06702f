#include "xserver/desktop/manager/size_limits.h"

#include <algorithm>

#include "base/scope_guard.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/manager/hints.h"
#include "xserver/desktop/windows/coordinates.h"
#include "xserver/desktop/windows/screen_window.h"

namespace xserver {
namespace {

// A caption holds about this many buttons, each as wide as it is high.
constexpr int kCaptionButtons = 4;

// The sizes of a standard Windows frame.
struct StandardFrame {
  int side = Display().clientOffset.x;
  int bottom = Display().clientOffset.y;
  int top = Display().clientOffsetWithCaption;
  int caption = Display().captionHeight;
};

bool KeepInWorkArea() { return !ScreenWindowMode() && SettingOn(Setting::KeepWindowsInWorkArea); }

std::optional<SizeHints> HintsInForce(WindowRec& window) {
  return WindowsManages() && !window.overrideRedirect ? NormalHintsOf(window) : std::nullopt;
}

Size LargestInside() {
  const StandardFrame frame;
  if (!KeepInWorkArea()) return {kMaxCoordinate - 2 * frame.side, kMaxCoordinate - frame.top - frame.bottom};
  const BoxRec& area = Display().workArea;
  if (SettingOn(Setting::FramedScreenWindow))
    return {area.Width() - 2 * frame.side, area.Height() - frame.top - frame.bottom};
  return {area.Width(), area.Height() + frame.bottom - frame.top};
}

Size ApplySizeHints(WindowRec& window, Size inside, int borderWidth) {
  const auto hints = HintsInForce(window);
  if (!hints) return inside;
  const int borders = 2 * borderWidth;
  const int caption = Display().captionHeight;
  const Size largest = LargestInside();
  return ConstrainSize(*hints, inside, {borders + kCaptionButtons * caption, borders + caption},
                       {borders + largest.width, borders + largest.height});
}

POINT LargestTrackingSize() {
  const StandardFrame frame;
  const bool framed = SettingOn(Setting::FramedScreenWindow);
  if (!KeepInWorkArea()) return {kMaxCoordinate, kMaxCoordinate + (framed ? 0 : frame.bottom - frame.top)};
  const BoxRec& area = Display().workArea;
  if (framed) return {area.Width(), area.Height()};
  return {area.Width() + 2 * frame.side, area.Height() + 3 * frame.bottom - frame.top};
}

// The manager answers a move that was carried to it with a move of its frame. Only the answer to the
// last one counts, and it tells by how much the manager's idea of a position differs from Windows'.
bool SwallowEchoOfFrameMove(WindowRec& frame, const WindowPlacement& wanted) {
  GdiWindowPriv& record = PrivateOf(frame);
  if (record.pendingFrameMoves == 0 || wanted.width != frame.width || wanted.height != frame.height) return false;
  if (--record.pendingFrameMoves > 0) return true;
  const WindowPlacement actual = CurrentNativePlacement(record.hwnd, nullptr);
  const Offset error{actual.x - wanted.x, actual.y - wanted.y};
  // A second miss means that the manager wants the frame elsewhere; carrying it again would never end.
  if (error == Offset{} || record.frameOffset != Offset{}) return false;
  record.frameOffset = {static_cast<int8_t>(error.x), static_cast<int8_t>(error.y)};
  return CarryFrameMoveToClient(frame, {.x = actual.x, .y = actual.y});
}

}  // namespace

Size ApplySizeHintsWithFrame(WindowRec& window, Size outer, int borderWidth) {
  const FrameSizes& frame = PrivateOf(window).frame;
  const Size around{2 * borderWidth + frame.left + frame.right, 2 * borderWidth + frame.top + frame.bottom};
  const Size inside = ApplySizeHints(window, {outer.width - around.width, outer.height - around.height}, borderWidth);
  return {inside.width + around.width, inside.height + around.height};
}

void ApplyPositionHints(WindowRec& window, WindowPlacement& outer) {
  if (!WindowsManages() || window.overrideRedirect) return;
  const auto hints = NormalHintsOf(window);
  Offset corner{outer.x, outer.y};
  if (hints && (hints->userPosition || (hints->programPosition && SettingOn(Setting::HonourProgramPosition)))) {
    const FrameSizes& frame = PrivateOf(window).frame;
    const int border = window.borderWidth;
    corner = GravityTranslate(corner, corner + Offset{border - frame.left, border - frame.top},
                              {2 * (border - frame.side), 2 * border - frame.top - frame.bottom},
                              static_cast<Gravity>(hints->gravity.value_or(base::ToNumber(Gravity::NorthWest))));
  }
  // Enough of the caption stays on the screen to take hold of.
  const StandardFrame frame;
  const int handle = 2 * frame.side + kCaptionButtons * frame.caption;
  outer.x = std::max(std::min(corner.x, window.screen->width - handle), std::min(0, handle - outer.width));
  outer.y = std::max(std::min(corner.y, window.screen->height - frame.caption - frame.top - frame.bottom), 0);
}

void FillSizeLimits(WindowRec* window, MINMAXINFO& limits) {
  const StandardFrame frame;
  const BoxRec& area = Display().workArea;
  limits.ptMinTrackSize = {kCaptionButtons * frame.caption + 2 * frame.side, frame.caption + frame.top + frame.bottom};
  limits.ptMaxTrackSize = LargestTrackingSize();
  limits.ptMaxSize = {area.Width() + 2 * frame.side, area.Height() + 2 * frame.bottom};

  if (ScreenWindowMode() && screenInfo.screen) {
    const Size whole = FramedScreenSize();
    limits.ptMaxTrackSize = {whole.width, whole.height};
    if (SettingOn(Setting::FramedScreenWindow)) limits.ptMinTrackSize = limits.ptMaxTrackSize;
    limits.ptMaxPosition = {-frame.side, -frame.bottom};
  } else if (window && IsTopLevel(*window)) {
    for (POINT* size : {&limits.ptMinTrackSize, &limits.ptMaxTrackSize, &limits.ptMaxSize}) {
      const Size allowed =
          ApplySizeHintsWithFrame(*window, {size->x, size->y}, WindowHasWin32Frame(*window) ? 0 : window->borderWidth);
      *size = {allowed.width, allowed.height};
    }
  }
  limits.ptMaxSize = {std::min(limits.ptMaxSize.x, limits.ptMaxTrackSize.x),
                      std::min(limits.ptMaxSize.y, limits.ptMaxTrackSize.y)};
}

bool ConstrainWin32Size(WindowRec& window, WINDOWPOS& position) {
  static bool constraining = false;
  if (constraining || (position.flags & SWP_NOSIZE) || !HasOwnHwnd(window) || IsIconic(position.hwnd)) return false;
  if (IsTopLevel(window) && !WindowHasWin32Frame(window)) return false;
  const Size allowed =
      ApplySizeHintsWithFrame(window, {position.cx, position.cy}, WindowHasWin32Frame(window) ? 0 : window.borderWidth);
  if (allowed.width == position.cx && allowed.height == position.cy) return false;
  // The window takes the allowed size at once, where it is going or where it is.
  const base::ScopedValue nested{constraining, true};
  SetWindowPos(position.hwnd, nullptr, position.x, position.y, allowed.width, allowed.height,
               SWP_NOACTIVATE | SWP_NOZORDER | (position.flags & SWP_NOMOVE));
  position.cx = allowed.width;
  position.cy = allowed.height;
  return true;
}

bool gdiConfigureHook(ClientRec& client, WindowRec& window, const WindowChanges& asked, WindowPlacement& wanted) {
  if (!asked.Moves() && !asked.Resizes()) return false;
  if (ScreenWindowMode()) DrawAttentionIfMinimized(window);
  if (!IsTopLevel(window)) return false;

  // What comes from Windows has been through the hints already.
  if (windowManagement.configureFromWindowsDepth == 0) {
    const Size allowed = ApplySizeHints(window, {wanted.width, wanted.height}, window.borderWidth);
    wanted.width = allowed.width;
    wanted.height = allowed.height;
  }
  if (!asked.Moves()) return false;
  PrivateOf(window).state.Set(WindowState::PositionGiven);
  return IsWindowManager(client) && SwallowEchoOfFrameMove(window, wanted);
}

bool CarryFrameMoveToClient(WindowRec& frame, WindowChanges changes) {
  WindowRec* client = XWindowManagerRuns() && frame.wmClientWindow ? FindClientWindow(frame) : nullptr;
  if (!client) return false;
  GdiWindowPriv& record = PrivateOf(frame);
  if (changes.Moves()) {
    const Offset corner{changes.x.value_or(frame.x - frame.borderWidth),
                        changes.y.value_or(frame.y - frame.borderWidth)};
    const bool offScreen = corner.x > frame.screen->width || corner.y > frame.screen->height ||
                           corner.x + frame.width < 0 || corner.y + frame.height < 0;
    const bool implausible = record.frameOffset.x > client->x - frame.x + frame.borderWidth ||
                             record.frameOffset.y > client->y - frame.y + frame.borderWidth;
    if (implausible) record.frameOffset = {};
    if (offScreen || implausible) {
      changes.x = changes.y = std::nullopt;
    } else {
      changes.x = corner.x + record.frameOffset.x;
      changes.y = corner.y + record.frameOffset.y;
      ++record.pendingFrameMoves;
    }
  }
  changes.sibling.reset();  // the frame's siblings are not the client's
  if (changes.stackMode != StackMode::Above) changes.stackMode.reset();
  if (changes.ValueMask() != 0) ConfigureWindow(*client, changes, ServerClient());
  return true;
}

}  // namespace xserver
