#include "terminal/companions/usek6x/progress_window.h"

#include <commctrl.h>

#include "base/text.h"
#include "base/win/window.h"
#include "terminal/companions/usek6x/language.h"
#include "terminal/companions/usek6x/placement.h"
#include "terminal/resources/usek6x_ids.h"

namespace terminal::usek {
namespace {

constexpr DWORD kRedrawIntervalMs = 200;

HWND activeWindow = nullptr;

std::string Clock(std::int64_t seconds) {
  return base::Format("%d:%02d:%02d", static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                      static_cast<int>(seconds % 60));
}

}  // namespace

ProgressWindow::ProgressWindow(HWND owner, ProgressStyle style, POINT position, std::function<void()> cancel)
    : Dialog(LanguageLibrary(), IDD_PROGRESS), cancel_(std::move(cancel)) {
  if (!CreateModeless(owner)) return;
  activeWindow = Hwnd();
  if (style == ProgressStyle::Server) {
    SetTitle(TextById(IDS_PROGRESS_SERVER_TITLE));
    Item(IDC_PROGRESS_BAR).Show(false);
  }
  if (position.x == kCentered.x && position.y == kCentered.y) {
    CenterOver(Hwnd(), owner);
  } else {
    RECT frame = win::WindowRect(Hwnd());
    OffsetRect(&frame, position.x - frame.left, position.y - frame.top);
    PlaceAt(Hwnd(), FitToScreen(frame));
  }
  ShowWindow(Hwnd(), SW_SHOW);
  UpdateWindow(Hwnd());
}

ProgressWindow::~ProgressWindow() {
  if (activeWindow == Hwnd()) activeWindow = nullptr;
}

HWND ProgressWindow::Active() { return activeWindow; }

POINT ProgressWindow::Position() const {
  const RECT frame = win::WindowRect(Hwnd());
  return {frame.left, frame.top};
}

void ProgressWindow::SetTitle(const std::string& title) { SetWindowTextA(Hwnd(), title.c_str()); }

void ProgressWindow::Show(const Progress& progress) {
  const DWORD now = GetTickCount();
  const bool newFile = progress.fileName != shown_.fileName;
  const bool newStatus = progress.status != shown_.status;
  const bool complete = progress.total > 0 && progress.done >= progress.total && progress.done != shown_.done;
  if (!newFile && !newStatus && !complete && now - drawn_ < kRedrawIntervalMs) return;
  if (newFile) {
    started_ = now;
    Item(IDC_PROGRESS_FILE).SetText(progress.fileName);
  }
  if (newStatus) Item(IDC_PROGRESS_STATUS).SetText(progress.status);
  ShowCounts(progress, now);
  shown_ = progress;
  drawn_ = now;
}

void ProgressWindow::ShowCounts(const Progress& progress, DWORD now) {
  const std::int64_t elapsedMs = now - started_;
  const std::int64_t rate = elapsedMs > 0 ? progress.done * 1000 / elapsedMs : 0;
  const bool sized = progress.total > 0 && progress.total >= progress.done;
  const std::string done = std::to_string(progress.done);
  Item(IDC_PROGRESS_BYTES)
      .SetText(sized ? TextById(IDS_PROGRESS_BYTES_OF, {done, std::to_string(progress.total)}) : done);
  Item(IDC_PROGRESS_ELAPSED).SetText(Clock(elapsedMs / 1000));
  Item(IDC_PROGRESS_REMAINING).SetText(sized && rate > 0 ? Clock((progress.total - progress.done) / rate) : "");
  Item(IDC_PROGRESS_RATE).SetText(std::to_string(rate));
  Item(IDC_PROGRESS_ERRORS).SetNumber(progress.errors);
  Item(IDC_PROGRESS_BAR).Send(PBM_SETPOS, sized ? static_cast<WPARAM>(progress.done * 100 / progress.total) : 0);
}

void ProgressWindow::ShowCancelling() {
  Item(IDC_PROGRESS_STATUS).SetText(TextById(IDS_PROGRESS_CANCELLING));
  Item(IDC_PROGRESS_BAR).Send(PBM_SETPOS, 0);
}

std::optional<LRESULT> ProgressWindow::OnMessage(UINT message, WPARAM, LPARAM lParam) {
  if (message != kShowProgress || lParam == 0) return std::nullopt;
  const auto& shown = *reinterpret_cast<const ProgressMessage*>(lParam);
  Show({shown.fileName ? shown.fileName : "", shown.status ? shown.status : "", shown.done, shown.total, shown.errors});
  return 0;
}

void ProgressWindow::OnCancel() {
  if (cancel_) cancel_();
}

}  // namespace terminal::usek
