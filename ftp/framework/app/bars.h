// The frame's tool bar and status bar, on the common controls.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace ftp {

inline constexpr int kToolBarId = 59392;
inline constexpr int kStatusBarId = 59393;
// In a button list, a separator.
inline constexpr UINT kSeparator = 0;

class ToolBar {
 public:
  ToolBar() = default;
  ToolBar(const ToolBar&) = delete;
  ToolBar& operator=(const ToolBar&) = delete;
  virtual ~ToolBar();

  // The bitmap holds one 16 x 15 picture for each button that is not a separator, in order.
  bool Create(HWND parent, int id = kToolBarId);
  bool Load(HMODULE module, int bitmapId, const std::vector<UINT>& buttons);

  HWND Hwnd() const { return window_; }
  int CommandToIndex(UINT command) const;
  UINT CommandAt(int index) const;
  int ButtonCount() const;
  // Turns a button into a separator of that width; the place of a control.
  void SetSeparator(int index, int width) const;
  RECT ItemRect(int index) const;
  void SetButtonState(UINT command, bool enabled, bool checked) const;

 private:
  HWND window_ = nullptr;
  HIMAGELIST images_ = nullptr;
};

class StatusBar {
 public:
  StatusBar() = default;
  StatusBar(const StatusBar&) = delete;
  StatusBar& operator=(const StatusBar&) = delete;
  virtual ~StatusBar() = default;

  bool Create(HWND parent, int id = kStatusBarId);
  // The first pane (id 0) takes what the others leave.
  void SetIndicators(const std::vector<UINT>& ids);

  HWND Hwnd() const { return window_; }
  int CommandToIndex(UINT id) const;
  void SetPaneWidth(int index, int width);
  void SetPaneText(int index, const std::string& text) const;
  void SetOwnerDrawn(int index) const;
  RECT PaneRect(int index) const;
  // The frame passes on WM_DRAWITEM of owner-drawn panes.
  virtual void DrawItem(const DRAWITEMSTRUCT&) {}
  void Layout() const;

 private:
  HWND window_ = nullptr;
  std::vector<UINT> ids_;
  std::vector<int> widths_;
};

}  // namespace ftp
