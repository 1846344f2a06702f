// The object behind every custom control window: what all controls share (sectioned texts, tips, status help, drag
// tracking, the sunken frame) and the virtual operations through which each control does its own work.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "hostsession/dialog/base/messages.h"
#include "hostsession/dialog/containers/pointer_map.h"

namespace q7dlg {

class AnimationPlayer;

class ControlObject {
 public:
  static constexpr int kDragCursors = 6;
  static constexpr UINT kTipDelay = 700;
  static constexpr UINT kTipQuickDelay = 110;
  static constexpr size_t kSectionBuffer = 128;

  ControlObject(HWND window, ControlType type);
  ControlObject(const ControlObject&) = delete;
  ControlObject& operator=(const ControlObject&) = delete;
  virtual ~ControlObject();

  // Virtual operations, in the order of the slot table.
  virtual LRESULT ParentMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual void SetElement(int kind, LPARAM value);
  virtual void SetStyle(DWORD bits);
  virtual DWORD GetStyle();
  // The private style bits that a derived control reads beyond the base's own.
  virtual DWORD OwnStyleBits() const { return 0; }
  virtual void CreateBitmap(LPARAM, LPARAM, LPARAM) {}
  virtual void CreateRectRegion(LPARAM, LPARAM, LPARAM, LPARAM, LPARAM) {}
  virtual void EnableSplitRight(BOOL) {}
  virtual void EnableSplitLeft(BOOL) {}
  virtual LRESULT GetClickSide(LPARAM) { return 0; }
  virtual LRESULT IsSplitRightEnabled() { return 0; }
  virtual LRESULT IsSplitLeftEnabled() { return 0; }
  virtual void Press() {}
  virtual void SetCheck(int) {}
  virtual void PlayAnimation(UINT resource);
  virtual void StopAnimation();
  virtual void UpdateAnimation();
  virtual LRESULT DragNotify(LPARAM, LPARAM, LPARAM) { return 0; }
  virtual void OnCreate(const CREATESTRUCTA& creation);
  virtual void AfterCreate() {}
  virtual LRESULT OnPaint(UINT message, WPARAM wParam, LPARAM lParam) { return CallBase(message, wParam, lParam); }
  virtual LRESULT OnParentCtlColor(HDC) { return 0; }
  virtual LRESULT OnCtlColor(HDC) { return 0; }
  // True when the base procedure gets the message too.
  virtual bool OnMouseMove(LPARAM position);
  virtual LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void OnEnable(bool enabled);
  virtual LRESULT OnEraseBackground(UINT, WPARAM, LPARAM) { return 1; }
  virtual void OnShowWindow(bool shown);
  virtual void CancelMode();
  virtual LRESULT OnTimer(UINT message, WPARAM timer, LPARAM lParam);
  virtual LRESULT OnSetText(UINT message, WPARAM wParam, const char* text);
  virtual LRESULT OnGetText(UINT message, WPARAM size, char* buffer);
  virtual LRESULT OnChar(UINT message, WPARAM wParam, LPARAM lParam) { return CallBase(message, wParam, lParam); }
  virtual LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam) { return CallBase(message, wParam, lParam); }
  virtual LRESULT OnKeyUp(UINT message, WPARAM wParam, LPARAM lParam) { return CallBase(message, wParam, lParam); }
  virtual LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam) { return CallBase(message, wParam, lParam); }
  virtual LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam) { return CallBase(message, wParam, lParam); }
  virtual LRESULT OnSetFont(UINT message, WPARAM font, LPARAM redraw);
  virtual LRESULT NotifyParentAt(UINT message, LPARAM point);
  virtual LRESULT SendToParent(UINT message, LPARAM lParam);
  virtual LRESULT NotifyParent(int code);
  virtual LRESULT ReleaseChildren(UINT, WPARAM, LPARAM) { return 1; }
  virtual LRESULT DefaultMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return CallBase(message, wParam, lParam);
  }
  virtual void SelectSingleItem(int) {}
  virtual void DrawFrame(HDC dc, const RECT& rect, int gapStart, int gapEnd);

  // Sees each message first; true when it handled it, with its result.
  virtual bool Intercept(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
  // Routes a message of the control's window to the operations above.
  LRESULT ControlMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT CallBase(UINT message, WPARAM wParam, LPARAM lParam) const {
    return CallWindowProcA(baseProcedure_, window_, message, wParam, lParam);
  }
  void SetBaseProcedure(WNDPROC procedure) { baseProcedure_ = procedure; }

  ControlType Type() const { return type_; }
  HWND Window() const { return window_; }
  HWND Parent() const { return parent_; }
  int Id() const { return id_; }
  const std::string& TipText() const { return tipText_; }
  void SetTipText(const char* text) { tipText_ = text ? text : ""; }
  void SetTipPosition(int x, int y) { tipX_ = x, tipY_ = y; }
  const std::string& DisplayText() const { return displayText_; }
  HFONT Font() const { return font_; }
  void PaintTip(HWND tip);
  void PlaceTip(HWND tip);
  // Paints the hover overlay ("Q7reticle32") that a list shows over the item under the pointer.
  virtual void PaintReticle(HWND) {}

  SessionId Session() const;
  // Whether the parent dialog is busy.
  bool QueryParentFlag() const;
  HMODULE ResourceModule() const;
  HWND MainWindow() const;
  void ResizeWithin(RECT rect);
  void UpdateRect();
  static void DrawSunkenBorder(HDC dc, const RECT& rect);
  static void DestroyChildWindow(HWND& slot);

 protected:
  LRESULT OnHitTest(UINT message, WPARAM wParam, LPARAM lParam);
  void SplitSections(const char* text);
  void ShowTip();
  void HideTip();
  void ShowStatusHelp();
  void RemoveStatusHelp();
  bool TipsAllowed() const;
  bool StyleFlag(DWORD bit) const { return (privateStyle_ & bit) != 0; }

  ControlType type_;
  HWND window_;
  HWND parent_;
  int id_;
  RECT rect_{};
  LRESULT dialogCode_ = 0;
  int itemHeight_ = 0;
  WNDPROC baseProcedure_ = DefWindowProcA;
  std::string displayText_;
  DWORD windowStyle_ = 0;
  std::unique_ptr<AnimationPlayer> animation_;
  HFONT font_;
  std::string tipText_;
  std::string statusText_;
  HWND tipWindow_ = nullptr;
  bool tipShown_ = false;
  LPARAM lastMouse_ = -1;
  UINT tipDelay_ = kTipDelay;
  UINT_PTR statusToken_ = 0;
  int tipX_ = 0;
  int tipY_ = 0;
  HWND tipAnchor_ = nullptr;
  bool enabled_;
  bool shown_ = false;
  bool buttonHeld_ = false;
  bool statusLock_ = false;
  bool statusShown_ = false;
  bool mouseInside_ = false;
  bool dragging_ = false;
  bool createdWith20_ = false;
  DWORD privateStyle_ = kStyle10;  // the 0x10 boolean starts set, which the bit shows as clear
  HCURSOR dragCursors_[kDragCursors]{};
  LPARAM element9_ = 0;
  bool captured_ = false;
  int mouseX_ = 0;
  int mouseY_ = 0;
  LRESULT dropIndex_ = 0;
  bool dragPending_ = false;
  int downX_ = 0;
  int downY_ = 0;
};

// The process-wide map from control windows to their objects.
PointerMap& ControlRegistry();
// Null for a window that is no control of the library.
ControlObject* GetControlObject(HWND window);

template <class Control>
Control* GetControl(HWND window) {
  return dynamic_cast<Control*>(GetControlObject(window));
}

size_t WideTextLength(const wchar_t* text);

}  // namespace q7dlg
