// The window of one toolbar: a strip in the frame or a small floating window, filled by a row or column of buttons.
#pragma once

#include "base/win/controls.h"
#include "base/win/window.h"
#include "terminal/companions/tbrk6x/button_pictures.h"
#include "terminal/companions/tbrk6x/toolbar_control.h"

namespace terminal::tbrk {

class ToolbarWindow : public win::Window {
 public:
  ToolbarData data;
  HWND frame = nullptr;
  ToolbarHost* host = nullptr;
  bool flat = true;

  // Makes the window agree with the data. A hidden toolbar has none.
  void Rebuild();
  void ShowButtonState(size_t index);
  void TakeRoom(RECT& room, bool place);
  // The description, with the place to which a floating toolbar has been dragged or carried.
  const ToolbarDescription& Description();

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnNotify(NMHDR& notice);
  void CreateWindows();
  void AddButtons();
  void PlaceFloating();
  void ToggleDocking();
  const ToolbarButton* ButtonOf(WPARAM id) const;
  bool IsFloating() const { return data.description.dock == DockSide::Floating; }
  bool IsVertical() const {
    return data.description.dock == DockSide::Left || data.description.dock == DockSide::Right;
  }

  win::Control buttons_{nullptr};
  ImageList pictures_;
  SIZE size_{};
  DockSide lastDock_ = DockSide::Top;
};

}  // namespace terminal::tbrk
