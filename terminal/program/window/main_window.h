// The terminal's main window. It has the focus and takes the keys; its children only show things.
#pragma once

#include "base/win/window.h"

namespace terminal {

class FrameWindow : public win::Window {
 public:
  // With its menus, its status line and the terminal, still hidden.
  bool Open();

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnSize(WPARAM kind);

  bool dragging_ = false;
  bool resized_ = false;  // during the drag
  bool minimized_ = false;
};

}  // namespace terminal
