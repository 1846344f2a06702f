/*
 * Shows the system's open or save dialog and turns its messages into calls of the object's virtual
 * functions. Run chooses the style and the retries; RunInStyle fills request_ and blocks in the
 * system call, while Hook finds the object through a window property and passes messages to
 * HandleExplorer or HandleOlder. The two styles meet again in Prepare, ChangeType and OnFileOk.
 * Dialog() and Item() rest on hooked_ and explorer_, so the layout and name helpers need a dialog
 * that is up.
 */
#include "terminal/services/file_dialog.h"

#include <cderr.h>
#include <dlgs.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/unicode.h"
#include "base/win/window.h"
#include "terminal/common/app_state.h"
#include "terminal/common/text.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/resources/services_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"

namespace terminal {
namespace {

constexpr char kOwnerProperty[] = "KestaFileDialog";
// Longer extensions are cut: the pattern "*.html" gives "htm".
constexpr size_t kLongestExtension = 3;

// The system wants each field ended by a null and the list by one more, so "Text|*.txt|" gets a
// null for each bar and another at its end. The separator is copied first because replace takes it
// by reference, out of the very string that it changes.
std::string LoadFilter(UINT id) {
  std::string filter = LoadLangString(id);
  if (!filter.empty()) std::ranges::replace(filter, char{filter.back()}, '\0');
  return filter + '\0';
}

// True for "", "C:" and "C:\", false for "C:a.txt".
bool NamesOnlyADrive(std::string_view name) {
  return name.empty() || (name.size() >= 2 && (name.substr(1) == ":" || name.substr(1) == ":\\"));
}

}  // namespace

std::string GetFilterExtension(UINT filterId, int number) {
  const std::string filter = LoadFilter(filterId);
  const auto fields = base::Split(filter, '\0');
  // Descriptions and patterns alternate from field 0, so pair 1 has its patterns in field 1 and
  // pair 2 in field 3. Number 0 turns into a huge index and gives an empty result. Of
  // "*.txt;*.log" only the first pattern counts, which yields "txt".
  const auto index = static_cast<size_t>(2 * number - 1);
  if (index >= fields.size()) return {};
  const std::string_view extension = base::ExtensionOf(TruncateAtChar(fields[index], ';', win::IsAnsiLeadByte));
  return extension.empty() || extension == ".*" ? "" : std::string(extension.substr(1, kLongestExtension));
}

UINT FilterForShell(UINT firstId) { return ExplorerHidesExtensions() ? firstId : firstId + 1; }

bool FileDialog::Run(HWND owner) {
  const bool explorer = App().mode.Has(AppMode::NewShell) && !olderStyle;
  if (RunInStyle(owner, explorer)) return true;
  // A proposal that the system cannot parse keeps the dialog from opening, so the same style gets
  // a second try with the substitute name.
  if (CommDlgExtendedError() == FNERR_INVALIDFILENAME) {
    name = nameIfInvalid;
    if (RunInStyle(owner, explorer)) return true;
  }
  // Cancelling gives false as well. Once Hook has seen a window the explorer dialog did appear,
  // and the user must not be shown the older one after closing it.
  const bool cameUp = hooked_ != nullptr;
  if (explorer && !cameUp && RunInStyle(owner, false)) return true;
  // The extended error is 0 after a cancel. It belongs to the latest common dialog call, so it is
  // read before another one can be made.
  failed_ = CommDlgExtendedError() != 0;
  return false;
}

bool FileDialog::RunInStyle(HWND owner, bool explorer) {
  const std::string filter = LoadFilter(filterId);
  const int extra = explorer ? explorerTemplate : olderTemplate;
  char chosen[MAX_PATH];
  base::CopyText(chosen, name);
  // These two are set before the request is built: Hook runs inside the system call and reads
  // explorer_, and SystemExtension returns a pointer into extension_.
  explorer_ = explorer;
  extension_ = DefaultExtension(filterIndex);
  // The request points into the locals filter and chosen, so its pointers are good only while the
  // system call below runs. Empty folder and title become null, which leaves the choice to the
  // system. Without a template number OFN_ENABLETEMPLATE stays off and lpTemplateName is ignored.
  request_ = {
      .lStructSize = sizeof request_,
      .hwndOwner = owner,
      .hInstance = GetLangInstance(),
      .lpstrFilter = filter.c_str(),
      .nFilterIndex = static_cast<DWORD>(filterIndex),
      .lpstrFile = chosen,
      .nMaxFile = MAX_PATH,
      .lpstrInitialDir = folder.empty() ? nullptr : folder.c_str(),
      .lpstrTitle = title.empty() ? nullptr : title.c_str(),
      .Flags = flags | OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_ENABLEHOOK | OFN_PATHMUSTEXIST |
               (explorer ? OFN_EXPLORER : OFN_LONGNAMES) | (save ? OFN_NOREADONLYRETURN : 0) |
               (!save && mustExist ? OFN_FILEMUSTEXIST : 0) | (extra != 0 ? OFN_ENABLETEMPLATE : 0),
      .lpstrDefExt = SystemExtension(),
      .lCustData = win::ToParam(this),
      .lpfnHook = Hook,
      .lpTemplateName = MAKEINTRESOURCEA(extra),
  };
  if (!(save ? GetSaveFileNameA(&request_) : GetOpenFileNameA(&request_))) return false;
  // A cancelled or failed dialog leaves the name as it was.
  name = chosen;
  return true;
}

UINT_PTR CALLBACK FileDialog::Hook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG)
    SetPropA(window, kOwnerProperty, win::FromParam<void>(win::FromParam<OPENFILENAMEA>(lParam)->lCustData));
  auto* self = static_cast<FileDialog*>(GetPropA(window, kOwnerProperty));
  // Messages such as WM_SETFONT come before WM_INITDIALOG, when no object is attached yet.
  if (!self) return FALSE;
  // In the explorer style this is a child window inside the system's dialog, in the older style
  // the dialog itself; Dialog() evens out the difference.
  self->hooked_ = window;
  if (message == WM_DESTROY) RemovePropA(window, kOwnerProperty);
  if (self->OnMessage(message, wParam, lParam)) return TRUE;
  if (message == WM_COMMAND) self->OnCommand(LOWORD(wParam), HIWORD(wParam));
  if (message == WM_HELP) self->ShowDialogHelp();
  if (!self->explorer_) return self->HandleOlder(message, wParam);
  const bool refused = message == WM_NOTIFY && self->HandleExplorer(*win::FromParam<OFNOTIFYA>(lParam));
  // The answer to a notification travels in DWLP_MSGRESULT; returning TRUE alone would not keep
  // the dialog open after CDN_FILEOK.
  if (refused) SetWindowLongPtrA(window, DWLP_MSGRESULT, TRUE);
  return refused;
}

