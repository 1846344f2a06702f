// The main window of a program: menu, tool bar, status bar and the client window between them. It
// routes each command to the active view, then its document, then itself, then the application, and
// asks the same chain for the state of each menu item and tool bar button.
#pragma once

#include "ftp/framework/app/bars.h"
#include "ftp/framework/app/view.h"

namespace ftp {

inline constexpr char kFrameClass[] = "VantorelFtpFrame";

class FrameWindow : public win::Window, public CommandTarget {
 public:
  FrameWindow() = default;
  ~FrameWindow() override;

  static FrameWindow* FromHandle(HWND window) { return WindowObject<FrameWindow>(window); }

  bool CreateFrame(const std::string& title, HMENU menu, const RECT& place, HICON icon);

  View* ActiveView() const { return activeView_; }
  void SetActiveView(View* view, bool notify = true);

  bool RouteCommand(UINT id);
  // True when a handler has said something of the command.
  bool RouteUpdate(CommandUi& ui);
  // Brings the tool bar buttons and other controls up to date; called at idle time.
  virtual void UpdateBars();

  // Replaces the menu; the old one is destroyed.
  void SetFrameMenu(HMENU menu);
  void RecalcLayout();

  // The visibility of the bars, under the section's values.
  void SaveBarState(const std::string& section) const;
  void LoadBarState(const std::string& section);

 protected:
  // The tool bar and status bar are the derived frame's members; it names them here.
  void SetBars(ToolBar* toolBar, StatusBar* statusBar) { toolBar_ = toolBar, statusBar_ = statusBar; }
  void SetClient(HWND client) { client_ = client; }

  virtual bool OnCreateFrame() { return true; }
  virtual bool OnCreateClient() { return true; }
  // WM_CLOSE; the base destroys the window.
  virtual void OnClose();
  // WM_DESTROY, while every child still exists.
  virtual void OnDestroying() {}
  // A notification of a control that stands in the frame or its tool bar.
  virtual void OnControlCommand(UINT /*id*/, UINT /*code*/, HWND /*control*/) {}

  bool OnCommand(UINT id) override;
  bool OnUpdateCommand(CommandUi& ui) override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateMenu(HMENU popup);
  void ShowPrompt(UINT id) const;

  ToolBar* toolBar_ = nullptr;
  StatusBar* statusBar_ = nullptr;
  HWND client_ = nullptr;
  View* activeView_ = nullptr;
};

}  // namespace ftp
