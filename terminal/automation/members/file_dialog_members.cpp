// Members that let the user choose a file or a folder.
#include <windows.h>

#include <commdlg.h>

#include <algorithm>

#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/resources/common_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/services/shell_items.h"

namespace terminal::automation {
namespace {

constexpr char kAllFiles[] = "All files (*.*),*.*";

struct DialogTexts {
  std::string initial;
  std::string filter;
  int index = 1;
  std::string title;
  std::string button;
};

// The arguments from `first` on: [InitialFilename,] FileFilter, FilterIndex, Title, ButtonText.
std::optional<DialogTexts> ConvertDialogArguments(Call& call, bool withInitial) {
  DialogTexts texts;
  int at = 0;
  if (withInitial) {
    const auto initial = OptionalText(call, at++);
    if (!initial) return std::nullopt;
    texts.initial = initial->substr(0, MAX_PATH - 1);
  }
  const auto filter = OptionalText(call, at++, kAllFiles);
  const auto index = OptionalInteger(call, at++, 1);
  const auto title = OptionalText(call, at++, LoadLangString(IDS_PROGRAM_NAME));
  const auto button = OptionalText(call, at++);
  if (!filter || !index || !title || !button) return std::nullopt;
  // The filter's pairs are separated by commas, which the dialog wants as zeros.
  texts.filter = *filter;
  std::ranges::replace(texts.filter, ',', '\0');
  texts.filter += std::string(2, '\0');
  texts.index = std::max(*index, 1);
  texts.title = *title;
  texts.button = *button;
  return texts;
}

UINT_PTR CALLBACK ButtonHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return 0;
  const auto* request = reinterpret_cast<const OPENFILENAMEA*>(lParam);
  const auto* button = reinterpret_cast<const std::string*>(request->lCustData);
  if (button && !button->empty())
    SendMessageA(GetParent(dialog), CDM_SETCONTROLTEXT, IDOK, reinterpret_cast<LPARAM>(button->c_str()));
  return 0;
}

void FileDialog(Call& call, bool save) {
  const auto texts = ConvertDialogArguments(call, save);
  if (!texts) return call.Raise(AutomationError::TypeMismatch);
  char file[MAX_PATH] = "";
  texts->initial.copy(file, sizeof file - 1);
  OPENFILENAMEA request{.lStructSize = sizeof request};
  request.hwndOwner = MainWindow();
  request.lpstrFilter = texts->filter.c_str();
  request.nFilterIndex = static_cast<DWORD>(texts->index);
  request.lpstrFile = file;
  request.nMaxFile = sizeof file;
  request.lpstrTitle = texts->title.c_str();
  request.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_EXPLORER |
                  (save ? OFN_NOTESTFILECREATE : OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
  request.lCustData = reinterpret_cast<LPARAM>(&texts->button);
  request.lpfnHook = ButtonHook;
  const bool chosen = save ? GetSaveFileNameA(&request) : GetOpenFileNameA(&request);
  call.ReturnText(chosen ? std::string(file) : std::string{});
}

void GetOpenFilename(Call& call) { FileDialog(call, false); }
void GetSaveAsFilename(Call& call) { FileDialog(call, true); }

void GetFolderName(Call& call) {
  const auto title = OptionalText(call, 0, LoadLangString(IDS_PROGRAM_NAME));
  const auto text = OptionalText(call, 1);
  const auto start = OptionalText(call, 2);
  if (!title || !text || !start) return call.Raise(AutomationError::TypeMismatch);
  call.ReturnText(BrowseForFolder(MainWindow(), *start, *title, *text).value_or(std::string{}));
}

constexpr MemberBinding kBindings[] = {
    {Member::GetOpenFilename, GetOpenFilename},
    {Member::GetSaveAsFilename, GetSaveAsFilename},
    {Member::GetFolderName, GetFolderName},
};

}  // namespace

void BindFileDialogMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
