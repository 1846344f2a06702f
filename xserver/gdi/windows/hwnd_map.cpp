#include "xserver/gdi/windows/hwnd_map.h"

#include <map>

#include "xserver/gdi/desktop_link.h"

namespace xserver {
namespace {

// Several X windows may stand for one window of another program; the first of them is found.
std::multimap<HWND, WindowRec*> windowsByHwnd;

// The mouse and the window manager ask for the same window many times in a row.
struct LastLookup {
  HWND hwnd = nullptr;
  WindowRec* window = nullptr;
} lastLookup;

WindowRec* FirstWindowOf(HWND hwnd) {
  if (hwnd && hwnd == lastLookup.hwnd) return lastLookup.window;
  const auto entry = windowsByHwnd.lower_bound(hwnd);
  if (entry == windowsByHwnd.end() || entry->first != hwnd) return nullptr;
  lastLookup = {hwnd, entry->second};
  return entry->second;
}

}  // namespace

void AddHwndResource(HWND hwnd, WindowRec& window) { windowsByHwnd.emplace(hwnd, &window); }

void RemoveHwndResource(HWND hwnd, const WindowRec& window) {
  if (lastLookup.hwnd == hwnd) ClearHwndLookupCache();
  for (auto [entry, end] = windowsByHwnd.equal_range(hwnd); entry != end; ++entry) {
    if (entry->second != &window) continue;
    windowsByHwnd.erase(entry);
    return;
  }
}

void ClearHwndResources() {
  windowsByHwnd.clear();
  ClearHwndLookupCache();
}

void ClearHwndLookupCache() { lastLookup = {}; }

WindowRec* LookupWindowByHwndNoCheck(HWND hwnd) { return desktopState.screenWindow ? FirstWindowOf(hwnd) : nullptr; }

WindowRec* LookupWindowByHwnd(HWND hwnd) {
  if (!desktopState.screenWindow || !IsWindow(hwnd)) return nullptr;
  return FirstWindowOf(hwnd);
}

}  // namespace xserver
