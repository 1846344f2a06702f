/*
 * Notes the progress of an operation and draws it in a modeless dialog, which Refresh creates late
 * and updates sparingly. Describe resets the byte counts, and Advance overwrites them.
 */
#include "ftp/companions/vFtpCom/session/progress_window.h"

#include <commctrl.h>

#include "base/win/module.h"
#include "base/win/window.h"
#include "ftp/common/ftp_string.h"
#include "ftp/companions/vFtpCom/resources/ids.h"

namespace ftp {
namespace {

constexpr DWORD kDelayMs = 800;
constexpr DWORD kRedrawMs = 200;
constexpr uint64_t kFullBar = 100;

}  // namespace

std::string GroupedNumber(uint64_t number) {
  CFtpString text;
  text.FormatInt64(static_cast<int64_t>(number));
  return text.String();
}

ProgressWindow::ProgressWindow(std::function<void()> stop)
    : Dialog(win::ThisModule(), IDD_PROGRESS), stop_(std::move(stop)) {}

void ProgressWindow::Describe(std::string text, uint64_t total) {
  text_ = std::move(text);
  done_ = 0;
  total_ = total;
}

void ProgressWindow::Advance(uint64_t done, std::optional<uint64_t> total) {
  done_ = done;
  total_ = total.value_or(total_);
}

void ProgressWindow::Refresh(HWND owner) {
  const DWORD now = GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps. No window appears in the first 800
  // ms, and redraws are at least 200 ms apart.
  if (now - drawn_ < kRedrawMs || (!Hwnd() && now - started_ < kDelayMs)) return;
  drawn_ = now;
  if (!Hwnd()) {
    if (!CreateModeless(owner)) return;
    win::CentreWindow(Hwnd());
    ShowWindow(Hwnd(), SW_SHOWNA);
  }
  const std::string ofTotal = total_ >= done_ ? " of " + GroupedNumber(total_) : "";
  Item(IDC_PROGRESS_TEXT).SetText(text_);
  Item(IDC_PROGRESS_BYTES).SetText(done_ ? GroupedNumber(done_) + ofTotal + " bytes" : "");
  // 50 of 200 bytes gives 25. The cap holds the bar at 100 if more arrives than was announced, and
  // an unknown total, 0, leaves it empty.
  Item(IDC_PROGRESS_BAR)
      .Send(PBM_SETPOS, static_cast<WPARAM>(total_ ? std::min(done_, total_) * kFullBar / total_ : 0));
}

}  // namespace ftp
