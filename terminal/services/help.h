// Opening the program's help files, and the base of dialogs that have help.
#pragma once

#include <string>

#include "base/win/dialog.h"
#include "terminal/companions/usek6x/property_sheet.h"

namespace terminal {

enum class HelpFile { Program, Settings, Automation };

std::string GetHelpFilePath(HelpFile file = HelpFile::Program);

// Runs a WinHelp command; tells the user when the file is not installed.
void ShowHelp(const std::string& path, UINT command, ULONG_PTR data = 0);
// Nothing happens for context 0.
void ShowHelpContext(DWORD context);
void ShowHelpKeyword(const std::string& keyword, HelpFile file = HelpFile::Program);
void HelpOnWindowText(HWND window);
// Answers WM_HELP and WM_CONTEXTMENU with help on one control; false for any other message.
bool DialogContextHelp(UINT message, WPARAM wParam, LPARAM lParam, int templateId);
void CloseHelp();

// A dialog of the language library whose Help button and F1 work.
class HelpedDialog : public win::Dialog {
 public:
  HelpedDialog(int templateId, DWORD helpContext);

  // Runs it over DialogOwner; true when it was closed with OK.
  bool Run();

 protected:
  // Overrides pass on to this what they do not handle.
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  DWORD helpContext_;
};

// A setup sheet: its Help button works, and the status line says why an unavailable page is grey.
class SetupSheet : public usek::TabbedSheet {
 public:
  using TabbedSheet::TabbedSheet;

 protected:
  void OnPageActivated(const usek::Page& page, bool active) override;
  void OnHelp(DWORD context) override { ShowHelpContext(context); }
  bool OnContextHelp(UINT message, WPARAM wParam, LPARAM lParam, int table) override {
    return DialogContextHelp(message, wParam, lParam, table);
  }
};

}  // namespace terminal
