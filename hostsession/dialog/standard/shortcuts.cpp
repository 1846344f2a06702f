// Shortcuts to saved files. The folder is the session's setting; the link starts the host-session program.
#include "hostsession/dialog/standard/shortcuts.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <array>
#include <string>

#include "base/com/ptr.h"
#include "base/text.h"
#include "base/win/module.h"
#include "hostsession/companions/framework/q7rom.h"

namespace q7dlg {

namespace {

// Decides whether and where a saved file gets a shortcut, lets the user change that, and writes
// the link. Two settings of the client's application carry the state: the options dialog stores
// them on OK, and ShortcutPlaceText and CreateFileShortcut read them afresh at each call. The
// options dialog keeps its folder field and its radio buttons in step in both directions, with a
// flag that stops one from setting off the other. CreateFileShortcut does not ask whether
// shortcuts are on, so its caller checks ShortcutsOn first.
enum ShortcutText : UINT {
  kBrowseTitle = 2015,
  kBrowseStatus = 2016,
  kStartMenuGroup = 2017,
  kNoShortcut = 2018,
  kSpecialFolder = 2019,
  kStartMenu = 2020,
  kAnyFolder = 2021,
};
// The four choices must keep consecutive ids: the dialog turns an id into an index of the known
// folders by subtracting kStartMenuChoice, and CheckRadioButton takes the first and last as a
// range.
enum ShortcutControl : int {
  kCreate = 330,
  kFolderField = 340,
  kBrowse = 301,
  kStartMenuChoice = 380,
  kDesktopChoice = 381,
  kProgramsChoice = 382,
  kOtherChoice = 383,
};
// The thousands give the message group and the rest its number: 4060 is message 60 of group 4.
enum Message : UINT { kFolderMissing = 4060, kShortcutFailed = 4061 };
constexpr char kProgram[] = "Q7WIN.EXE";
// The first insert is the transfer command, the second the file, which stands in quotes so that
// its spaces do not split it.
constexpr char kTransferArguments[] =
    "/N /C vcSetNumeric(VC_TRANSFERTYPE, VC_AS400_XFER) /C %s(\"%s\", VC_YES) /C vcExit()";
// The longest path shown whole. It equals 3 + 3 + 40, the length that ShortenedPath makes of any
// longer one.
constexpr size_t kShownPathMost = 46;
constexpr size_t kShownPathTail = 40;
// The icon of the program that a shortcut shows, by script language; a transfer shows its own.
constexpr int kTransferIcon = 9;
// Indexed by the script language setting; languages 1 to 4 give icons 4, 6, 5 and 7.
constexpr int kLanguageIcons[] = {-1, 4, 6, 5, 7};

std::string Text(HMODULE resources, UINT id) { return win::LoadText(resources, id); }

// Brings folders to one form for comparison: "C:\Work\" becomes "C:\Work". Stopping at three
// characters keeps the root "C:\", which would mean another place without its slash.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

// FALSE asks the system not to create the folder; a failure gives an empty text, which callers
// treat as no match.
std::string SpecialFolder(int which) {
  char path[MAX_PATH] = "";
  return SHGetSpecialFolderPathA(nullptr, path, which, FALSE) ? std::string{path} : std::string{};
}

// A folder that shortcuts go to, as the framework core knows it, else as the system does.
std::string CoreFolder(const DialogClient& client, q7::ShortcutFolder which, int system) {
  char path[MAX_PATH] = "";
  if (q7::GetShortcutFolder(client.session, UINT(which), path, sizeof path)) return path;
  return SpecialFolder(system);
}

// Adds a backslash only where the folder lacks one, so "C:\" and "a" give "C:\a", not "C:\\a". An
// empty folder gives the bare name.
std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder + (folder.back() == '\\' ? "" : "\\") + name;
}

std::string ShortcutFolder(const DialogClient& client) {
  char folder[MAX_PATH] = "";
  q7::GetString(client.application, UINT(q7::Setting::ShortcutFolder), folder, sizeof folder);
  return folder;
}

// The text is passed as a pointer within a number, so it must live until the message has been
// formatted. One insert goes in directly; CreateFileShortcut passes three as the address of an
// array.
void Report(const DialogClient& client, HWND owner, UINT message, const std::string& text) {
  q7::ShowCoreMessage(
      client.session, owner,
      q7::FormatCoreMessage(message / 1000, message % 1000, MB_ICONEXCLAMATION | MB_OK, 1, UINT_PTR(text.c_str()), 0));
}

// The four folders of the options dialog: the Start menu's group, the desktop, the programs and another.
struct ShortcutChoices {
  std::array<std::string, 3> folders;
  const DialogClient* client;
  HMODULE resources;
  // Set while the code itself writes the folder field. SetDlgItemTextA brings EN_CHANGE before it
  // returns, and the handler would otherwise match the choice again.
  bool updating = false;
};

void EnableChoices(HWND dialog) {
  const bool on = IsDlgButtonChecked(dialog, kCreate) == BST_CHECKED;
  for (int id : {kStartMenuChoice, kDesktopChoice, kProgramsChoice, kOtherChoice, kFolderField, kBrowse})
    EnableWindow(GetDlgItem(dialog, id), on);
}

// Typing a folder selects the choice whose folder it is, else "another folder".
void MatchChoice(HWND dialog, const ShortcutChoices& choices) {
  // Compares without regard to case or trailing slashes and skips folders that could not be found.
  // The loop runs to its end, so if two known folders are the same, the later one is selected.
  char typed[MAX_PATH] = "";
  GetDlgItemTextA(dialog, kFolderField, typed, sizeof typed);
  int chosen = kOtherChoice;
  for (size_t i = 0; i < choices.folders.size(); ++i) {
    if (!choices.folders[i].empty() &&
        base::EqualsIgnoringCase(WithoutTrailingSlash(typed), WithoutTrailingSlash(choices.folders[i])))
      chosen = kStartMenuChoice + int(i);
  }
  CheckRadioButton(dialog, kStartMenuChoice, kOtherChoice, chosen);
}

INT_PTR CALLBACK ShortcutOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Stored before any control is filled, because filling sends WM_COMMAND back here and that
    // path reads the pointer.
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    auto& choices = *reinterpret_cast<ShortcutChoices*>(lParam);
    choices.updating = true;
    SetDlgItemTextA(dialog, kFolderField, ShortcutFolder(*choices.client).c_str());
    choices.updating = false;
    CheckDlgButton(dialog, kCreate, ShortcutsOn(*choices.client) ? BST_CHECKED : BST_UNCHECKED);
    MatchChoice(dialog, choices);
    EnableChoices(dialog);
    return TRUE;
  }
  auto* choices = reinterpret_cast<ShortcutChoices*>(GetWindowLongPtrA(dialog, DWLP_USER));
  // Messages that come before WM_INITDIALOG find no pointer yet and are left to the system.
  if (!choices || message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  switch (id) {
    case kCreate:
      EnableChoices(dialog);
      return TRUE;
    case kStartMenuChoice:
    case kDesktopChoice:
    case kProgramsChoice:
      if (code == BN_CLICKED) {
        // With the flag set, the button just clicked stays selected even when another known folder
        // has the same path; matching again could move the selection.
        choices->updating = true;
        SetDlgItemTextA(dialog, kFolderField, choices->folders[size_t(id - kStartMenuChoice)].c_str());
        choices->updating = false;
      }
      return TRUE;
    case kFolderField:
      if (code == EN_CHANGE && !choices->updating) MatchChoice(dialog, *choices);
      return TRUE;
    case kBrowse: {
      char typed[MAX_PATH] = "";
      GetDlgItemTextA(dialog, kFolderField, typed, sizeof typed);
      std::string folder = typed;
      // The flag is left clear here on purpose of the match: the new text sends EN_CHANGE, and
      // MatchChoice then selects the button that fits the browsed folder.
      if (BrowseForFolder(dialog, choices->resources, folder)) SetDlgItemTextA(dialog, kFolderField, folder.c_str());
      return TRUE;
    }
    case IDOK: {
      char typed[MAX_PATH] = "";
      GetDlgItemTextA(dialog, kFolderField, typed, sizeof typed);
      const bool on = IsDlgButtonChecked(dialog, kCreate) == BST_CHECKED;
      // Both settings are written whatever the check box says, so the folder is kept for the day
      // shortcuts are turned on again. The folder is not tested here; CreateFileShortcut creates
      // it when it is absent.
      q7::SetNumber(choices->client->application, UINT(q7::Setting::CreateShortcut), on ? 1 : 0);
      q7::SetString(choices->client->application, UINT(q7::Setting::ShortcutFolder), typed);
      EndDialog(dialog, 1);
      return TRUE;
    }
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

// What the folder browser starts with: the folder shown first and the status line's text until one is chosen.
struct FolderBrowse {
  std::string start;
  std::string status;
};

int CALLBACK BrowseProc(HWND window, UINT message, LPARAM lParam, LPARAM data) {
  const auto* browse = reinterpret_cast<const FolderBrowse*>(data);
  if (message == BFFM_INITIALIZED) {
    SendMessageA(window, BFFM_SETSTATUSTEXTA, 0, LPARAM(browse->status.c_str()));
    // TRUE says that the selection is given as a path and not as an item list.
    if (!browse->start.empty()) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, LPARAM(browse->start.c_str()));
  }
  if (message == BFFM_SELCHANGED) {
    char path[MAX_PATH] = "";
    // An item without a file system path leaves the status line as it was.
    if (SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lParam), path))
      SendMessageA(window, BFFM_SETSTATUSTEXTA, 0, LPARAM(ShortenedPath(path).c_str()));
  }
  return 0;
}

}  // namespace

