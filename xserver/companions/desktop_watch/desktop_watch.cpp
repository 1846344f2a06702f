#include "xserver/companions/desktop_watch/desktop_watch.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "base/win/window.h"

namespace desktop_watch {
namespace {

constexpr UINT kInterval = 100;  // ms
constexpr int kTicksBetweenSurveys = 2;

struct Sighting {
  HWND window;
  RECT place;
  bool iconic = false;
  bool moving = false;

  bool operator==(const Sighting& other) const { return window == other.window && EqualRect(&place, &other.place); }
};

struct Interests {
  bool pointer = false;
  bool pointerReports = false;
  bool windows = false;
};

struct Watch {
  HWND listener = nullptr;
  Interests interests{};
  UINT_PTR timer = 0;
  int ticks = 0;
  bool pointerGrabbed = false;
  bool serverGrabbed = false;
  int ownChanges = 0;  // the depth of the brackets
  bool followAll = false;
  bool clickHeld = false;
  HWND pointerWindow = nullptr;
  POINT pointer{};
  std::vector<Sighting> followed;
  std::vector<Sighting> visible;  // from front to back
  std::deque<WINDOWPOS> positions;
};

Watch watch;

bool IsDown(int virtualKey) { return GetAsyncKeyState(virtualKey) < 0; }

void Report(UINT message, HWND window, LPARAM lParam = 0) {
  PostMessageA(watch.listener, message, reinterpret_cast<WPARAM>(window), lParam);
}

void ReportPlace(UINT message, const Sighting& sighting) {
  const RECT& place = sighting.place;
  if (!PostMessageA(watch.listener, message, 0, 0)) return;
  watch.positions.push_back({sighting.window, GetWindow(sighting.window, GW_HWNDPREV), place.left, place.top,
                             win::Width(place), win::Height(place), SWP_NOACTIVATE});
}

bool InMoveLoop(HWND window) {
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread) && thread.hwndMoveSize == window;
}

void LookAtPointer() {
  POINT position;
  if (watch.pointerGrabbed || !GetCursorPos(&position)) return;
  const bool click = IsDown(VK_RBUTTON) && IsDown(VK_SHIFT);
  if (!std::exchange(watch.clickHeld, click) && click)
    Report(kDesktopClickMessage, nullptr, win::ToParam(WindowFromPoint(position)));
  if (!watch.interests.pointerReports) return;
  if (position.x == watch.pointer.x && position.y == watch.pointer.y) return;
  watch.pointer = position;
  watch.pointerWindow = WindowFromPoint(position);
  Report(kPointerMessage, watch.pointerWindow, MAKELPARAM(position.x, position.y));
}

// False when the window is gone.
bool LookAtFollowed(Sighting& before) {
  const HWND window = before.window;
  if (!IsWindow(window)) {
    Report(kWindowGoneMessage, window);
    return false;
  }
  const Sighting now{window, win::WindowRect(window), IsIconic(window) != FALSE, InMoveLoop(window)};
  if (now.moving && !before.moving) Report(kMoveBeganMessage, window);
  if (now.iconic && !before.iconic) {
    Report(kMinimizingMessage, window);
    ReportPlace(kWindowChangingMessage, now);
  } else if (now != before) {
    ReportPlace(kWindowChangedMessage, now);
  }
  if (!now.moving && before.moving) Report(kMoveEndedMessage, window);
  before = now;
  return true;
}

// Reports the front-most window that is not as it was.
void SurveyWindows() {
  std::vector<Sighting> visible;
  for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
    if (IsWindowVisible(window)) visible.push_back({window, win::WindowRect(window)});
  }
  const auto [now, before] = std::ranges::mismatch(visible, watch.visible);
  if (now != visible.end()) {
    ReportPlace(kWindowChangedMessage, *now);
  } else if (before != watch.visible.end()) {
    ReportPlace(kWindowChangedMessage, *before);
  }
  watch.visible = std::move(visible);
}

void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD) {
  if (watch.interests.pointer) LookAtPointer();
  if (!watch.interests.windows || watch.serverGrabbed || watch.ownChanges > 0) return;
  std::erase_if(watch.followed, [](Sighting& sighting) { return !LookAtFollowed(sighting); });
  if (watch.followAll && ++watch.ticks % kTicksBetweenSurveys == 0) SurveyWindows();
}

}  // namespace

bool Start(HWND listener) {
  Stop();
  watch.listener = listener;
  GetCursorPos(&watch.pointer);
  watch.timer = SetTimer(nullptr, 0, kInterval, Look);
  return watch.timer != 0;
}

void WatchPointer(bool on, bool reports) {
  watch.interests.pointer = on;
  watch.interests.pointerReports = on && reports;
}

void WatchWindows(bool on) { watch.interests.windows = on; }

void Stop() {
  if (watch.timer) KillTimer(nullptr, watch.timer);
  watch = {};
}

void FollowWindow(HWND window) {
  if (std::ranges::count(watch.followed, window, &Sighting::window) == 0)
    watch.followed.push_back({window, win::WindowRect(window)});
}

void FollowAllWindows(bool follow) {
  if (!std::exchange(watch.followAll, follow)) watch.visible.clear();
}

std::optional<WINDOWPOS> TakeWindowPosition() {
  if (watch.positions.empty()) return std::nullopt;
  const WINDOWPOS position = watch.positions.front();
  watch.positions.pop_front();
  return position;
}

void SetPointerGrabbed(bool grabbed) { watch.pointerGrabbed = grabbed; }

void SetServerGrabbed(bool grabbed) { watch.serverGrabbed = grabbed; }

void BeginOwnWindowChanges() { ++watch.ownChanges; }

void EndOwnWindowChanges() { watch.ownChanges = std::max(watch.ownChanges - 1, 0); }

bool NoticePointer(HWND window, POINT position) {
  if (!watch.interests.pointerReports || watch.pointerGrabbed) return false;
  POINT now;
  if (GetCursorPos(&now) && (now.x != position.x || now.y != position.y) && WindowFromPoint(now) != window) {
    LookAtPointer();
    return true;
  }
  watch.pointer = position;
  if (std::exchange(watch.pointerWindow, window) != window)
    Report(kPointerMessage, window, MAKELPARAM(position.x, position.y));
  return false;
}

bool FocusWithoutRaising(HWND window) {
  if (window == GetForegroundWindow() || IsDown(VK_LBUTTON) || IsDown(VK_RBUTTON) || IsDown(VK_MBUTTON)) return false;
  const HWND above = GetWindow(window, GW_HWNDPREV);
  const bool belowOrdinaryWindow = above && !(GetWindowLongA(above, GWL_EXSTYLE) & WS_EX_TOPMOST);
  if (!SetForegroundWindow(window)) return false;
  if (belowOrdinaryWindow) SetWindowPos(window, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return true;
}

void NoteActivated(HWND window) {
  if (!watch.followAll || !IsWindowVisible(window)) return;
  std::erase_if(watch.visible, [window](const Sighting& sighting) { return sighting.window == window; });
  size_t place = 0;
  for (HWND above = GetWindow(window, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
    place += IsWindowVisible(above) ? 1 : 0;
  watch.visible.insert(watch.visible.begin() + static_cast<std::ptrdiff_t>(std::min(place, watch.visible.size())),
                       {window, win::WindowRect(window)});
}

}  // namespace desktop_watch
