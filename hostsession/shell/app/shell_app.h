// The application object of the host-session shell: start-up, the binding of the session's components, the main
// window's behaviour and the end of the session.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>

#include "base/win/handles.h"
#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/shell/app/components.h"
#include "hostsession/shell/app/switches.h"
#include "hostsession/shell/core/bound_core.h"
#include "hostsession/shell/core/dialog_library.h"
#include "hostsession/shell/ole/ole_state.h"

namespace hostsession::shell {

// What every shell of the framework does, with the defaults of a plain shell.
class ShellAppBase {
 public:
  ShellAppBase(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show);
  ShellAppBase(const ShellAppBase&) = delete;
  ShellAppBase& operator=(const ShellAppBase&) = delete;
  virtual ~ShellAppBase();

  // The exit code: 0 after a normal end, 1 after a failure.
  int Run();
  LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  virtual const char* GetClassName() const = 0;
  virtual int GetClassIcon() const { return GetIconId(); }
  virtual const char* GetSplashBitmap16() const = 0;
  virtual const char* GetSplashBitmap256() const = 0;
  virtual const char* GetStartupMessageName() const = 0;
  virtual const char* GetTitle() const = 0;
  virtual const char* GetDefaultProfile() const { return ""; }
  virtual int GetIconId() const = 0;
  virtual bool CreateComponents();
  virtual void DeleteComponents();
  virtual bool InstallSignalHandler() { return true; }
  virtual void CreateOleState() {}
  virtual bool StartOleLayer(bool) { return true; }
  virtual void StopOleLayer() {}
  virtual void ShowMainWindow();
  virtual bool InitFonts() { return true; }
  virtual bool OleRegistrationEnabled() { return true; }
  virtual void DisableFeatureCommands() {}
  virtual bool FileServicesEnabled() { return true; }
  // Hands the current message to its handler; every other message goes to HandleRequestMessage.
  virtual LRESULT Dispatch();
  // The second pass over the command line: files, commands and the switches that only it knows.
  virtual void ProcessCommandLine() {}

 protected:
  // The handlers of the main window's messages, in the dispatcher's order. A plain shell gives context help, asks
  // the core about the cursor and tells it of activation; the handlers of what the components own pass the message
  // to the default window procedure.
  virtual LRESULT OnRunQueueAndTimers();
  virtual LRESULT OnRunQueue();
  virtual LRESULT OnChar();
  virtual LRESULT OnQueryEndSession();
  virtual LRESULT OnEndSession();
  virtual LRESULT OnClear();
  virtual LRESULT OnClose();
  virtual LRESULT OnCommand() { return Default(); }
  virtual LRESULT OnCopy();
  virtual LRESULT OnCreate();
  virtual LRESULT OnCut();
  virtual LRESULT OnDestroy();
  virtual LRESULT OnDropFiles();
  virtual LRESULT OnEnable() { return Default(); }
  virtual LRESULT OnEraseBackground() { return Default(); }
  virtual LRESULT OnGetMinMaxInfo();
  virtual LRESULT OnHorizontalScroll() { return Default(); }
  virtual LRESULT OnInitMenuPopup() { return Default(); }
  virtual LRESULT OnKillFocus() { return Default(); }
  virtual LRESULT OnMouse() { return Default(); }
  virtual LRESULT OnMouseActivate();
  virtual LRESULT OnMenuSelect() { return Default(); }
  virtual LRESULT OnMove() { return Default(); }
  virtual LRESULT OnNcHitTest() { return Default(); }
  virtual LRESULT OnNcLButtonDown();
  virtual LRESULT OnNcRButtonDoubleClick() { return Default(); }
  virtual LRESULT OnNcRButtonDown();
  virtual LRESULT OnPaint() { return Default(); }
  virtual LRESULT OnPaste();
  virtual LRESULT OnSetCursor();
  virtual LRESULT OnActivate();
  virtual LRESULT OnActivateApp();
  virtual LRESULT OnSetFocus() { return Default(); }
  virtual LRESULT OnSize() { return Default(); }
  virtual LRESULT OnSysColorChange() { return Default(); }
  virtual LRESULT OnSysCommand() { return Default(); }
  virtual LRESULT OnWinIniChange() { return Default(); }
  virtual LRESULT OnTimer() { return Default(); }
  virtual LRESULT HandleRequestMessage() { return Default(); }
  // Opens a file of the command line or of a drop by the kind that its extension gives.
  virtual void OpenFileByKind(const std::string& name, CommandOrigin origin);
  // Runs a command text of the command line; false when the core cannot parse it.
  virtual bool RunCommandText(const std::string& text);
  virtual void OpenDroppedFiles(HDROP drop);

