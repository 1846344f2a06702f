// Members that let the user choose a file or a folder.
#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>

#include "base/com/ptr.h"
#include "base/win/window.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/connect/files/file_errors.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/resources/library_transfer_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/services/shell_items.h"

namespace terminal::automation {
namespace {

// The longest title of the file dialogs, and of the texts of the folder browser.
constexpr size_t kLongestDialogTitle = 128;
constexpr size_t kLongestFolderText = 80;

// The message through which the file dialog asks whether the name typed is acceptable.
constexpr char kFileNameOkMessage[] = "commdlg_FileNameOK";
// The dialog's file-name field.
constexpr int kFileNameField = 1152;

struct DialogTexts {
  std::string initial;
  std::string filter;
  int index = 1;
  std::string title;
  std::string button;
};

// The language's filter of all files, whose last character is the separator that it uses.
std::string DefaultFilter() {
  std::string filter = LoadLangString(IDS_ALL_FILES_FILTER_PLAIN);
  if (!filter.empty()) std::ranges::replace(filter, filter.back(), '\0');
  return filter;
}

// The arguments from `first` on: [InitialFilename,] FileFilter, FilterIndex, Title, ButtonText.
std::optional<DialogTexts> ConvertDialogArguments(Call& call, bool withInitial) {
  DialogTexts texts;
  int at = 0;
  if (withInitial) {
    const auto initial = OptionalText(call, at++);
    if (!initial) return std::nullopt;
    texts.initial = initial->substr(0, MAX_PATH - 1);
  }
  const bool filterGiven = !call.IsLeftOut(at);
  const auto filter = OptionalText(call, at++);
  const auto index = OptionalInteger(call, at++, 1);
  const auto title = OptionalText(call, at++, LoadLangString(IDS_PROGRAM_NAME).substr(0, kLongestDialogTitle));
  const auto button = OptionalText(call, at++);
  if (!filter || !index || !title || !button) return std::nullopt;
  // A caller's filter separates its pairs by commas, which the dialog wants as zeros.
  texts.filter = *filter;
  if (filterGiven)
    std::ranges::replace(texts.filter, ',', '\0');
  else
    texts.filter = DefaultFilter();
  texts.filter += std::string(2, '\0');
  texts.index = std::max(*index, 1);
  texts.title = *title;
  texts.button = *button;
  return texts;
}

UINT FileNameOkMessage() {
  static const UINT message = RegisterWindowMessageA(kFileNameOkMessage);
  return message;
}

// The dialog comes up centred on its owner with the caller's button text, and refuses names that are devices.
UINT_PTR CALLBACK FileDialogHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  const HWND frame = GetParent(dialog);
  if (message == WM_INITDIALOG) {
    FileNameOkMessage();
    win::CentreWindow(frame);
    const auto* request = reinterpret_cast<const OPENFILENAMEA*>(lParam);
    const auto* button = reinterpret_cast<const std::string*>(request->lCustData);
    if (button && !button->empty())
      SendMessageA(frame, CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>(button->c_str()));
    return 0;
  }
  if (message != FileNameOkMessage()) return 0;
  char name[MAX_PATH] = "";
  if (!GetDlgItemTextA(frame, kFileNameField, name, sizeof name))
    SendMessageA(frame, CDM_GETSPEC, sizeof name, reinterpret_cast<LPARAM>(name));
  if (CheckFileNameUsable(name, true)) return 0;
  SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
  return 1;
}

void FileDialog(Call& call, bool save) {
  const auto texts = ConvertDialogArguments(call, save);
  if (!texts) return call.Raise(AutomationError::TypeMismatch);
  char file[MAX_PATH] = "";
  texts->initial.copy(file, sizeof file - 1);
  // The block without the later extension fields.
  OPENFILENAMEA request{.lStructSize = OPENFILENAME_SIZE_VERSION_400A};
  request.hwndOwner = MainWindow();
  request.hInstance = GetModuleHandleA(nullptr);
  request.lpstrFilter = texts->filter.c_str();
  request.nFilterIndex = static_cast<DWORD>(texts->index);
  request.lpstrFile = file;
  request.nMaxFile = sizeof file;
  request.lpstrTitle = texts->title.c_str();
  request.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_EXPLORER |
                  (save ? OFN_NOTESTFILECREATE : OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
  request.lCustData = reinterpret_cast<LPARAM>(&texts->button);
  request.lpfnHook = FileDialogHook;
  const bool chosen = save ? GetSaveFileNameA(&request) : GetOpenFileNameA(&request);
  call.ReturnText(chosen ? std::string(file) : std::string{});
}

void GetOpenFilename(Call& call) { FileDialog(call, false); }
void GetSaveAsFilename(Call& call) { FileDialog(call, true); }

// "C:" names the drive's root; a folder other than a root loses its trailing backslash.
std::string StartFolder(std::string folder) {
  constexpr size_t kDriveLetter = 2;
  constexpr size_t kRoot = 3;
  if (folder.size() == kDriveLetter) return folder.substr(0, 1) + ":\\";
  if (folder.size() > kRoot && folder.back() == '\\') folder.pop_back();
  return folder;
}

std::string CurrentFolder() {
  char folder[MAX_PATH] = "";
  const DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
  return length > 0 && length < sizeof folder ? std::string(folder, length) : std::string{};
}

// The folder browser needs the shell's allocator and the desktop, its root.
bool ShellCanBrowse() {
  com::Ptr<IMalloc> allocator;
  if (FAILED(SHGetMalloc(allocator.Put()))) return false;
  LPITEMIDLIST desktop = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop))) return false;
  allocator->Free(desktop);
  return true;
}

void GetFolderName(Call& call) {
  const auto title = OptionalText(call, 0, LoadLangString(IDS_BROWSE_FOLDER_TITLE).substr(0, kLongestFolderText));
  const auto text = OptionalText(call, 1, LoadLangString(IDS_BROWSE_FOLDER_PROMPT).substr(0, kLongestFolderText));
  const auto start = OptionalText(call, 2);
  if (!title || !text || !start) return call.Raise(AutomationError::TypeMismatch);
  if (!ShellCanBrowse()) return call.Raise(AutomationError::OperationFailed);
  const HWND main = MainWindow();
  const auto chosen = BrowseForFolder(main ? GetLastActivePopup(main) : nullptr,
                                      call.IsLeftOut(2) ? CurrentFolder() : StartFolder(*start), *title, *text);
  call.ReturnText(chosen.value_or(std::string{}));
}

constexpr MemberBinding kBindings[] = {
    {Member::GetOpenFilename, GetOpenFilename},
    {Member::GetSaveAsFilename, GetSaveAsFilename},
    {Member::GetFolderName, GetFolderName},
};

}  // namespace

void BindFileDialogMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