bool ShortcutsOn(const DialogClient& client) {
  return q7::GetNumber(client.application, UINT(q7::Setting::CreateShortcut)) == 1;
}

std::string ShortcutPlaceText(const DialogClient& client, HMODULE resources, bool off) {
  if (off || !ShortcutsOn(client)) return Text(resources, kNoShortcut);
  const std::string folder = WithoutTrailingSlash(ShortcutFolder(client));
  const auto same = [&folder](int which) {
    const std::string special = WithoutTrailingSlash(SpecialFolder(which));
    return !special.empty() && base::EqualsIgnoringCase(folder, special);
  };
  const std::string startMenu = WithoutTrailingSlash(SpecialFolder(CSIDL_STARTMENU));
  // Tested before the other folders, so a programs folder inside the Start menu gets the Start
  // menu's text. That text is returned as it stands, without the folder.
  if (!startMenu.empty() && base::StartsWithIgnoringCase(folder, startMenu)) return Text(resources, kStartMenu);
  const std::string format =
      Text(resources, same(CSIDL_DESKTOPDIRECTORY) || same(CSIDL_PROGRAMS) ? kSpecialFolder : kAnyFolder);
  char line[2 * MAX_PATH] = "";
  wsprintfA(line, format.c_str(), folder.c_str());
  return line;
}

