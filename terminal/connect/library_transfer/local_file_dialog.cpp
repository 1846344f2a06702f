#include "terminal/connect/library_transfer/local_file_dialog.h"

#include <windows.h>

#include <dlgs.h>

#include <algorithm>

#include "base/path.h"
#include "base/text.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/connect/files/file_commands.h"
#include "terminal/connect/host_transfer/host_transfer.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/resources/host_transfer_ids.h"
#include "terminal/resources/library_transfer_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/file_dialog.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

// The system's dialog would take a wildcard as a filter, and refuse a list as a file that does not exist.
class LocalFileDialog final : public FileDialog {
 public:
  std::string typedNames;

 private:
  void OnReady() override {
    // A template that carries the shortcut box of the settings dialogs has no use for it here.
    if (const win::Control shortcut = Item(IDC_SAVE_SHORTCUT)) {
      shortcut.Show(false);
      shortcut.Enable(false);
    }
  }

  bool OnMessage(UINT message, WPARAM wParam, LPARAM) override {
    if (save || message != WM_COMMAND || LOWORD(wParam) != IDOK) return false;
    const std::string typed = TypedPath();
    const std::vector<std::string> paths = SplitLocalNames(typed);
    const auto exists = [](const std::string& path) { return !filk::MatchingFiles(path).empty(); };
    const bool several = paths.size() > 1 || (filk::HasWildcards(typed) && Item(edt1).Text() != "*.*");
    if (!several || !std::ranges::all_of(paths, exists)) return false;
    typedNames = typed;
    PostMessageA(Dialog(), WM_COMMAND, IDCANCEL, 0);
    return true;
  }
};

}  // namespace

bool RunTransferDialog(bool send, bool keepName) {
  const auto protocol = GetSettingAs<TransferProtocol>(SettingId::TransferProtocol);
  LocalFileDialog dialog;
  dialog.save = !send;
  dialog.olderStyle = true;
  // The local name is the setting's from here on: a cancelled dialog leaves it as proposed.
  if (keepName) {
    SetSettingText(SettingId::LocalFileName,
                   filk::FullName(DeriveLocalName(GetSettingString(SettingId::HostFileName))));
  } else if (protocol != TransferProtocol::Zmodem) {
    SetSettingText(SettingId::LocalFileName, "");
  }
  dialog.name = GetSettingString(SettingId::LocalFileName);
  dialog.folder = base::JoinPath(GetCurrentDirectoryLower(), "");
  dialog.title = LoadLangString(send ? IDS_SEND_FILE_TITLE : IDS_RECEIVE_FILE_TITLE);
  dialog.filterId = FilterForShell(IDS_ALL_FILES_FILTER_PLAIN);
  if (!send && protocol == TransferProtocol::OldZyv) dialog.flags = OFN_OVERWRITEPROMPT;
  bool chose = false;
  {
    // Whatever the dialog makes the owner of messages while it is open, the earlier owner returns afterwards.
    const auto keptOwner = UseDialogOwner(DialogOwner());
    chose = dialog.Run(MainWindow());
  }
  if (!chose && dialog.typedNames.empty()) return false;
  const std::string& chosen = dialog.typedNames.empty() ? dialog.name : dialog.typedNames;
  SetSettingText(SettingId::LocalFileName, chosen);
  SetTransferDirectories(chosen);
  return true;
}

std::vector<std::string> SplitLocalNames(const std::string& text) {
  const std::string_view typed = base::FileNameOf(text);
  const std::string folder = text.substr(0, text.size() - typed.size());
  const std::vector<std::string_view> words = base::SplitWords(typed, " ,");
  std::vector<std::string> paths;
  for (size_t first = 0, last; first < words.size(); first = last + 1) {
    const auto path = [&] {
      return folder + std::string{words[first].data(), words[last].data() + words[last].size()};
    };
    for (last = words.size() - 1; last > first && !filk::Exists(path());) --last;
    paths.push_back(path());
  }
  return paths;
}

}  // namespace terminal
