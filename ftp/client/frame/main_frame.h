// The client's main window: the two file panes above the command window, the tool bar with its
// folder box, and the status bar with the clock and the transfer settings. It switches the panes
// between the three view modes and handles the commands of the menus.
#pragma once

#include <memory>
#include <vector>

#include "base/win/handles.h"
#include "ftp/client/dialogs/client_help.h"
#include "ftp/client/frame/folder_bar.h"
#include "ftp/client/frame/splitter_ex.h"
#include "ftp/client/frame/status_bar.h"
#include "ftp/client/views/runtime_classes.h"
#include "ftp/common/engine.h"
#include "ftp/common/settings.h"
#include "ftp/framework/app/frame.h"

namespace ftp {

class CVFtpCDoc;
class CBrowseView;

class CMainFrame : public FrameWindow {
 public:
  explicit CMainFrame(CVFtpCDoc& document);
  ~CMainFrame() override;

  // Restores the stored placement; false when the window could not be made.
  bool CreateMainFrame(int showCommand);

  CSplitterWndEx& FileSplitter() { return *fileSplitter_; }
  CFtpStatusBar& Status() { return statusBar_; }
  CFolderToolBar& Folders() { return toolBar_; }
  CVFtpCDoc& Doc() const { return document_; }

  void SetTitleText(const char* text);
  bool LoadFrameMenu(int id);
  bool ResetRightPane(bool replace);
  void ShowSiteViews(int column);
  void UpdateTransferPane();
  void SetTransferType(TransferType type);
  void UpdateFolderBox(int pane, int remote) { toolBar_.Update(pane, remote); }

  // Engine events, and what a script runs after each line.
  void ConnectedViews();
  void RefreshLocalIfLeft();
  void RefreshSiteFolder();
  void DisconnectedViews();
  void RunDeferredActions();
  void RefreshSiteContents();

  // Connecting.
  void OnConnect();
  void ConnectStoredSite(const std::string& name);
  void ConnectAddress(const std::string& text);
  void SaveConnectionState();

  // Logging, recording and scripts.
  bool StartLog(const std::string& name);
  void StopLog();
  void LogText(const std::string& text);
  void RecordLine(const std::string& text);
  void StopRecording();
  void RunScript(const std::string& name);
  bool Recording() const { return statusBar_.GetStateFlags() & kStateRecording; }
  bool ScriptRunning() const { return statusBar_.GetStateFlags() & kStateScriptRunning; }

 protected:
  bool OnCreateFrame() override;
  bool OnCreateClient() override;
  void OnClose() override;
  void OnDestroying() override;
  bool OnCommand(UINT id) override;
  bool OnUpdateCommand(CommandUi& ui) override;
  void OnControlCommand(UINT id, UINT code, HWND control) override;
  void UpdateBars() override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool IdleGate(CommandUi& ui) const;
  bool CommandGate(CommandUi& ui) const;
  CBrowseView* ActiveBrowseView() const;
  bool ActionCommand(UINT id);
  bool UpdateAction(CommandUi& ui);
  void SetViewMode(ViewType mode);
  void ResetCommandWindow();
  void ToggleCommandWindow();
  void ComputeClockPanes();
  void OnClockTick();
  void GoToFolder();
  void MoveToPane(int step);
  void ChooseStyle(int pane, PaneType style);
  void SortPane(int pane, ArrangeType key);

  CVFtpCDoc& document_;
  CCommandSplitter commandSplitter_;
  std::unique_ptr<CSplitterWndEx> mainSplitter_ = kSplitterWndExClass.create();
  std::unique_ptr<CSplitterWndEx> fileSplitter_ = kSplitterWndExClass.create();
  CFtpStatusBar statusBar_;
  CFolderToolBar toolBar_;
  SYSTEMTIME lastShown_{};
  UINT_PTR timer_ = 0;
  win::Handle log_;
  std::string logFileName_;
  std::vector<std::string> recorded_;
  bool stopScript_ = false;
  int startShowCommand_ = SW_SHOWNORMAL;
  HACCEL accelerators_ = nullptr;
  // The site tree that held the keyboard when Exit was chosen.
  HWND exitTree_ = nullptr;
  CClientHelp help_;
};

// The client's engines; engine 2 only in the site-to-site mode's right pane.
bool EngineConnected(IFtpEngine* engine);
bool EngineBrowsable(IFtpEngine* engine);

}  // namespace ftp