  LRESULT Default();
  // In context-help mode a click on a part of the window shows that part's help instead; true when it did.
  bool ContextHelp(UINT hitTest);
  LRESULT OnClipboardCommand(int command);
  bool CreateMainWindow(bool firstOfKind);
  bool RegisterWindowClass();
  bool CheckFileAccess();
  bool CheckPassword();
  void ParseStartSwitches();
  // Request message B carries addresses, which only a sender in this process can give: the copies that arrive
  // through the queue, posted perhaps by another process, are taken off it before any loop dispatches them.
  void RefusePostedRequests();
  void ShowShellMessage(int id, UINT style, HWND owner);
  void ShowFormattedMessage(int id, UINT style, UINT_PTR parameter);
  int Number(int setting) { return core_.GetNumber(setting); }
  void RunCommand(int command, CommandOrigin origin, CommandMode mode, std::initializer_list<intptr_t> words = {});

  HINSTANCE module_;
  HINSTANCE previous_;
  std::string commandLine_;
  // The first 260 characters of the command line, without the password.
  std::string commandLineCopy_;
  int show_;
  DWORD instance_;
  HWND mainWindow_ = nullptr;
  q7::SessionRecord* record_ = nullptr;
  q7::Session* session_ = nullptr;
  q7::InstanceList* instances_ = nullptr;
  UINT requestA_ = 0;
  UINT requestB_ = 0;
  win::Hook postedRequests_;
  StartSwitches switches_;
  bool ctl3d_ = false;
  bool fonts_ = false;
  UINT_PTR fileWords_[2] = {};
  // The visibility that a session started by COM hid, to be stored again.
  std::optional<int> storedVisible_;

  DialogLibrary dialogs_;
  BoundCore core_;
  void* dialogClient_ = nullptr;
  BasicServer basic_;
  // What the BASIC engine's automation object reports to; it outlives the OLE state, which holds that object.
  std::unique_ptr<BasicEngine> basicEngine_;
  std::unique_ptr<ole::OleState> ole_;

  UINT startupMessage_ = 0;
  DWORD startupTicks_ = 0;

  // The message being handled.
  HWND window_ = nullptr;
  UINT message_ = 0;
  WPARAM wParam_ = 0;
  LPARAM lParam_ = 0;
};

// The shell program of the framework.
class ShellApp : public ShellAppBase {
 public:
  using ShellAppBase::ShellAppBase;
  ~ShellApp() override;

  const char* GetClassName() const override { return "VANTOREL_SEVEN"; }
  const char* GetSplashBitmap16() const override { return "q716.bmp"; }
  const char* GetSplashBitmap256() const override { return "q7256.bmp"; }
  const char* GetStartupMessageName() const override { return "VANTORELSTARTUPTIME"; }
  const char* GetTitle() const override { return "Vantorel"; }
  int GetIconId() const override { return 1; }
  bool CreateComponents() override;
  void DeleteComponents() override;
  bool InstallSignalHandler() override;
  // The suite's own fonts, for as long as the program runs.
  bool InitFonts() override;
  void CreateOleState() override;
  bool StartOleLayer(bool automation) override;
  void StopOleLayer() override;
  void DisableFeatureCommands() override;
  void ProcessCommandLine() override;

  void OnSignal(int signal, int code);

 protected:
  LRESULT OnCommand() override;
  LRESULT OnEnable() override;
  LRESULT OnGetMinMaxInfo() override;
  LRESULT OnInitMenuPopup() override;
  LRESULT OnKillFocus() override;
  LRESULT OnMouse() override;
  LRESULT OnMenuSelect() override;
  LRESULT OnMove() override;
  LRESULT OnNcHitTest() override;
  LRESULT OnNcLButtonDown() override;
  LRESULT OnNcRButtonDoubleClick() override;
  LRESULT OnNcRButtonDown() override;
  LRESULT OnPaint() override;
  LRESULT OnSetCursor() override;
  LRESULT OnActivate() override;
  LRESULT OnSetFocus() override;
  LRESULT OnSize() override;
  LRESULT OnSysColorChange() override;
  LRESULT OnSysCommand() override;
  LRESULT OnWinIniChange() override;
  LRESULT OnTimer() override;
  LRESULT HandleRequestMessage() override;

 private:
  bool MenuSystemCommand();
  void KeyMenu();
  void ClosePopups();
  LRESULT HandleRequestB();
  LRESULT TransferRequest(bool download);

  Components components_;
  bool menuHelpShown_ = false;
  UINT_PTR menuHelpToken_ = 0;

  friend class ShellBasicEngine;
};

// The one application object of the process, which the main window's procedure reaches.
void SetTheApp(ShellApp* app);

}  // namespace hostsession::shell