bool RunShortcutOptions(const DialogClient& client, HWND owner) {
  // The dialog template and the texts come from the session's resource module; without it nothing
  // can be shown.
  const HMODULE resources = q7::GetResourceModule(client.session);
  if (!resources) return false;
  ShortcutChoices choices{};
  choices.client = &client;
  choices.resources = resources;
  // The order must follow the radio ids: Start menu group, desktop, programs group. The desktop
  // has no group folder of its own.
  choices.folders[0] =
      Join(CoreFolder(client, q7::ShortcutFolder::StartMenu, CSIDL_STARTMENU), Text(resources, kStartMenuGroup));
  choices.folders[1] = CoreFolder(client, q7::ShortcutFolder::Desktop, CSIDL_DESKTOPDIRECTORY);
  char group[64] = "";
  q7::LoadCoreString(client.session, Q7_GROUP_SHELL, 1, group, sizeof group);
  choices.folders[2] = Join(CoreFolder(client, q7::ShortcutFolder::Programs, CSIDL_PROGRAMS), group);
  // choices may live on the stack because the call is modal. A cancel gives 0 and a failed start
  // -1, so only OK counts as true.
  return DialogBoxParamA(resources, "SHORTCUTOPTIONSDLG", owner, ShortcutOptionsProc, LPARAM(&choices)) == 1;
}

bool BrowseForFolder(HWND owner, HMODULE resources, std::string& folder) {
  const std::string title = Text(resources, kBrowseTitle);
  BROWSEINFOA browse{};
  browse.hwndOwner = owner;
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_STATUSTEXT | BIF_RETURNONLYFSDIRS;
  browse.lpfn = BrowseProc;
  // The callback reads this through lParam while the browser is open, so it must stay alive until
  // SHBrowseForFolderA returns.
  const FolderBrowse data{folder, Text(resources, kBrowseStatus)};
  browse.lParam = LPARAM(&data);
  LPITEMIDLIST chosen = SHBrowseForFolderA(&browse);
  if (!chosen) return false;
  char path[MAX_PATH] = "";
  const bool found = SHGetPathFromIDListA(chosen, path);
  // The item list belongs to this function and is freed before the result is tested, so a choice
  // without a path does not leak it. The caller's folder changes only on success.
  CoTaskMemFree(chosen);
  if (found) folder = path;
  return found;
}

