/*
 * Settles where shortcuts to session documents go, and makes them. The folder comes from the
 * ShortcutFolder setting or, while that is empty, from the site's default; the dialog, the line of
 * text for the save dialog and the making of a shortcut all ask the same helper, so they agree.
 * The dialog stores the two settings on OK and may create the folder. Links are made by
 * CreateDocumentShortcut, which creates the folder itself when it is not there.
 */
#include "terminal/settings/documents/shortcuts.h"

#include <shlobj.h>

#include <algorithm>
#include <array>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/usek6x/product_registry.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"
#include "terminal/services/program_groups.h"
#include "terminal/services/shell_items.h"

namespace terminal {
namespace {

using Id = SettingId;

constexpr DWORD kShortcutFolderHelp = 532;

// A drive's root keeps its backslash: "C:\" stays as it is, since "C:" alone means the current
// folder of that drive, while "C:\Links\" becomes "C:\Links".
std::string WithoutLastBackslash(std::string_view folder) {
  return std::string(folder.ends_with(":\\") ? folder : base::TrimRight(folder, "\\"));
}

std::string DefaultFolder() { return GetSettingDefaultText(Id::ShortcutFolder, DefaultSet::Site); }

std::string ShortcutFolder() {
  const std::string folder = GetSettingString(Id::ShortcutFolder);
  return WithoutLastBackslash(folder.empty() ? DefaultFolder() : folder);
}

// The folder for all users comes first; the user's own serves where the system names no shared
// one.
std::string SharedOrOwn(int shared, int own) {
  const std::string folder = ShellFolder(shared);
  return folder.empty() ? ShellFolder(own) : folder;
}

bool LiesIn(const std::string& folder, std::initializer_list<int> places) {
  for (const int place : places) {
    // A place without a folder is passed over, since any path starts with an empty root.
    if (const std::string root = ShellFolder(place); !root.empty() && base::StartsWithIgnoringCase(folder, root))
      return true;
  }
  return false;
}

// Finds out by beginning a file in the folder instead of asking for access rights.
bool IsWritable(const std::string& folder) {
  return static_cast<bool>(win::FileReplacement(base::JoinPath(folder, "probe")));
}

class ShortcutFolderDialog : public HelpedDialog {
 public:
  ShortcutFolderDialog() : HelpedDialog(IDD_SHORTCUT_FOLDER, kShortcutFolderHelp) {}

 private:
  static std::string ProgramsFolder() {
    const auto group = usek::ReadRegistryText(usek::RegistryScope::User, "Kesta", "IconFolder");
    return base::JoinPath(SharedOrOwn(CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS),
                          group.value_or(LoadLangString(IDS_PROGRAM_NAME)));
  }

  void OnInit() override {
    Item(IDC_SHORTCUT_CREATE).SetChecked(IsSettingOn(Id::CreateShortcut));
    Item(IDC_SHORTCUT_CREATE).Enable(IsSettingModifiable(Id::CreateShortcut));
    Item(IDC_SHORTCUT_PATH).LimitText(MAX_PATH - 2);
    Item(IDC_SHORTCUT_PATH).SetText(ShortcutFolder());
    // Setting the check mark sends no click, so the handler is called by hand to enable or grey
    // the controls that depend on the box.
    OnCommand(IDC_SHORTCUT_CREATE, BN_CLICKED);
  }

