#include "terminal/connect/files/common_dialog.h"

#include <cderr.h>
#include <dlgs.h>

#include <algorithm>

#include "base/path.h"
#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/window.h"
#include "terminal/common/app_state.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/shell/services/help.h"
#include "terminal/shell/services/messages.h"

namespace terminal {
namespace {

struct Running {
  const CommonFileDialog* dialog = nullptr;
  std::string typed;
};

Running running;

void Prepare(HWND window) {
  win::CentreWindow(window);
  if (!running.dialog->button.empty()) SetDlgItemTextA(window, IDOK, running.dialog->button.c_str());
}

void ShowHelpFor(HWND window) {
  running.dialog->helpContext ? ShowHelpContext(running.dialog->helpContext) : HelpOnWindowText(window);
}

UINT_PTR CALLBACK ExplorerHook(HWND child, UINT message, WPARAM, LPARAM lParam) {
  const UINT code = message == WM_NOTIFY ? win::FromParam<NMHDR>(lParam)->code : 0;
  if (code == CDN_INITDONE) Prepare(GetParent(child));
  if (code == CDN_HELP || message == WM_HELP) ShowHelpFor(GetParent(child));
  return 0;
}

// The dialog would take a wildcard as a filter, and refuse a list as a file that does not exist.
bool AcceptsTypedText(HWND window) {
  const std::string typed = win::WindowText(GetDlgItem(window, edt1));
  const auto names = base::SplitWords(typed, " ,");
  const auto matches = [](std::string_view name) { return !filk::MatchingFiles(std::string{name}).empty(); };
  const bool several = names.size() > 1 || (filk::HasWildcards(typed) && typed != "*.*");
  if (!several || !std::ranges::all_of(names, matches)) return false;
  running.typed = base::IsAbsolutePath(typed) ? typed : base::JoinPath(filk::CurrentFolder(), typed);
  return true;
}

UINT_PTR CALLBACK OldStyleHook(HWND window, UINT message, WPARAM wParam, LPARAM) {
  const int command = message == WM_COMMAND ? LOWORD(wParam) : 0;
  if (message == WM_INITDIALOG) Prepare(window);
  if (command == pshHelp) ShowHelpFor(window);
  if (command == IDOK && running.dialog->keepTypedText && AcceptsTypedText(window)) {
    PostMessageA(window, WM_COMMAND, IDABORT, TRUE);
    return true;
  }
  return message == WM_INITDIALOG || command == pshHelp;
}

std::string LoadFilter(UINT id) {
  std::string filter = LoadLangString(id);
  if (!filter.empty()) std::ranges::replace(filter, char{filter.back()}, '\0');
  return filter + '\0';
}

std::string ExtensionOfFilter(const std::string& filter, size_t index) {
  const auto fields = base::Split(filter, '\0');
  if (index < 1 || 2 * index > fields.size()) return {};
  const std::string_view pattern = fields[2 * index - 1];
  const std::string_view extension = base::ExtensionOf(pattern.substr(0, pattern.find(';')));
  return extension.empty() || filk::HasWildcards(extension) ? "" : std::string{extension.substr(1)};
}

bool RunOnce(CommonFileDialog& dialog, HWND owner, bool explorer) {
  const std::string filter = LoadFilter(dialog.filterId);
  const std::string extension = ExtensionOfFilter(filter, dialog.filterIndex);
  char name[MAX_PATH];
  base::CopyText(name, dialog.name);
  OPENFILENAMEA request{
      .lStructSize = sizeof request,
      .hwndOwner = owner,
      .lpstrFilter = filter.c_str(),
      .nFilterIndex = static_cast<DWORD>(dialog.filterIndex),
      .lpstrFile = name,
      .nMaxFile = MAX_PATH,
      .lpstrInitialDir = dialog.folder.empty() ? nullptr : dialog.folder.c_str(),
      .lpstrTitle = dialog.title.c_str(),
      .Flags =
          dialog.flags | OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_ENABLEHOOK | (explorer ? OFN_EXPLORER : OFN_LONGNAMES),
      .lpstrDefExt = extension.empty() ? nullptr : extension.c_str(),
      .lpfnHook = explorer ? ExplorerHook : OldStyleHook,
  };
  const base::ScopedValue scope{running, {&dialog}};
  const bool chosen = dialog.save ? GetSaveFileNameA(&request) : GetOpenFileNameA(&request);
  if (!chosen && running.typed.empty()) return false;
  dialog.name = running.typed.empty() ? name : running.typed;
  return true;
}

}  // namespace

bool CommonFileDialog::Run(HWND owner) {
  const bool explorer = App().mode.Has(AppMode::NewShell) && !keepTypedText;
  if (RunOnce(*this, owner, explorer)) return true;
  if (CommDlgExtendedError() == FNERR_INVALIDFILENAME) {
    name = fallbackName;
    if (RunOnce(*this, owner, explorer)) return true;
  }
  return explorer && CommDlgExtendedError() != 0 && RunOnce(*this, owner, false);
}

}  // namespace terminal