// Tells whether the file was refused.
bool FileDialog::HandleExplorer(const OFNOTIFYA& notice) {
  const UINT code = notice.hdr.code;
  if (code == CDN_INITDONE) Prepare();
  if (code == CDN_TYPECHANGE) ChangeType(static_cast<int>(notice.lpOFN->nFilterIndex));
  if (code == CDN_SELCHANGE) OnSelectionChanged();
  if (code == CDN_HELP) ShowDialogHelp();
  return code == CDN_FILEOK && !OnFileOk(notice.lpOFN->lpstrFile);
}

bool FileDialog::HandleOlder(UINT message, WPARAM wParam) {
  static const UINT fileOk = RegisterWindowMessageA(FILEOKSTRINGA);
  const int command = message == WM_COMMAND ? LOWORD(wParam) : 0;
  // A nonzero answer to this registered message keeps the older dialog open, hence the negation.
  if (message == fileOk) return !OnFileOk(request_.lpstrFile);
  if (message == WM_INITDIALOG) Prepare();
  // The session cannot end while the dialog waits for an answer. The message names the OK button
  // by its present caption, and the FALSE result refuses the shutdown.
  if (message == WM_QUERYENDSESSION) {
    ShowMessage(IDS_CLOSE_DIALOG_FIRST, kWarning, {StripAmpersands(win::WindowText(GetDlgItem(Dialog(), IDOK)))});
    SetWindowLongPtrA(hooked_, DWLP_MSGRESULT, FALSE);
  }
  if (command == pshHelp) ShowDialogHelp();
  // The list counts from 0 and filters from 1: the second entry is selection 1 and type 2.
  if (command == cmb1 && HIWORD(wParam) == CBN_SELCHANGE) ChangeType(win::ListControl{Item(cmb1)}.Selection() + 1);
  if (command == edt1 && HIWORD(wParam) == EN_CHANGE) OnSelectionChanged();
  if (command == IDOK) {
    // This dialog knows only the extension that it was started with.
    const std::string typed = Item(edt1).Text();
    // Returning true swallows the OK click, so an empty name or a bare drive leaves the dialog
    // open.
    if (NamesOnlyADrive(typed)) return true;
    // With the type's extension "txt", "report" becomes "report.txt"; a name with an extension, or
    // that of an existing folder, stays as typed.
    if (base::ExtensionOf(typed).empty() && !win::FolderExists(typed))
      Item(edt1).SetText(typed + '.' + SystemExtension());
  }
  return message == WM_INITDIALOG || message == WM_QUERYENDSESSION || command == pshHelp;
}

