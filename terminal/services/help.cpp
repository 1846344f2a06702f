/*
 * Opens Windows Help by contents, topic number or keyword, and gives dialogs their context help.
 * The ShowHelp variants build a path with GetHelpFilePath and end in ShowHelp, which remembers the
 * file it opened so that CloseHelp can dismiss it. HelpedDialog feeds its messages to
 * DialogContextHelp before looking for its Help button.
 */
#include "terminal/services/help.h"

#include "base/path.h"
#include "base/win/files.h"
#include "base/win/window.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/common/text.h"
#include "terminal/resources/services_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"

namespace terminal {
namespace {

constexpr size_t kLongestKeyword = 80;

std::string openedHelpFile;

}  // namespace

std::string GetHelpFilePath(HelpFile file) {
  const UINT name = file == HelpFile::Program    ? IDS_HELP_FILE
                    : file == HelpFile::Settings ? IDS_SETTINGS_HELP_FILE
                                                 : IDS_AUTOMATION_HELP_FILE;
  return base::JoinPath(LocateProductDir(ProductFolder::Help), LoadLangString(name));
}

// What data means depends on the command: a topic number for HELP_CONTEXT, a pointer to the text
// for HELP_PARTIALKEY. The file is remembered only when the help has opened.
void ShowHelp(const std::string& path, UINT command, ULONG_PTR data) {
  if (!win::FileExists(path)) {
    ShowMessage(IDS_HELP_FILE_MISSING, kInformation, {path});
  } else if (WinHelpA(MainWindow(), path.c_str(), command, data)) {
    openedHelpFile = path;
  }
}

void ShowHelpContext(DWORD context) {
  if (context != 0) ShowHelp(GetHelpFilePath(), HELP_CONTEXT, context);
}

void ShowHelpKeyword(const std::string& keyword, HelpFile file) {
  ShowHelp(GetHelpFilePath(file), HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>(keyword.c_str()));
}

void HelpOnWindowText(HWND window) {
  // A caption "&Open" is looked up as "Open"; ampersands go before the cut, so they do not use up
  // its length.
  ShowHelpKeyword(StripAmpersands(win::WindowText(window)).substr(0, kLongestKeyword));
}

bool DialogContextHelp(UINT message, WPARAM wParam, LPARAM lParam, int templateId) {
  if (message != WM_HELP && message != WM_CONTEXTMENU) return false;
  const bool asked = message == WM_HELP;
  // WM_HELP carries the control in its HELPINFO, WM_CONTEXTMENU in wParam.
  const auto control =
      static_cast<HWND>(asked ? win::FromParam<HELPINFO>(lParam)->hItemHandle : reinterpret_cast<HANDLE>(wParam));
  // A control's topic is numbered by its dialog and its id.
  const auto id = static_cast<WORD>(GetDlgCtrlID(control));
  // Pairs of control id and topic, ended by a pair of zeros. The template number is the topic's
  // high word: control 5 of template 100 has topic 100 * 65536 + 5 = 6553605.
  const DWORD topics[] = {id, static_cast<DWORD>(MAKELONG(id, templateId)), 0, 0};
  const std::string path = GetHelpFilePath();
  if (win::FileExists(path)) {
    WinHelpA(control, path.c_str(), asked ? HELP_WM_HELP : HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(topics));
  } else if (asked) {
    ShowMessage(IDS_HELP_FILE_MISSING, kInformation, {path});
  }
  return true;
}

void CloseHelp() {
  if (!openedHelpFile.empty()) WinHelpA(MainWindow(), openedHelpFile.c_str(), HELP_QUIT, 0);
}

HelpedDialog::HelpedDialog(int templateId, DWORD helpContext)
    : Dialog(GetLangInstance(), templateId), helpContext_(helpContext) {}

bool HelpedDialog::Run() { return RunModal(DialogOwner()) == IDOK; }

// A derived class that overrides this must pass on what it does not handle, or it loses context
// help and the Help button.
std::optional<LRESULT> HelpedDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (DialogContextHelp(message, wParam, lParam, TemplateId())) return TRUE;
  if (message != WM_COMMAND || LOWORD(wParam) != IDHELP) return std::nullopt;
  ShowHelpContext(helpContext_);
  return 0;
}

void SetupSheet::OnPageActivated(const usek::Page& page, bool active) {
  // Pages that are available leave the status line alone. For the others the notice lasts from
  // activation until the page is left.
  if (page.available) return;
  Shell().SetStatusLineMode(active ? StatusMode::Message : StatusMode::Normal,
                            active ? LoadLangString(IDS_PAGE_UNAVAILABLE) : "");
}

}  // namespace terminal
