// A standard control whose messages go to a C++ object first.
#pragma once

#include <windows.h>

#include "base/win/controls.h"

namespace ftp {

class SubclassedControl {
 public:
  SubclassedControl() = default;
  SubclassedControl(const SubclassedControl&) = delete;
  SubclassedControl& operator=(const SubclassedControl&) = delete;
  // Destroys a window that Create made, and lets go of any other.
  virtual ~SubclassedControl();

  void Attach(HWND window);
  // A child in its parent's font.
  bool Create(const char* className, DWORD style, const RECT& place, HWND parent, int id);

  HWND Hwnd() const { return window_; }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessageA(window_, message, wParam, lParam);
  }

 protected:
  // Overrides pass on to this for the control's normal handling.
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  void Detach();

  HWND window_ = nullptr;
  WNDPROC original_ = nullptr;
  bool owned_ = false;
};

HFONT FontOf(HWND window);
// In the window's font.
int TextWidth(HWND window, std::string_view text);

}  // namespace ftp
