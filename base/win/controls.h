// Views of the standard controls. They own nothing and cost as much as a window handle.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace win {

class Control {
 public:
  explicit Control(HWND window) : window_(window) {}

  operator HWND() const { return window_; }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessageA(window_, message, wParam, lParam);
  }

  std::string Text() const;
  void SetText(const std::string& text) const { SetWindowTextA(window_, text.c_str()); }
  std::optional<int> Number() const;
  void SetNumber(int number) const { SetText(std::to_string(number)); }
  void LimitText(size_t length) const { Send(EM_LIMITTEXT, length); }

  bool Checked() const { return Send(BM_GETCHECK) == BST_CHECKED; }
  void SetChecked(bool on) const { Send(BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED); }

  void Enable(bool on) const { EnableWindow(window_, on); }
  bool Enabled() const { return IsWindowEnabled(window_) != FALSE; }
  void Show(bool on) const { ShowWindow(window_, on ? SW_SHOW : SW_HIDE); }
  // Moves the focus as the Tab key would, which selects an edit control's text.
  void Focus() const;

 private:
  HWND window_;
};

// A list box or a combo box. An index of -1 means none.
class ListControl : public Control {
 public:
  explicit ListControl(HWND window);
  // For a caller that says which of the two the control is.
  ListControl(HWND window, bool combo) : Control(window), combo_(combo) {}

  void Clear() const;
  int Add(const std::string& text, LPARAM data = 0) const;
  int Insert(int index, const std::string& text, LPARAM data = 0) const;
  void Remove(int index) const;

  int Count() const;
  std::string ItemText(int index) const;
  LPARAM ItemData(int index) const;
  int Find(const std::string& text) const;

  int Selection() const;
  std::optional<LPARAM> SelectedData() const;
  void Select(int index) const;
  // Selects the first item with that data, or none.
  bool SelectData(LPARAM data) const;

 private:
  int Ask(UINT listMessage, UINT comboMessage, WPARAM wParam = 0, LPARAM lParam = 0) const;

  bool combo_;
};

}  // namespace win
