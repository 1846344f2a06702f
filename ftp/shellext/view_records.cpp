/*
 * Keeps one list of records per thread, which ties each browser window to the view it now shows
 * and to that view's engine. Registering fills a record and unregistering drops it. In between,
 * refreshes happen in two steps: the marking functions only set flags, and RefreshMarkedViews
 * later clears them and refreshes. Work that may run messages goes over a copy of the chosen views
 * or windows, since the list can change under it.
 */
#include "ftp/shellext/view_records.h"

#include <algorithm>
#include <list>
#include <ranges>

#include "base/win/window.h"
#include "ftp/common/browser.h"
#include "ftp/shellext/per_thread.h"

namespace ftp {
namespace {

constexpr DWORD kLongestCloseMs = 2000;
constexpr DWORD kCloseSliceMs = 50;

struct CFtpViewRecord {
  CFtpViewRecord(HWND browserWindow, IShellBrowser* browser) : window(browserWindow), known(browserWindow, browser) {}

  HWND window;
  KnownBrowser known;
  com::Apartment ole;  // for drag and drop
  SessionView* view = nullptr;
  com::Ptr<IFtpEngine> engine;
  bool marked = false;
};

using Records = std::list<CFtpViewRecord>;

Records& TheRecords() { return OfThisThread<Records>(); }

// The action may make views come and go, so they are chosen first, and kept alive.
void ForChosenViews(const std::function<bool(CFtpViewRecord&)>& choose,
                    const std::function<void(SessionView&)>& action) {
  // The pointer held beside each view is what keeps it alive until its turn, even if an earlier
  // action has removed its record.
  std::vector<std::pair<SessionView*, com::Ptr<IUnknown>>> chosen;
  for (CFtpViewRecord& record : TheRecords()) {
    if (choose(record)) chosen.emplace_back(record.view, record.view->AsObject());
  }
  for (const auto& [view, alive] : chosen) action(*view);
}

}  // namespace

void RegisterView(HWND window, IShellBrowser* browser, SessionView& view, IFtpEngine* engine) {
  Records& records = TheRecords();
  const auto found = std::ranges::find(records, window, &CFtpViewRecord::window);
  // A window already listed keeps its record, with its mark and its KnownBrowser; just the view
  // and engine are replaced.
  CFtpViewRecord& record = found != records.end() ? *found : records.emplace_back(window, browser);
  record.view = &view;
  record.engine = engine;
  if (const auto shell = com::Query<IFtpEngineShell>(engine)) shell->SetUiWindow(window);
}

void UnregisterView(SessionView& view) {
  TheRecords().remove_if([&](const CFtpViewRecord& record) { return record.view == &view; });
}

bool AnyViewIsOpen() { return !TheRecords().empty(); }

void DestroyViewRecords() { DestroyEveryThreadsValue<Records>(); }

void MarkExplorerViews() {
  for (CFtpViewRecord& record : TheRecords()) record.marked = record.marked || IsExplorerWindow(record.window);
}

void MarkSiteLists() {
  MarkExplorerViews();
  for (CFtpViewRecord& record : TheRecords()) record.marked = record.marked || !record.engine;
}

void MarkViewsOfPath(IFtpEngine* engine, const std::string& path) {
  for (CFtpViewRecord& record : TheRecords()) {
    // Assigned, not or'ed, so an earlier mark is lost when the path differs. A view without a path
    // compares unequal to any string.
    if (record.engine.Get() == engine) record.marked = record.view->CurrentRemotePath() == path;
  }
}

void RefreshMarkedViews() {
  for (const bool explorer : {false, true}) {
    ForChosenViews(
        [&](CFtpViewRecord& record) {
          // The exchange stands last so that a mark is cleared only in the pass that takes the
          // view. It is cleared before the refresh, so a mark set meanwhile is kept.
          return record.marked && IsExplorerWindow(record.window) == explorer && std::exchange(record.marked, false);
        },
        &SessionView::RefreshThroughBrowser);
  }
}

void ForViewsOf(IFtpEngine* engine, const std::function<void(SessionView&)>& action) {
  ForChosenViews([&](CFtpViewRecord& record) { return !record.engine || record.engine.Get() == engine; }, action);
}

void CloseWindowsOf(IFtpEngine* engine) {
  std::vector<HWND> windows;
  for (const CFtpViewRecord& record : TheRecords() | std::views::reverse) {
    if (record.engine.Get() == engine && !IsExplorerWindow(record.window)) windows.push_back(record.window);
  }
  // Only handles are used from here on, because pumping messages may remove the records they came
  // from.
  for (const HWND window : windows) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is
    // 512 ms. Each wait ends after 50 ms at the latest, so IsWindow is asked again even when no
    // message comes.
    while (win::PumpMessages() && IsWindow(window) && GetTickCount() - start < kLongestCloseMs)
      MsgWaitForMultipleObjects(0, nullptr, FALSE, kCloseSliceMs, QS_ALLINPUT);
  }
}

}  // namespace ftp