namespace {

BOOL CALLBACK SetChildFont(HWND child, LPARAM font) {
  SendMessageA(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
  return TRUE;
}

}  // namespace

void SetDialogFont(HWND dialog) {
  if (!App().state.Has(AppState::WindowsNt) || App().mode.Has(AppMode::NewShell)) return;
  const HFONT own = win::FromParam<HFONT__>(SendDlgItemMessageA(dialog, edt1, WM_GETFONT, 0, 0));
  const HFONT wanted = usek::DialogFont();
  LOGFONTA ownFont{};
  LOGFONTA wantedFont{};
  if (!own || !GetObjectA(own, sizeof ownFont, &ownFont) || !GetObjectA(wanted, sizeof wantedFont, &wantedFont)) return;
  const bool replaced =
      ownFont.lfCharSet == ANSI_CHARSET || (ownFont.lfCharSet == SHIFTJIS_CHARSET && usek::IsDoubleByteSystem());
  // A font height may be negative (character height) or positive (cell height), so magnitudes are
  // compared: -11 against -13 is replaced, -13 against -13 is not.
  if (!replaced || std::abs(ownFont.lfHeight) >= std::abs(wantedFont.lfHeight)) return;
  EnumChildWindows(dialog, SetChildFont, win::ToParam(wanted));
}

// Runs once the controls exist. The derived class sets itself up before it hears of the first
// type, and centring comes last because OnReady may have widened the dialog through
// StandButtonsAt.
void FileDialog::Prepare() {
  if (!explorer_) SetDialogFont(Dialog());
  if (!button.empty()) SetDlgItemTextA(Dialog(), IDOK, button.c_str());
  OnReady();
  OnTypeChanged();
  win::CentreWindow(Dialog());
}

void FileDialog::StandButtonsAt(int placeholder) const {
  if (!explorer_) return;
  const win::Control place = Item(placeholder);
  const HWND dialog = Dialog();
  const HWND ok = GetDlgItem(dialog, IDOK);
  const HWND files = GetDlgItem(dialog, lst1);
  if (!place || !ok || !files) return;
  place.Show(false);
  // One shift serves the three buttons, so their spacing survives. With OK at (400, 300), the
  // placeholder's left at 520 and the list's top at 60 it is (120, -240), and Cancel goes from
  // (400, 330) to (520, 90).
  const int right = win::WindowRect(place).left - win::WindowRect(ok).left;
  const int down = win::WindowRect(files).top - win::WindowRect(ok).top;
  LONG reach = 0;
  for (const int id : {IDOK, IDCANCEL, pshHelp}) {
    const HWND button = GetDlgItem(dialog, id);
    if (!button) continue;
    const RECT was = win::WindowRect(button);
    POINT corner{was.left + right, was.top + down};
    ScreenToClient(dialog, &corner);
    SetWindowPos(button, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    reach = std::max<LONG>(reach, corner.x + win::Width(was));
  }
  // A system whose dialog does not grow with the template gets it wider here, so that the column is seen.
  RECT client{};
  GetClientRect(dialog, &client);
  const int margin = win::Height(win::WindowRect(place));
  if (reach + margin <= client.right) return;
  const RECT frame = win::WindowRect(dialog);
  // The frame grows by what the client area lacks: with reach 595, margin 14 and a client width of
  // 550, by 59.
  SetWindowPos(dialog, nullptr, 0, 0, win::Width(frame) + reach + margin - client.right, win::Height(frame),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FileDialog::LineUpWithFileList(std::initializer_list<int> ids) const {
  const HWND files = GetDlgItem(Dialog(), lst1);
  if (!explorer_ || !files) return;
  std::optional<LONG> leftmost;
  for (const int id : ids) {
    if (const win::Control control = Item(id))
      leftmost = std::min(leftmost.value_or(LONG_MAX), win::WindowRect(control).left);
  }
  if (!leftmost) return;
  // The leftmost control sets the shift for the whole group: with controls at 30 and 90 and the
  // list at 12 it is -18, giving 12 and 72.
  const LONG right = win::WindowRect(files).left - *leftmost;
  for (const int id : ids) {
    const win::Control control = Item(id);
    if (!control) continue;
    const RECT was = win::WindowRect(control);
    POINT corner{was.left + right, was.top};
    // The template's controls are children of hooked_, not of the system's dialog, so positions
    // are relative to it.
    ScreenToClient(hooked_, &corner);
    SetWindowPos(control, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void FileDialog::ChangeType(int index) {
  filterIndex = index;
  extension_ = DefaultExtension(index);
  // Assigning extension_ may have moved its text, so the pointer in the request is renewed.
  request_.lpstrDefExt = SystemExtension();
  if (explorer_) SendMessageA(Dialog(), CDM_SETDEFEXT, 0, win::ToParam(SystemExtension()));
  OnTypeChanged();
}

void FileDialog::ShowDialogHelp() const {
  const HWND owner = GetParent(Dialog());
  if (helpContext == kHelpOnOwnerTitle) return HelpOnWindowText(owner);
  if (helpContext == kHelpOfOwner) {
    // With no owner, or one without a topic, the help contents open instead.
    const DWORD topic = owner ? GetWindowContextHelpId(owner) : 0;
    return topic != 0 ? ShowHelpContext(topic) : ShowHelp(GetHelpFilePath(), HELP_FINDER);
  }
  helpContext != 0 ? ShowHelpContext(helpContext) : HelpOnWindowText(Dialog());
}

std::string FileDialog::TypedPath() const {
  if (!explorer_) return win::FullPath(Item(edt1).Text());
  // Zeroed, so that the path is empty if the dialog writes nothing.
  char path[MAX_PATH] = {};
  SendMessageA(Dialog(), CDM_GETFILEPATH, sizeof path, win::ToParam(path));
  return path;
}

void FileDialog::ProposeName(const std::string& proposal) const {
  if (!explorer_) return Item(edt1).SetText(proposal);
  // The name field belongs to the system's dialog, where Item, which searches hooked_, does not
  // find it.
  SendMessageA(Dialog(), CDM_SETCONTROLTEXT, edt1, win::ToParam(proposal.c_str()));
}

}  // namespace terminal
