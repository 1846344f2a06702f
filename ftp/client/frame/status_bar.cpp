#include "ftp/client/frame/status_bar.h"

#include "base/win/module.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

constexpr int kIconWidth = 16;
constexpr int kIconHeight = 12;
constexpr int kStatePaneWidth = 56;

HICON LoadStateIcon(int id) {
  return static_cast<HICON>(LoadImageA(win::ThisModule(), MAKEINTRESOURCEA(id), IMAGE_ICON, kIconWidth, kIconHeight,
                                       LR_LOADMAP3DCOLORS | LR_LOADTRANSPARENT));
}

}  // namespace

CFtpStatusBar::CFtpStatusBar()
    : recording_(LoadStateIcon(IDI_RECORDING)),
      logging_(LoadStateIcon(IDI_LOGGING)),
      script_(LoadStateIcon(IDI_SCRIPT)) {}

void CFtpStatusBar::SetupStatePane() {
  const int index = CommandToIndex(ID_INDICATOR_STATE);
  SetPaneWidth(index, kStatePaneWidth);
  SetOwnerDrawn(index);
}

void CFtpStatusBar::SetStateFlag(DWORD flag, bool on) {
  flags_ = on ? flags_ | flag : flags_ & ~flag;
  if (Hwnd()) InvalidateRect(Hwnd(), nullptr, TRUE);
  SetOwnerDrawn(CommandToIndex(ID_INDICATOR_STATE));
}

void CFtpStatusBar::DrawItem(const DRAWITEMSTRUCT& item) {
  if (static_cast<int>(item.itemID) != CommandToIndex(ID_INDICATOR_STATE)) return;
  SetBkColor(item.hDC, GetSysColor(COLOR_BTNFACE));
  SetBkMode(item.hDC, TRANSPARENT);
  int x = item.rcItem.left + 2;
  const int y = item.rcItem.top + 1;
  const std::pair<DWORD, HICON> icons[] = {
      {kStateRecording, recording_.Get()}, {kStateLogging, logging_.Get()}, {kStateScriptRunning, script_.Get()}};
  for (const auto& [flag, icon] : icons) {
    if (!(flags_ & flag)) continue;
    DrawIconEx(item.hDC, x, y, icon, kIconWidth, kIconHeight, 0, nullptr, DI_NORMAL);
    x += 18;
  }
}

}  // namespace ftp
