// The animation that a control plays from a clip of the session's resource module, in a child window of the
// common controls' animation class.
#pragma once

#include <windows.h>

#include "hostsession/dialog/base/messages.h"

namespace q7dlg {

class AnimationPlayer {
 public:
  AnimationPlayer(HWND control, SessionId session, UINT resource);
  AnimationPlayer(const AnimationPlayer&) = delete;
  AnimationPlayer& operator=(const AnimationPlayer&) = delete;
  ~AnimationPlayer() { Close(); }

  bool Valid() const { return valid_; }
  void Play();
  void Stop();
  void Close();
  void Update();

 private:
  bool valid_ = false;
  HWND control_;
  HWND animation_ = nullptr;
  SessionId session_;
};

}  // namespace q7dlg
