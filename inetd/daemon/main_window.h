// The main window of a daemon that is not an NT service. It carries the tray icon, which opens the server manager.
#pragma once

#include "base/win/handles.h"
#include "inetd/daemon/hidden_window.h"

namespace inetd {

class MainWindow : public HiddenWindow {
 public:
  explicit MainWindow(bool trayAllowed) : trayAllowed_(trayAllowed) {}

  bool Open();

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // True once the icon is shown (or removed), and always when the tray is not allowed.
  bool ShowTrayIcon(bool show);
  void SetRetryTimer(bool armed);
  void ShowTrayMenu();

  bool trayAllowed_;
  bool iconShown_ = false;
  bool retryArmed_ = false;
  win::Icon icon_;
};

}  // namespace inetd