std::string ShortenedPath(const std::string& path) {
  if (path.size() <= kShownPathMost) return path;
  // A path of 60 characters keeps 3 + 40 of them, loses the 17 between and comes out 46 long.
  return path.substr(0, 3) + "..." + path.substr(path.size() - kShownPathTail);
}

bool CreateFileShortcut(const DialogClient& client, HWND owner, const std::string& file, bool transfer, bool send) {
  const std::string folder = ShortcutFolder(client);
  // A missing folder is created with its parents; an empty setting or a failed creation is
  // reported and ends the work before COM is touched.
  if (folder.empty() || (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES &&
                         SHCreateDirectoryExA(owner, folder.c_str(), nullptr) != ERROR_SUCCESS)) {
    Report(client, owner, kFolderMissing, folder);
    return false;
  }
  const size_t slash = file.find_last_of("\\/");
  const std::string fileFolder = slash == std::string::npos ? std::string{} : file.substr(0, slash);
  std::string title = slash == std::string::npos ? file : file.substr(slash + 1);
  // Only the last extension goes: "C:\Data\a.b.txt" gives the title "a.b". A dot in first place is
  // kept, so ".profile" does not become empty.
  if (const size_t dot = title.rfind('.'); dot != std::string::npos && dot > 0) title.resize(dot);
  char program[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string target = program;
  const size_t programSlash = target.find_last_of('\\');
  // The link starts kProgram from the folder of the running executable, whichever program that is.
  target = Join(programSlash == std::string::npos ? std::string{} : target.substr(0, programSlash), kProgram);
  const std::string shortcut = Join(folder, title + ".lnk");
  // The file dialog has started COM on this thread already; this only holds it for callers without one.
  struct ComUse {
    HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComUse() {
      // S_FALSE, COM already started on this thread, counts as success and needs its own
      // CoUninitialize; a failed start must not have one.
      if (SUCCEEDED(started)) CoUninitialize();
    }
  } comUse;
  // Declared after comUse so that it is destroyed first: the link has to be released while COM is
  // still up.
  com::Ptr<IShellLinkA> link;
  bool written =
      SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.PutVoid()));
  if (written) {
    link->SetPath(target.c_str());
    link->SetDescription(title.c_str());
    link->SetWorkingDirectory(fileFolder.c_str());
    if (transfer) {
      char arguments[3 * MAX_PATH] = "";
      // wsprintfA does not know the room. The fixed text and the longer command take 94
      // characters, so a path below MAX_PATH stays well within the 780.
      wsprintfA(arguments, kTransferArguments, send ? "vcPcsSendFile" : "vcPcsReceiveFile", file.c_str());
      link->SetArguments(arguments);
      link->SetShowCmd(SW_SHOWMINNOACTIVE);
      link->SetIconLocation(target.c_str(), kTransferIcon);
    } else {
      const LONG language = q7::GetNumber(client.application, UINT(q7::Setting::ScriptLanguage));
      // The range is tested before the table is read: language 2 gives icon 6, while 0 or 5 gives
      // -1.
      const int icon = language >= 1 && language < LONG(std::size(kLanguageIcons)) ? kLanguageIcons[language] : -1;
      // The quotes keep a path with spaces together as one argument.
      link->SetArguments(("\"" + file + "\"").c_str());
      link->SetIconLocation(target.c_str(), icon);
    }
    const auto persist = com::Query<IPersistFile>(link.Get());
    wchar_t wide[MAX_PATH] = L"";
    MultiByteToWideChar(CP_ACP, 0, shortcut.c_str(), -1, wide, MAX_PATH);
    written = persist && SUCCEEDED(persist->Save(wide, TRUE));
  }
  // Reached both when the link object could not be created and when saving failed; the three
  // strings outlive the call that reads their pointers.
  if (!written) {
    const UINT_PTR inserts[] = {UINT_PTR(title.c_str()), UINT_PTR(target.c_str()), UINT_PTR(shortcut.c_str())};
    q7::ShowCoreMessage(
        client.session, owner,
        q7::FormatCoreMessage(kShortcutFailed / 1000, kShortcutFailed % 1000, MB_ICONEXCLAMATION | MB_OK,
                              UINT(std::size(inserts)), UINT_PTR(inserts), 0));
  }
  return written;
}

}  // namespace q7dlg