  void OnCommand(int id, int code) override {
    const win::Control path = Item(IDC_SHORTCUT_PATH);
    if (id == IDC_SHORTCUT_CREATE) {
      // Relies on the ids of the dependent controls running without a gap from
      // IDC_SHORTCUT_DEFAULT to IDC_SHORTCUT_PATH.
      for (int control = IDC_SHORTCUT_DEFAULT; control <= IDC_SHORTCUT_PATH; ++control)
        Item(control).Enable(Item(id).Checked());
    } else if (id >= IDC_SHORTCUT_DEFAULT && id < IDC_SHORTCUT_OTHER) {
      // The new text raises EN_CHANGE, and the branch below then marks the matching button.
      path.SetText(places_[static_cast<size_t>(id - IDC_SHORTCUT_DEFAULT)]);
    } else if (id == IDC_SHORTCUT_PATH && code == EN_CHANGE) {
      const auto same = [&](const std::string& place) {
        return base::EqualsIgnoringCase(place, WithoutLastBackslash(path.Text()));
      };
      // The index is 0 to 2 for a known place and 3 when none matches, which marks the button for
      // another folder.
      const auto place = static_cast<int>(std::ranges::find_if(places_, same) - places_.begin());
      CheckRadioButton(Hwnd(), IDC_SHORTCUT_DEFAULT, IDC_SHORTCUT_OTHER, IDC_SHORTCUT_DEFAULT + place);
    } else if (id == IDC_SHORTCUT_BROWSE) {
      const auto chosen = BrowseForFolder(Hwnd(), path.Text(), LoadLangString(IDS_BROWSE_FOLDER_TITLE),
                                          LoadLangString(IDS_BROWSE_SHORTCUT_PROMPT));
      if (chosen) path.SetText(*chosen);
    }
  }

  bool OnOk() override {
    const bool create = Item(IDC_SHORTCUT_CREATE).Checked();
    // The folder is stored whether shortcuts are made now or not, so it is one that they can be made in.
    const std::string folder = WithoutLastBackslash(Item(IDC_SHORTCUT_PATH).Text());
    if (!folder.empty() && !win::FolderExists(folder)) {
      if (ShowMessage(IDS_CREATE_FOLDER, Question(Buttons::OkCancel), {folder}) != Answer::Ok) return false;
      // The result is not looked at here: a folder that could not be made fails the check for
      // writing that follows.
      win::CreateFolders(folder);
    }
    if (folder.empty() || !IsWritable(folder)) {
      ShowMessage(IDS_FOLDER_NOT_WRITABLE, kError, {folder});
      return false;
    }
    SetSettingText(Id::ShortcutFolder, folder);
    SetSetting(Id::CreateShortcut, create);
    return true;
  }

  // In the order of their radio buttons.
  const std::array<std::string, 3> places_ = {
      DefaultFolder(), SharedOrOwn(CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_DESKTOPDIRECTORY), ProgramsFolder()};
};

}  // namespace

std::string ShortcutLineText() {
  const std::string folder = ShortcutFolder();
  if (!IsSettingOn(Id::CreateShortcut) || folder.empty()) return LoadLangString(IDS_SHORTCUT_PLAIN);
  // The desktop is asked for first; a folder in neither the desktop nor the start menu is named by
  // its last part alone.
  const UINT text = LiesIn(folder, {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY}) ? IDS_SHORTCUT_ON_DESKTOP
                    : LiesIn(folder, {CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU})             ? IDS_SHORTCUT_IN_START_MENU
                                                                                            : IDS_SHORTCUT_IN_FOLDER;
  return LoadLangString(text, {std::string(base::FileNameOf(folder))});
}

// Does not look at CreateShortcut: whether a shortcut is wanted is for the caller to ask.
void CreateDocumentShortcut(const std::string& document) {
  const std::string folder = ShortcutFolder();
  if (folder.empty()) return;
  // The older shell has no folders of shortcuts; its Program Manager keeps the folder's name as a group.
  if (!App().mode.Has(AppMode::NewShell)) {
    AddProgramGroupItem(std::string(base::FileNameOf(folder)), document, std::string(base::StemOf(document)));
    return;
  }
  // The desktop gets a link to the default folder only when that folder has just been made, so
  // further documents add no second one.
  if (!win::FolderExists(folder) && win::CreateFolders(folder) && base::EqualsIgnoringCase(folder, DefaultFolder())) {
    CreateShellLink(folder, SharedOrOwn(CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_DESKTOPDIRECTORY),
                    std::string(base::FileNameOf(folder)));
  }
  CreateShellLink(document, folder, std::string(base::StemOf(document)));
}

void ShowShortcutFolderDialog(HWND owner) { ShortcutFolderDialog().RunModal(owner); }

}  // namespace terminal
