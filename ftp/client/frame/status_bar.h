// The main frame's status bar, which also draws the state icons of recording, logging and a running
// script. Its flags are what the client asks to learn whether a script runs or is being recorded.
#pragma once

#include "base/win/handles.h"
#include "ftp/framework/app/bars.h"

namespace ftp {

struct RuntimeClass;

enum StateFlag : DWORD { kStateRecording = 1, kStateLogging = 2, kStateScriptRunning = 4 };

class CFtpStatusBar : public StatusBar {
 public:
  CFtpStatusBar();

  // Named, though not made by its class.
  const RuntimeClass* GetRuntimeClass() const;

  void SetupStatePane();
  void SetStateFlag(DWORD flag, bool on);
  DWORD GetStateFlags() const { return flags_; }
  void DrawItem(const DRAWITEMSTRUCT& item) override;

 private:
  win::Icon recording_;
  win::Icon logging_;
  win::Icon script_;
  DWORD flags_ = 0;
};

}  // namespace ftp
