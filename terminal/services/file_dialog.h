// The system's open and save dialogs, for a derived class to extend. The explorer style is tried first where the shell
// has it, and the older style otherwise.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <initializer_list>
#include <string>

#include "base/win/controls.h"

namespace terminal {

// A filter text of the language library has pairs of a description and its patterns, each ended by the text's last
// character. This gives the extension, without its dot, of the pair with that number (from 1); empty for "*".
std::string GetFilterExtension(UINT filterId, int number = 1);
// Filters come in twos: the one for a shell that hides extensions, then the one that shows the patterns.
UINT FilterForShell(UINT firstId);
// The older dialogs on Windows NT keep a font of their own; where that is smaller than the user-interface font, every
// control of the dialog gets the latter.
void SetDialogFont(HWND dialog);

// The help of a file dialog that serves whatever window asked for the file: the keyword is that window's title.
constexpr DWORD kHelpOnOwnerTitle = 530;
// The help of whatever window asked for the file: its own topic, or the contents of the help.
constexpr DWORD kHelpOfOwner = 0xFFFFFFFF;

class FileDialog {
 public:
  virtual ~FileDialog() = default;

  bool save = false;
  bool mustExist = true;      // when opening
  bool olderStyle = false;    // whatever the shell has
  std::string name;           // the proposal, then the choice
  std::string nameIfInvalid;  // what replaces a name that the system refuses, before the second try
  std::string folder;
  std::string title;
  std::string button;
  UINT filterId = 0;
  int filterIndex = 1;
  DWORD flags = 0;
  DWORD helpContext = 0;     // 0: help on the title; kHelpOnOwnerTitle, kHelpOfOwner: help on the window below
  int explorerTemplate = 0;  // the controls that are added below the system's
  int olderTemplate = 0;     // a whole dialog in the older style

  bool Run(HWND owner);
  // After Run gave false: whether the system failed to show the dialog, rather than the user cancelling it.
  bool Failed() const { return failed_; }

 protected:
  // The controls exist; OnTypeChanged follows.
  virtual void OnReady() {}
  virtual void OnTypeChanged() {}
  virtual void OnSelectionChanged() {}
  // False keeps the dialog open.
  virtual bool OnFileOk(const std::string& /*path*/) { return true; }
  virtual void OnCommand(int /*id*/, int /*code*/) {}
  // Sees each message first; true when it was handled.
  virtual bool OnMessage(UINT, WPARAM, LPARAM) { return false; }
  // What a name typed without one gets, for the type with that number (from 1): by default the filter's own.
  virtual std::string DefaultExtension(int index) const { return GetFilterExtension(filterId, index); }

  HWND Dialog() const { return explorer_ ? GetParent(hooked_) : hooked_; }
  bool Explorer() const { return explorer_; }
  // In the explorer style: OK, Cancel and Help move into the column of the template's hidden placeholder, level with
  // the top of the file list.
  void StandButtonsAt(int placeholder) const;
  // In the explorer style: the template's controls move across, keeping their places among themselves, so that the
  // leftmost starts where the file list does.
  void LineUpWithFileList(std::initializer_list<int> ids) const;
  // A control of the template.
  win::Control Item(int id) const { return win::Control{GetDlgItem(hooked_, id)}; }
  // The name that is typed or selected now, with its folder.
  std::string TypedPath() const;
  void ProposeName(const std::string& proposal) const;

 private:
  static UINT_PTR CALLBACK Hook(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool RunInStyle(HWND owner, bool explorer);
  bool HandleExplorer(const OFNOTIFYA& notice);
  bool HandleOlder(UINT message, WPARAM wParam);
  void Prepare();
  void ChangeType(int index);
  void ShowDialogHelp() const;
  // The type "*" takes any extension, and gives none to a name typed without one.
  const char* SystemExtension() const { return extension_ == "*" ? "" : extension_.c_str(); }

  OPENFILENAMEA request_{};
  std::string extension_;
  HWND hooked_ = nullptr;
  bool explorer_ = false;
  bool failed_ = false;
};

}  // namespace terminal
