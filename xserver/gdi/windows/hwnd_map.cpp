#include "xserver/gdi/windows/hwnd_map.h"

#include <map>

namespace xserver {
namespace {

// Several X windows may stand for one window of another program; the first of them is found.
std::multimap<HWND, WindowRec*> windowsByHwnd;

}  // namespace

void AddHwndResource(HWND hwnd, WindowRec& window) { windowsByHwnd.emplace(hwnd, &window); }

void RemoveHwndResource(HWND hwnd, const WindowRec& window) {
  for (auto [entry, end] = windowsByHwnd.equal_range(hwnd); entry != end; ++entry) {
    if (entry->second != &window) continue;
    windowsByHwnd.erase(entry);
    return;
  }
}

void ClearHwndResources() { windowsByHwnd.clear(); }

WindowRec* LookupWindowByHwndNoCheck(HWND hwnd) {
  const auto entry = windowsByHwnd.lower_bound(hwnd);
  return entry != windowsByHwnd.end() && entry->first == hwnd ? entry->second : nullptr;
}

WindowRec* LookupWindowByHwnd(HWND hwnd) {
  WindowRec* const window = LookupWindowByHwndNoCheck(hwnd);
  return window && IsWindow(hwnd) ? window : nullptr;
}

}  // namespace xserver
