#include "xserver/frontend/attention/iconic_windows.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/win/window.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/resources/desktop_ids.h"

namespace xserver {
namespace {

constexpr UINT kFlashMillis = 500;

struct FlashingWindow {
  HWND window;
  HICON ownIcon;  // the icon its class had when it was listed
};

struct Flashing {
  std::vector<FlashingWindow> windows;
  UINT_PTR timer = 0;
  bool attentionPhase = true;
  int beepsLeft = 0;
  int ticksToRepeat = 0;
};

Flashing flashing;

bool NotifiesScreenWindow(HWND window) {
  return window == ScreenWindow() && ActiveSetting(Setting::AttentionNotify) != 0;
}

HICON ClassIcon(HWND window) { return reinterpret_cast<HICON>(GetClassLongPtrA(window, GCLP_HICON)); }
void SetClassIcon(HWND window, HICON icon) { SetClassLongPtrA(window, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon)); }

HICON AttentionIcon() {
  static const HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_ATTENTION));
  return icon;
}

// Windows that went or were restored leave the list; the ones that still exist get their icon back.
void Prune() {
  std::erase_if(flashing.windows, [](const FlashingWindow& entry) {
    if (IsWindow(entry.window) && IsIconic(entry.window)) return false;
    if (IsWindow(entry.window)) SetClassIcon(entry.window, entry.ownIcon);
    return true;
  });
}

void Beep() {
  if (flashing.beepsLeft <= 0) return;
  MessageBeep(MB_ICONINFORMATION);
  --flashing.beepsLeft;
}

void AttentionPhase() {
  Prune();
  for (const FlashingWindow& entry : flashing.windows) {
    SetClassIcon(entry.window, AttentionIcon());
    if (!NotifiesScreenWindow(entry.window)) continue;
    Beep();
    if (ActiveSetting(Setting::AttentionRepeatTicks) == 0) continue;
    if (flashing.ticksToRepeat > 0) {
      --flashing.ticksToRepeat;
    } else {
      flashing.ticksToRepeat = ActiveSetting(Setting::AttentionRepeatTicks);
      flashing.beepsLeft = ActiveSetting(Setting::AttentionBeeps);
    }
  }
}

void RestorePhase() {
  Prune();
  for (const FlashingWindow& entry : flashing.windows) {
    SetClassIcon(entry.window, entry.ownIcon);
    if (NotifiesScreenWindow(entry.window)) Beep();
  }
}

void StopFlashing() {
  if (flashing.timer) KillTimer(nullptr, flashing.timer);
  flashing.timer = 0;
  flashing.attentionPhase = true;
  RestorePhase();
}

// Windows that were restored or destroyed leave the list on a tick; the timer goes with the last of them, so that
// the next window listed starts the only one.
void CALLBACK FlashTick(HWND, UINT, UINT_PTR, DWORD) {
  flashing.attentionPhase ? AttentionPhase() : RestorePhase();
  flashing.attentionPhase = !flashing.attentionPhase;
  if (flashing.windows.empty()) StopFlashing();
}

void TrackHook(HWND window) { TrackIconicWindow(window); }

}  // namespace

bool TrackIconicWindow(HWND window) {
  if (!IsWindow(window) || !IsIconic(window)) return false;
  Prune();
  if (std::ranges::any_of(flashing.windows, [&](const FlashingWindow& entry) { return entry.window == window; }))
    return true;
  if (flashing.windows.size() >= kMostFlashingWindows) return false;
  // A window of a class already listed may show the attention icon now; the first entry saved the real one.
  const std::string className = win::WindowClassName(window);
  const auto sameClass = std::ranges::find_if(
      flashing.windows, [&](const FlashingWindow& entry) { return win::WindowClassName(entry.window) == className; });
  flashing.windows.push_back({window, sameClass != flashing.windows.end() ? sameClass->ownIcon : ClassIcon(window)});
  if (flashing.windows.size() == 1) {
    // The timer of a list that emptied since the last tick still runs.
    if (!flashing.timer) {
      flashing.attentionPhase = true;
      flashing.timer = SetTimer(nullptr, 0, kFlashMillis, &FlashTick);
    }
    if (NotifiesScreenWindow(window)) {
      flashing.beepsLeft = ActiveSetting(Setting::AttentionBeeps);
      flashing.ticksToRepeat = ActiveSetting(Setting::AttentionRepeatTicks);
    }
  }
  return true;
}

void UntrackIconicWindow(HWND window) {
  const auto found =
      std::ranges::find_if(flashing.windows, [&](const FlashingWindow& entry) { return entry.window == window; });
  if (found == flashing.windows.end()) return;
  if (IsWindow(window)) SetClassIcon(window, found->ownIcon);
  flashing.windows.erase(found);
  if (flashing.windows.empty()) StopFlashing();
}

void ClearIconicWindows() {
  StopFlashing();
  flashing.windows.clear();
}

void ResetIconicWindows() {
  if (flashing.timer) KillTimer(nullptr, flashing.timer);
  flashing = {};
}

void InstallIconicWindows() {
  frontendLink.TrackIconicWindow = &TrackHook;
  frontendLink.UntrackIconicWindow = &UntrackIconicWindow;
  desktopHooks.ClearIconicWindows = &ClearIconicWindows;
}

}  // namespace xserver
