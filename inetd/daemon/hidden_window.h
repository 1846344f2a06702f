// The daemon's windows, which exist only to take messages.
#pragma once

#include "base/win/window.h"

namespace inetd {

inline constexpr char kMainWindowClass[] = "SERVERMANAGER";

// Its thread's message loop ends with it.
class HiddenWindow : public win::Window {
 public:
  // Reports a failure.
  bool CreateHidden(const char* className, HWND parent = nullptr, UINT classStyle = 0);

 protected:
  void OnFinalMessage() override { PostQuitMessage(0); }
};

}  // namespace inetd
