// The file dialogs of a host session: one table of dialog kinds, each with its title, open or save mode, flags and
// file classes, around the system's Open and Save As dialogs.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/win/module.h"
#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/dialog/containers/pointer_map.h"
#include "hostsession/dialog/q7dialog.h"
#include "hostsession/dialog/standard/file_request.h"
#include "hostsession/dialog/standard/shortcuts.h"
#include "hostsession/dialog/standard/standard_dialogs.h"

namespace q7dlg {

namespace {

struct FileClass {
  UINT filter;
  UINT extension;
  DWORD code;
  int commandKind;  // -1 for none
  bool mayGrow;     // a file of the class, as a log, can be added to instead of replaced
};

constexpr FileClass kClasses[] = {
    {10000, 10002, 1, 26, false},   {10016, 10018, 2, 27, false},   {10032, 10034, 3, 28, false},
    {10048, 10050, 4, 29, false},   {10064, 10066, 5, 30, false},   {10080, 10082, 32, 31, false},
    {10096, 10098, 8, 32, false},   {10112, 10114, 9, 33, false},   {10128, 10130, 10, 34, false},
    {10144, 10146, 31, 35, false},  {10160, 10162, 30, 36, false},  {10176, 10178, 0, -1, false},
    {10208, 10210, 0, -1, false},   {10336, 10338, 100, -1, false}, {10352, 10354, 101, -1, false},
    {10368, 10370, 102, -1, false}, {10384, 10386, 103, -1, false}, {10400, 10402, 104, -1, false},
    {10416, 10418, 0, -1, false},   {10432, 10434, 11, 37, true},   {10448, 10450, 1, 26, false},
    {10464, 10466, 0, -1, false},   {10480, 10482, 0, 21, false},   {10224, 10226, 36, 38, false},
    {10240, 10242, 35, 39, false},  {10272, 10274, 37, 40, false},  {10288, 10290, 38, 41, false},
    {10496, 10498, 41, 42, false},
};

struct Kind {
  UINT title;
  bool save;
  DWORD flags;
  std::vector<int> classes;
  const char* customTemplate = nullptr;  // after the prefix "R32"
};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = [] {
    std::vector<Kind> rows = {
        {9000, false, 0x1074, {0, 1, 2, 3, 4, 23}, "FILEOPEN"},
        {9016, true, 0x874, {0, 1, 2, 3, 4, 23}, "FILESAVEAS"},
        {9032, false, 0x1074, {6}, "FILEOPENRUN"},
        {9048, false, 0x1074, {6}, "FILEEDITSCRIPT"},
        {9064, true, 0x1074, {6, 7, 8}, "FILEOPENRECSAVE"},
        {9080, true, 0x834, {9, 10}},
        {9096, false, 0x1074, {9, 10}, "FILEPLAYBACKTRACE"},
        {9656, true, 0x874, {25}, "FILESAVEDISPLAY"},
        {9112, false, 0x1074, {6}, "FILEOPENRUN"},
        {9128, false, 0x1034, {11}},
        {9144, false, 0x1034, {12}},
        {9160, false, 0x1074, {5}, "PCSFILEOPEN"},
        {9176, true, 0x874, {5}, "PCSFILESAVEAS"},
        {9192, false, 0x1034, {16, 15, 14, 13}},
        {9208, true, 0x834, {17}},
        {9224, false, 0x1034, {0, 24}},
        {9240, true, 0x834, {18}},
        {9256, true, 0x834, {19}},
        {9272, false, 0x1034, {20, 1, 2, 3, 4, 23, 5, 6}},
        {9288, true, 0x834, {0, 1, 2, 3, 4, 5, 6}},
        {9304, false, 0x1034, {21}},
        {9320, true, 0x834, {22}},
        {9336, false, 0x1034, {26}},
        {9352, true, 0x834, {26}},
        {9368, false, 0x1074, {27}},
        {9384, true, 0x874, {27}},
    };
    const UINT singles[] = {9400, 9416, 9448, 9464, 9480, 9496, 9512, 9544, 9560, 9576, 9592};
    for (int i = 0; i < 11; ++i) rows.push_back({singles[i], true, 0x834, {i}});
    const UINT more[] = {9608, 9624, 9640, 9672, 9688, 9704};
    const int moreClasses[] = {19, 23, 24, 25, 26, 27};
    for (int i = 0; i < 6; ++i) rows.push_back({more[i], true, 0x834, {moreClasses[i]}});
    return rows;
  }();
  return kinds;
}

enum DialogKind : int {
  kOpenSettings = 0,
  kSaveSettings = 1,
  kRunScript = 2,
  kEditScript = 3,
  kRecordScript = 4,
  kSaveTrace = 5,
  kPlaybackTrace = 6,
  kSaveDisplay = 7,
  kFontFile = 9,
  kReceiveFile = 12,
  kSaveTransferList = 14,
  kOpenProfileItem = 18,
  kSaveProfileItem = 19,
  kPickScript = 8,  // the script of a setting or of a typed line, with arguments only where the session takes them
};
// Controls of the custom templates.
enum TemplateControl : int {
  kPlaceText = 210,
  kShortcutOptions = 211,
  kArgumentsLabel = 230,
  kArguments = 231,
  kDirection = 359,
  kFormatLabel = 346,
  kFormat = 347,
  kPartLabel = 348,
  kPart = 349,
  kReplace = 350,
};
enum DisplayText : UINT { kFirstFormatText = 222, kFormatTexts = 3, kFirstPartText = 180, kPartTexts = 2 };
// The controls that opening settings, recording a script and playing a trace back add.
enum KindControl : int {
  kOnePlace = 205,
  kRecordButton = 200,
  kPauseButton = 220,
  kRecordKeys = 221,
  kRecordWaits = 222,
  kRecordMouse = 223,
  kNoFile = 224,
  kUseAsScript = 225,
  kResumeButton = 235,
  kIntoWindow = 240,
};
// The option words that the dialogs keep for a client.
enum OptionWord : int {
  kNoFileWord = 0,
  kWaitsWord = 1,
  kMouseWord = 2,
  kPausedWord = 3,
  kResumedWord = 5,
  kEndedItselfWord = 6,
};
constexpr int kRecordedScriptsRow = 6;  // the class row whose files a recording can fill
constexpr int kTraceFilesRow = 9;       // the class row whose traces play back into a window
constexpr UINT kOnePlaceOffered = UINT(q7::Setting::OnePlaceOffered);
constexpr UINT kPlaybackToWindow = UINT(q7::Setting::PlaybackToWindow);
constexpr UINT kScriptFile = UINT(q7::Setting::ScriptFile);
constexpr UINT kRecordingDepth = 114;  // a recording nested this deep takes in nothing more
constexpr LONG kDeepestRecording = 40;
constexpr UINT kDocumentState = 456;
constexpr LONG kDocumentClosing = 3;  // a document that is closing cannot stop its recording
// System controls that no-file mode turns off, besides the toolbar.
constexpr int kSystemHelpButton = 0x40e;
constexpr LONG kStackGap = 4;  // pixels between stacked buttons, at least
// The font files of the newer look add the .fnt files to the filter.
constexpr UINT kNewLookFontFilter = 10192;
constexpr UINT kNewLookFontPattern = 10194;
// Kind 8 lets the user give a script arguments only while the session offers them.
constexpr UINT kArgumentsOffered = 51;
// The folder of an opened settings file is remembered unless the session keeps settings files in one place.
constexpr UINT kSettingsInOnePlace = 316;
constexpr UINT kUserLanguage = 244;
constexpr LONG kLanguageWithOwnFonts = 5;
// The controls of the custom templates that have context help, with the topic of each, ended by a zero pair; a
// control of a template that shows none has no topic (-1).
constexpr DWORD kNoTopic = DWORD(-1);
constexpr DWORD kControlHelp[] = {
    205,  1305,     210,  1310, 211,  1311, 358,  kNoTopic, 359,  1359, 220,  1320, 221,  1321, 222,
    1322, 223,      1323, 224,  1324, 225,  1325, 230,      1330, 231,  1331, 235,  1335, 240,  1340,
    345,  kNoTopic, 346,  1346, 347,  1347, 348,  1348,     349,  1349, 350,  1350, 0,    0,
};
// The display can be written in another form only where the terminal offers one.
constexpr UINT kFormsOffered = 399;
constexpr LONG kFormsLanguage = 1;
enum DirectionText : UINT { kReceiveText = 2025, kSendText = 2026 };
constexpr int kDirectionWord = 8;
// Controls of the system dialog that the custom part lines up with.
enum SystemControl : int { kNameLabel = 0x442, kNameField = 0x47c };
// Texts of the buttons that some kinds rename.
enum ButtonText : UINT { kStopText = 2000, kRunText = 3000, kEditText = 3001 };

constexpr size_t kNameRoom = 260;
constexpr size_t kTitleRoom = 64;
constexpr size_t kCaptionRoom = 16;
constexpr size_t kPatternRoom = 80;
constexpr UINT kOverwriteGroup = 17;
constexpr UINT kReadOnlyMessage = 4033;
constexpr int kReplaceAnswer = IDYES;
constexpr int kAddAnswer = IDNO;
enum OverwriteQuestion : UINT { kReplaceOrAddQuestion = 3, kReplaceQuestion = 4 };
// What a save hands back: a name to write to, a new file or one to add to, or one that the user agreed to replace.
enum SaveResult : DWORD { kNewFile = 1, kReplacedFile = 2 };
constexpr int kKindCount = 47;
constexpr int kCancelledWord = 7;
constexpr UINT kCancelCode = 4390;
constexpr DWORD kPlainSettingsFile = 5;
// Opening settings recognises the host type of a settings file by its extension while the session lists files by
// host type; the framework's own settings and the plain files are recognised without the list.
constexpr UINT kHostTypeList = UINT(q7::Setting::HostTypeList);
constexpr UINT kOwnSettingsType = 1;
constexpr int kSettingsRow = 0;  // the class row of the settings files
constexpr UINT kTypeFilesRoom = 261;
constexpr int kClearedWords[] = {3, 5, 6, 7};
constexpr UINT kNoHelpTopic = 0;

// What the dialogs remember for a client: the last filter of each kind and the last folder of each file class.
struct ClientMemory {
  std::array<int, kKindCount> lastFilter{};
  std::map<DWORD, std::string> classFolder;
  std::array<DWORD, 9> options{};
};

std::map<const DialogClient*, ClientMemory>& Memory() {
  static std::map<const DialogClient*, ClientMemory> memory;
  return memory;
}

std::string Text(HMODULE module, UINT id) { return win::LoadText(module, id); }

// The name fields of the running Open Settings dialogs, each with its dialog, for the subclass that follows typing.
PointerMap& NameEdits() {
  static PointerMap edits;
  return edits;
}

struct HostTypeExtension {
  DWORD type;
  std::string extension;
};

// For each host type the core lists, but the framework's own and the plain one, the extensions of its settings files:
// every text after a dot and before a ";" of its description.
std::vector<HostTypeExtension> HostTypeExtensions(SessionId session) {
  std::vector<HostTypeExtension> list;
  const UINT count = q7::CountHostTypes(session);
  for (UINT index = 0; index < count; ++index) {
    const UINT type = q7::GetHostType(session, index);
    if (type == 0 || type == kOwnSettingsType || type == kPlainSettingsFile) continue;
    char files[kTypeFilesRoom] = "";
    q7::GetHostTypeFiles(session, type, files, sizeof files);
    const std::string_view text = files;
    for (size_t dot = text.find('.'); dot != std::string_view::npos; dot = text.find('.', dot + 1)) {
      const size_t end = text.find(';', dot + 1);
      if (end == std::string_view::npos) break;
      if (end > dot + 1) list.push_back({type, std::string{text.substr(dot + 1, end - dot - 1)}});
      dot = end;
    }
  }
  return list;
}

// The first filter's patterns take the extensions too, and so does its description where it lists its patterns.
std::string WithHostTypes(const std::string& filter, const std::vector<HostTypeExtension>& list) {
  std::string added;
  for (const HostTypeExtension& entry : list) added += ";*." + entry.extension;
  const size_t bar = filter.find('|');
  if (added.empty() || bar == std::string::npos) return filter;
  const size_t patternsEnd = filter.find('|', bar + 1);
  std::string description = filter.substr(0, bar);
  std::string patterns =
      filter.substr(bar + 1, (patternsEnd == std::string::npos ? filter.size() : patternsEnd) - bar - 1);
  const std::string rest = patternsEnd == std::string::npos ? std::string{} : filter.substr(patternsEnd);
  if (!description.empty() && description.back() == ')') description.insert(description.size() - 1, added);
  return description + "|" + patterns + added + rest;
}

// The help topic of each kind; none for the kinds that have no page of their own.
std::optional<UINT> HelpTopic(int kind, SessionId session) {
  static const std::map<int, UINT> topics = [] {
    std::map<int, UINT> rows;
    const auto put = [&rows](std::initializer_list<int> kinds, UINT topic) {
      for (int kind : kinds) rows[kind] = topic;
    };
    put({0}, 101);
    put({1, 26, 27, 28, 29, 30}, 102);
    put({2}, 107);
    put({3}, 108);
    put({4, 32, 33, 34}, 109);
    put({5, 35, 36}, 110);
    put({6}, 111);
    put({7, 40}, 232);
    put({8}, 112);
    put({9}, 113);
    put({10}, 103);
    put({11, 24}, 104);
    put({12, 25, 31, 42}, 105);
    put({13}, 119);
    put({14}, 121);
    put({15}, 120);
    put({16}, 117);
    put({20}, 116);
    put({21}, 118);
    put({22}, 256);
    put({23, 41}, 257);
    put({37}, 106);
    return rows;
  }();
  if (kind == kOpenProfileItem || kind == kSaveProfileItem) {
    const q7::SessionRecord* record = q7::GetSessionRecord(session);
    const std::string profile = record ? base::ToLower(record->profileName) : std::string{};
    return profile.find("vprofile") != std::string::npos ? 114u : 115u;
  }
  const auto found = topics.find(kind);
  if (found == topics.end()) return std::nullopt;
  return found->second;
}

// The extension of a class's pattern ("*.q7p" gives "q7p"); empty for "*.*" and for none.
std::string PatternExtension(const std::string& pattern) {
  const size_t dot = pattern.rfind('.');
  if (dot == std::string::npos) return {};
  const std::string extension = pattern.substr(dot + 1);
  return extension == "*" || extension.find_first_of("*?;") != std::string::npos ? std::string{} : extension;
}

// A name that has no extension of its own takes the pattern's.
std::string WithExtension(std::string name, const std::string& extension) {
  const size_t slash = name.find_last_of("\\/:");
  const size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (!hasExtension && !extension.empty() && !name.empty()) name += "." + extension;
  return name;
}

std::string FolderOf(const std::string& name) {
  const size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? std::string{} : name.substr(0, slash);
}

// A file's attributes as the session's file services find them, INVALID_FILE_ATTRIBUTES when it does not exist.
DWORD FileAttributes(SessionId session, const std::string& name) {
  q7::FileQuery* query = q7::OpenFileQuery(q7::GetFileServices(session), name.c_str());
  const DWORD attributes = q7::RunFileQuery(query) ? q7::GetFileQueryAttributes(query) : INVALID_FILE_ATTRIBUTES;
  q7::CloseFileQuery(query);
  return attributes;
}

// A save that would replace a file asks first; a read-only file is refused. A file that can grow, as a log, may
// also be added to: then No keeps it and the save result says so. Any other file is only replaced, or the dialog
// stays open for another name.
bool AcceptSave(const DialogClient& client, HWND owner, const FileClass& fileClass, const std::string& name,
                DWORD& saveResult) {
  saveResult = kNewFile;
  const DWORD attributes = FileAttributes(client.session, name);
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  const bool canGrow = fileClass.mayGrow;
  const int answer = q7::ShowCoreMessage(
      client.session, owner,
      q7::FormatCoreMessage(kOverwriteGroup, canGrow ? kReplaceOrAddQuestion : kReplaceQuestion,
                            MB_ICONQUESTION | (canGrow ? MB_YESNOCANCEL : MB_YESNO), 1, UINT_PTR(name.c_str()), 0));
  if (answer != kReplaceAnswer && !(canGrow && answer == kAddAnswer)) return false;
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    q7::ShowCoreMessage(client.session, owner,
                        q7::FormatCoreMessage(kReadOnlyMessage / 1000, kReadOnlyMessage % 1000,
                                              MB_ICONEXCLAMATION | MB_OK, 1, UINT_PTR(name.c_str()), 0));
    return false;
  }
  saveResult = answer == kReplaceAnswer ? kReplacedFile : kNewFile;
  return true;
}

BOOL CALLBACK TakeSmallFont(HWND child, LPARAM) {
  SendMessageA(child, WM_SETFONT, WPARAM(getSmallControlFont()), FALSE);
  return TRUE;
}

// One running file dialog: what the hook needs to set up the kind's controls and to check the chosen name.
struct FileDialog {
  DialogClient& client;
  int kind;
  const Kind& row;
  FileRequest& request;
  HMODULE module;
  std::vector<std::string> patterns;  // of the kind's classes, in filter order
  std::string argument;               // kinds 2 and 8
  std::array<DWORD, 9>& options;      // the client's option words
  std::map<DWORD, std::string>& classFolder;
  DWORD saveResult = kNewFile;
  int shownFilter = 0;  // as the dialog last reported it
  bool noFile = false;  // kind 4 records without a file
  bool endedItself = false;
  std::string endedName;                     // the name in the field when a button of the kind ended the dialog
  bool intoWindow = false;                   // kind 6: box 240 as OK found it
  std::vector<HostTypeExtension> hostTypes;  // kind 0 while the session lists files by host type
  HWND hook = nullptr;
  HWND nameEdit = nullptr;  // subclassed while hostTypes has entries
  WNDPROC nameEditProcedure = nullptr;

  // The type of a settings file after its extension; the plain type for any other name.
  DWORD SettingsFileType(const std::string& name) const {
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("\\/:");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return kPlainSettingsFile;
    const std::string_view extension = std::string_view{name}.substr(dot + 1);
    for (const HostTypeExtension& entry : hostTypes) {
      if (base::EqualsIgnoringCase(entry.extension, extension)) return entry.type;
    }
    return kPlainSettingsFile;
  }

  // Keeping settings files in one folder is offered for plain settings files only.
  void DecideOnePlace(const std::string& name) const {
    const bool offered = SettingsFileType(name) == kPlainSettingsFile && SettingIs(kOnePlaceOffered, 1);
    EnableWindow(GetDlgItem(hook, kOnePlace), offered);
  }

  // Typing or pasting into the name field while the settings files are listed decides the box again.
  void TypedNameChanged() const {
    if (!hook || row.classes[size_t(shownFilter)] != kSettingsRow) return;
    char typed[MAX_PATH] = "";
    GetWindowTextA(nameEdit, typed, sizeof typed);
    DecideOnePlace(typed);
  }

  void SubclassNameEdit(HWND frame);
  void ReleaseNameEdit() {
    if (!nameEdit) return;
    if (IsWindow(nameEdit)) SetWindowLongPtrA(nameEdit, GWLP_WNDPROC, LONG_PTR(nameEditProcedure));
    NameEdits().RemoveByObject(this);
    nameEdit = nullptr;
  }

  bool MakesShortcuts() const { return kind == kSaveSettings || kind == kReceiveFile; }

  bool SettingIs(UINT id, LONG value) const { return q7::GetNumber(client.application, id) == value; }
  bool Available(UINT setting) const {
    return q7::GetSettingState(client.application, setting) == UINT(q7::SettingState::Changeable);
  }
  // A command of the command table that the session has and has not turned off.
  bool CommandAvailable(int32_t command) const {
    return command != -1 && q7::IsCommandEnabled(q7::GetCommandProcessor(client.session), UINT(command));
  }
  const q7::ApplicationRecord* Names() const { return q7::GetApplicationRecord(client.session); }

  // The controls of kinds 4 and 6 that only some filters offer.
  void UpdateKindControls(HWND hook, int index) {
    const int classRow = row.classes[size_t(index)];
    if (kind == kRecordScript) {
      const q7::ApplicationRecord* names = Names();
      // Recording without a file is a recording too: its box follows the same rule as the others.
      const bool offered = classRow == kRecordedScriptsRow && names && CommandAvailable(names->recordCommand) &&
                           CommandAvailable(names->pauseRecordCommand) &&
                           q7::GetNumber(client.application, kRecordingDepth) < kDeepestRecording;
      for (int id : {kRecordKeys, kRecordWaits, kRecordMouse, kNoFile, kUseAsScript}) {
        EnableWindow(GetDlgItem(hook, id), offered);
        if (!offered) CheckDlgButton(hook, id, BST_UNCHECKED);
      }
    }
    if (kind == kPlaybackTrace) {
      EnableWindow(GetDlgItem(hook, kIntoWindow), classRow == kTraceFilesRow && Available(kPlaybackToWindow));
    }
  }

  // Recording without a file: the system dialog's file controls rest, and the Record button takes OK's place.
  void SetNoFileMode(HWND hook, bool on) {
    noFile = on;
    const HWND frame = GetParent(hook);
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      const int id = GetDlgCtrlID(child);
      if (child == hook || id == IDCANCEL || id == kSystemHelpButton) continue;
      EnableWindow(child, !on);
    }
    ShowWindow(GetDlgItem(frame, IDOK), on ? SW_HIDE : SW_SHOW);
    ShowWindow(GetDlgItem(hook, kRecordButton), on ? SW_SHOW : SW_HIDE);
    SendMessageA(on ? hook : frame, DM_SETDEFID, on ? kRecordButton : IDOK, 0);
    UpdateKindControls(hook, shownFilter);
  }

  // The name in the name field as a full path: a relative one lies in the folder that the dialog shows.
  static std::string TypedPath(HWND frame) {
    char typed[MAX_PATH] = "", folder[MAX_PATH] = "";
    if (SendMessageA(frame, CDM_GETSPEC, sizeof typed, LPARAM(typed)) <= 0 || !typed[0]) return {};
    const std::string name = typed;
    if (name.find(':') != std::string::npos || name.starts_with("\\")) return name;
    if (SendMessageA(frame, CDM_GETFOLDERPATH, sizeof folder, LPARAM(folder)) <= 0) return name;
    std::string path = folder;
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path + name;
  }

  // A button of the kind ends the dialog as done: what the name field holds is kept, and Cancel closes it.
  void EndItself(HWND hook, int id) {
    if (id == kPauseButton) options[kPausedWord] = 1;
    if (id == kResumeButton) options[kResumedWord] = 1;
    options[kEndedItselfWord] = 1;
    endedItself = true;
    const HWND frame = GetParent(hook);
    endedName = TypedPath(frame);
    PostMessageA(frame, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(frame, IDCANCEL)));
  }

  // Where a shortcut goes is shown for settings while their own filter is chosen, and for transfers.
  void UpdateShortcut(HWND hook, int index) {
    shownFilter = index;
    if (!MakesShortcuts()) return;
    const bool possible = kind == kReceiveFile || index == 0;
    EnableWindow(GetDlgItem(hook, kShortcutOptions), possible);
    SetDlgItemTextA(hook, kPlaceText, ShortcutPlaceText(client, module, !possible).c_str());
    EnableWindow(GetDlgItem(hook, kDirection), possible && ShortcutsOn(client));
  }

  // The folder shown so far belongs to the class of the filter that was chosen until now.
  void FilterChanged(HWND hook, int index) {
    char folder[MAX_PATH] = "";
    if (SendMessageA(GetParent(hook), CDM_GETFOLDERPATH, sizeof folder, LPARAM(folder)) > 0 && folder[0])
      classFolder[ClassAt(shownFilter).code] = folder;
    UpdateShortcut(hook, index);
    UpdateKindControls(hook, index);
    SetDefaultExtension(hook, index);
  }

  // A name typed without an extension takes the chosen filter's, as the system dialog adds it.
  void SetDefaultExtension(HWND hook, int index) const {
    const std::string extension = Extension(index);
    SendMessageA(GetParent(hook), CDM_SETDEFEXT, 0, LPARAM(extension.empty() ? nullptr : extension.c_str()));
  }

  void Command(HWND hook, int id, int code) {
    if (code == BN_CLICKED) {
      const bool checked = IsDlgButtonChecked(hook, id) == BST_CHECKED;
      switch (id) {
        case kRecordWaits:
          options[kWaitsWord] = checked;
          break;
        case kRecordMouse:
          options[kMouseWord] = checked;
          break;
        case kNoFile:
          options[kNoFileWord] = checked;
          SetNoFileMode(hook, checked);
          break;
        case kRecordButton:
        case kPauseButton:
        case kResumeButton:
          EndItself(hook, id);
          break;
      }
    }
    if (id == kShortcutOptions && code == BN_CLICKED) {
      RunShortcutOptions(client, GetParent(hook));
      UpdateShortcut(hook, shownFilter);
    }
    if (id == kDirection && code == CBN_SELCHANGE)
      options[kDirectionWord] = SendDlgItemMessageA(hook, kDirection, CB_GETCURSEL, 0, 0) == 1 ? 1 : 0;
  }

  int FilterIndex(const OPENFILENAMEA& open) const {
    return std::clamp(int(open.nFilterIndex) - 1, 0, int(row.classes.size()) - 1);
  }
  const FileClass& ClassAt(int index) const { return kClasses[row.classes[size_t(index)]]; }
  std::string Extension(int index) const { return PatternExtension(patterns[size_t(index)]); }

  // The system dialog is up: the kind's captions, its own controls and their places.
  void InitDone(HWND hook, const OPENFILENAMEA& open) {
    this->hook = hook;
    const HWND frame = GetParent(hook);
    shownFilter = FilterIndex(open);
    SetDefaultExtension(hook, shownFilter);
    SetButtonCaptions(frame);
    // The system dialog's own controls take the small font where the platform draws in the older style.
    if (q7::GetNumber(client.application, kUserLanguage) != kLanguageWithOwnFonts &&
        q7::MiscPlatformKind() == UINT(q7::PlatformKind::Windows95) && !q7::MiscIsNewLook()) {
      EnumChildWindows(frame, TakeSmallFont, 0);
    }
    if (kind == kRunScript || kind == kPickScript) SetUpArguments(frame, hook);
    if (MakesShortcuts()) {
      AlignSpan(frame, hook, kNameLabel, kNameField, kPlaceText);
      AlignWith(frame, hook, IDOK, kShortcutOptions);
    }
    if (kind == kSaveDisplay) SetUpDisplayChoices(frame, hook);
    if (kind == kReceiveFile) SetUpDirection(frame, hook);
    if (kind == kOpenSettings) {
      CheckDlgButton(hook, kOnePlace, SettingIs(kSettingsInOnePlace, 1) ? BST_CHECKED : BST_UNCHECKED);
      DecideOnePlace(open.lpstrFile ? open.lpstrFile : "");
      if (!hostTypes.empty()) SubclassNameEdit(frame);
    }
    if (kind == kRecordScript) {
      EnableWindow(GetDlgItem(frame, IDCANCEL), !SettingIs(kDocumentState, kDocumentClosing));
      CheckDlgButton(hook, kRecordWaits, options[kWaitsWord] ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(hook, kRecordMouse, options[kMouseWord] ? BST_CHECKED : BST_UNCHECKED);
    }
    if (kind == kSaveTrace || kind == kPlaybackTrace) SetUpTraceKinds(frame, hook);
    // The boxes stand in the column of the name field, the buttons in the column of OK.
    for (int id : {kOnePlace, kRecordKeys, kRecordWaits, kRecordMouse, kNoFile, kUseAsScript, kIntoWindow})
      AlignSpan(frame, hook, kNameField, kNameField, id);
    StackButtons(frame);
    for (int id : {kPauseButton, kResumeButton, kRecordButton}) AlignWith(frame, hook, IDOK, id);
    // Record stands in for OK only in no-file mode.
    if (const HWND record = GetDlgItem(hook, kRecordButton)) ShowWindow(record, SW_HIDE);
    UpdateKindControls(hook, FilterIndex(open));
    if (kind == kRecordScript && options[kNoFileWord]) {
      CheckDlgButton(hook, kNoFile, BST_CHECKED);
      SetNoFileMode(hook, true);
    }
    // The name field keeps the focus, as in the system's own dialog.
    if (const HWND name = GetDlgItem(frame, kNameField)) PostMessageA(frame, WM_NEXTDLGCTL, WPARAM(name), TRUE);
    UpdateShortcut(hook, FilterIndex(open));
    CentreOnParent(frame);
  }

  // OK takes the caption of the kind, or the word of what it does; a recording's Cancel stops it.
  void SetButtonCaptions(HWND frame) const {
    std::string caption = Text(module, row.title + 1).substr(0, kCaptionRoom);
    if (kind == kRunScript) caption = Text(module, kRunText);
    if (kind == kEditScript) caption = Text(module, kEditText);
    if (!caption.empty()) SendMessageA(frame, CDM_SETCONTROLTEXT, IDOK, LPARAM(caption.c_str()));
    if (kind == kRecordScript) {
      const std::string stop = Text(module, kStopText);
      if (!stop.empty()) SendMessageA(frame, CDM_SETCONTROLTEXT, IDCANCEL, LPARAM(stop.c_str()));
    }
  }

  // A script to run takes the caller's arguments; kind 8 offers them only while the session does.
  void SetUpArguments(HWND frame, HWND hook) const {
    if (kind == kPickScript &&
        q7::GetSettingState(client.application, kArgumentsOffered) != UINT(q7::SettingState::Changeable)) {
      EnableWindow(GetDlgItem(hook, kArgumentsLabel), FALSE);
      EnableWindow(GetDlgItem(hook, kArguments), FALSE);
    }
    SendDlgItemMessageA(hook, kArguments, EM_LIMITTEXT, kNameRoom, 0);
    SetDlgItemTextA(hook, kArguments, argument.c_str());
    AlignWith(frame, hook, kNameLabel, kArgumentsLabel);
    AlignWith(frame, hook, kNameField, kArguments);
  }

  // Saving the display: what is written, of which part, and whether the file is replaced.
  void SetUpDisplayChoices(HWND frame, HWND hook) const {
    for (UINT i = 0; i < kFormatTexts; ++i)
      SendDlgItemMessageA(hook, kFormat, CB_ADDSTRING, 0, LPARAM(Text(module, kFirstFormatText + i).c_str()));
    for (UINT i = 0; i < kPartTexts; ++i)
      SendDlgItemMessageA(hook, kPart, CB_ADDSTRING, 0, LPARAM(Text(module, kFirstPartText + i).c_str()));
    SendDlgItemMessageA(hook, kFormat, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(hook, kPart, CB_SETCURSEL, 0, 0);
    CheckDlgButton(hook, kReplace, BST_CHECKED);
    const bool forms = q7::GetNumber(client.application, kFormsOffered) != 0 &&
                       q7::GetNumber(client.application, UINT(q7::Setting::ScriptLanguage)) == kFormsLanguage;
    EnableWindow(GetDlgItem(hook, kFormatLabel), forms);
    EnableWindow(GetDlgItem(hook, kFormat), forms);
    AlignWith(frame, hook, kNameLabel, kFormatLabel);
    AlignWith(frame, hook, kNameLabel, kPartLabel);
    AlignCombo(frame, hook, kNameField, kFormat);
    AlignCombo(frame, hook, kNameField, kPart);
    AlignSpan(frame, hook, kNameField, kNameField, kReplace);
  }

  // A transfer's shortcut sends or receives the file, as the option word last chose.
  void SetUpDirection(HWND frame, HWND hook) const {
    for (UINT text : {kReceiveText, kSendText})
      SendDlgItemMessageA(hook, kDirection, CB_ADDSTRING, 0, LPARAM(Text(module, text).c_str()));
    SendDlgItemMessageA(hook, kDirection, CB_SETCURSEL, options[kDirectionWord] ? 1 : 0, 0);
    AlignCombo(frame, hook, kNameField, kDirection);
  }

  // Saving and playing a trace need their commands; a playback may go into the window.
  void SetUpTraceKinds(HWND frame, HWND hook) const {
    const q7::ApplicationRecord* names = Names();
    const int32_t command = !names ? -1 : kind == kSaveTrace ? names->saveTraceCommand : names->playbackTraceCommand;
    EnableWindow(GetDlgItem(frame, IDOK), CommandAvailable(command));
    if (kind == kPlaybackTrace) {
      CheckDlgButton(hook, kIntoWindow, SettingIs(kPlaybackToWindow, 1) ? BST_CHECKED : BST_UNCHECKED);
    }
  }

  // False keeps the dialog open.
  bool FileOk(HWND hook, OPENFILENAMEA& open) {
    const int index = FilterIndex(open);
    if (row.save) {
      const std::string name = WithExtension(open.lpstrFile, Extension(index));
      if (!AcceptSave(client, GetParent(hook), ClassAt(index), name, saveResult)) return false;
      const bool shortcut = (kind == kReceiveFile || (kind == kSaveSettings && index == 0)) && ShortcutsOn(client);
      if (shortcut &&
          !CreateFileShortcut(client, GetParent(hook), name, kind == kReceiveFile, options[kDirectionWord] != 0))
        return false;
      base::CopyText({open.lpstrFile, open.nMaxFile}, name);
    }
    if (kind == kSaveDisplay) {
      request.displayChoice = DWORD(std::max<LRESULT>(0, SendDlgItemMessageA(hook, kFormat, CB_GETCURSEL, 0, 0)));
      request.scopeChoice = DWORD(std::max<LRESULT>(0, SendDlgItemMessageA(hook, kPart, CB_GETCURSEL, 0, 0)));
      request.box350Clear = IsDlgButtonChecked(hook, kReplace) == BST_CHECKED ? 0 : 1;
    }
    if (kind == kRunScript || kind == kPickScript) {
      char text[kNameRoom + 1] = "";
      GetDlgItemTextA(hook, kArguments, text, sizeof text);
      argument = text;
    }
    if (kind == kRecordScript && IsWindowEnabled(GetDlgItem(hook, kUseAsScript)) &&
        IsDlgButtonChecked(hook, kUseAsScript) == BST_CHECKED) {
      q7::SetString(client.application, kScriptFile, open.lpstrFile);
    }
    if (kind == kOpenSettings) {
      q7::SetNumber(client.application, kSettingsInOnePlace, IsDlgButtonChecked(hook, kOnePlace) == BST_CHECKED);
    }
    if (kind == kPlaybackTrace) intoWindow = IsDlgButtonChecked(hook, kIntoWindow) == BST_CHECKED;
    return true;
  }

  // Context help on a control of the custom part: the control's own topic.
  bool ControlHelp(HWND hook, HWND control, UINT command) const {
    if (GetParent(control) != hook) return false;
    const DWORD id = DWORD(GetDlgCtrlID(control));
    for (size_t i = 0; kControlHelp[i] != 0; i += 2) {
      if (kControlHelp[i] != id) continue;
      q7::ShowContextHelp(client.session, control, command, kControlHelp);
      return true;
    }
    return false;
  }

  void Help(HWND hook) const {
    if (const auto topic = HelpTopic(kind, client.session)) {
      q7::ShowHelpTopic(client.session, *topic);
      return;
    }
    MessageBoxA(GetParent(hook), "Unhandled Dialog Type", "Common File Dialog Help", MB_TASKMODAL | MB_OK);
    q7::ShowHelpTopic(client.session, kNoHelpTopic);
  }

  // OK, Cancel and Help one below the other in OK's column, as far apart as OK and Cancel were.
  static void StackButtons(HWND frame) {
    const HWND ok = GetDlgItem(frame, IDOK);
    if (!ok) return;
    const auto rectOf = [frame](HWND control) {
      RECT rect;
      GetWindowRect(control, &rect);
      MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&rect), 2);
      return rect;
    };
    const RECT first = rectOf(ok);
    const LONG width = first.right - first.left, height = first.bottom - first.top;
    LONG gap = kStackGap;
    if (const HWND cancel = GetDlgItem(frame, IDCANCEL)) gap = std::max<LONG>(rectOf(cancel).top - first.bottom, gap);
    LONG top = first.bottom + gap;
    for (int id : {IDCANCEL, kSystemHelpButton}) {
      const HWND button = GetDlgItem(frame, id);
      if (!button || !IsWindowVisible(button)) continue;
      MoveWindow(button, first.left, top, width, height, TRUE);
      top += height + gap;
    }
  }

  // Puts a control of the custom part in the column of one of the system dialog's own, at its own height.
  static void AlignWith(HWND frame, HWND hook, int systemId, int customId) {
    const HWND model = GetDlgItem(frame, systemId), control = GetDlgItem(hook, customId);
    if (!model || !control) return;
    RECT from, to;
    GetWindowRect(model, &from);
    GetWindowRect(control, &to);
    MapWindowPoints(nullptr, hook, reinterpret_cast<POINT*>(&from), 2);
    MapWindowPoints(nullptr, hook, reinterpret_cast<POINT*>(&to), 2);
    MoveWindow(control, from.left, to.top, from.right - from.left, to.bottom - to.top, TRUE);
  }

  // A combo box keeps the height of its open list.
  static void AlignCombo(HWND frame, HWND hook, int systemId, int comboId) {
    const HWND model = GetDlgItem(frame, systemId), combo = GetDlgItem(hook, comboId);
    if (!model || !combo) return;
    RECT from, open;
    GetWindowRect(model, &from);
    MapWindowPoints(nullptr, hook, reinterpret_cast<POINT*>(&from), 2);
    SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, LPARAM(&open));
    RECT shown;
    GetWindowRect(combo, &shown);
    MapWindowPoints(nullptr, hook, reinterpret_cast<POINT*>(&shown), 2);
    MoveWindow(combo, from.left, shown.top, from.right - from.left, open.bottom - open.top, TRUE);
  }

  // Spans a control of the custom part from the left of one system control to the right of another.
  static void AlignSpan(HWND frame, HWND hook, int leftId, int rightId, int customId) {
    const HWND left = GetDlgItem(frame, leftId), right = GetDlgItem(frame, rightId);
    const HWND control = GetDlgItem(hook, customId);
    if (!left || !right || !control) return;
    RECT from, to, own;
    GetWindowRect(left, &from);
    GetWindowRect(right, &to);
    GetWindowRect(control, &own);
    MapWindowPoints(nullptr, hook, reinterpret_cast<POINT*>(&from), 2);
    MapWindowPoints(nullptr, hook, reinterpret_cast<POINT*>(&to), 2);
    MapWindowPoints(nullptr, hook, reinterpret_cast<POINT*>(&own), 2);
    MoveWindow(control, from.left, own.top, to.right - from.left, own.bottom - own.top, TRUE);
  }

  static void CentreOnParent(HWND frame) {
    const HWND parent = GetParent(frame) ? GetParent(frame) : GetDesktopWindow();
    RECT outer, inner;
    GetWindowRect(parent, &outer);
    GetWindowRect(frame, &inner);
    const int width = inner.right - inner.left, height = inner.bottom - inner.top;
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int x = std::clamp(int((outer.left + outer.right - width) / 2), int(work.left), int(work.right - width));
    const int y = std::clamp(int((outer.top + outer.bottom - height) / 2), int(work.top), int(work.bottom - height));
    SetWindowPos(frame, nullptr, std::max(x, int(work.left)), std::max(y, int(work.top)), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
};

LRESULT CALLBACK NameEditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* dialog = static_cast<FileDialog*>(NameEdits().FindObjectByKey(edit));
  if (!dialog) return DefWindowProcA(edit, message, wParam, lParam);
  const WNDPROC original = dialog->nameEditProcedure;
  if (message == WM_NCDESTROY) {
    dialog->ReleaseNameEdit();
    return CallWindowProcA(original, edit, message, wParam, lParam);
  }
  const LRESULT result = CallWindowProcA(original, edit, message, wParam, lParam);
  if (message == WM_CHAR || message == WM_PASTE) dialog->TypedNameChanged();
  return result;
}

// The name field is an edit of its own, or the edit inside the name combo box, plain or extended.
void FileDialog::SubclassNameEdit(HWND frame) {
  constexpr int kPlainNameEdit = 0x480;
  HWND field = GetDlgItem(frame, kNameField);
  char className[32] = "";
  if (field) GetClassNameA(field, className, sizeof className);
  if (base::EqualsIgnoringCase(className, WC_COMBOBOXEXA)) {
    field = HWND(SendMessageA(field, CBEM_GETEDITCONTROL, 0, 0));
  } else if (field && !base::EqualsIgnoringCase(className, "Edit")) {
    field = FindWindowExA(field, nullptr, "Edit", nullptr);
  }
  if (!field) field = GetDlgItem(frame, kPlainNameEdit);
  if (!field || !NameEdits().Add(this, field)) return;
  nameEdit = field;
  nameEditProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(field, GWLP_WNDPROC, LONG_PTR(NameEditProcedure)));
}

// The system dialog's Help button: some versions of the dialog tell the hook (CDN_HELP), others only the owner, so
// the frame's click is taken here and answered once.
constexpr UINT_PTR kHelpSubclass = 1;
LRESULT CALLBACK FrameProcedure(HWND frame, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR hook) {
  if (message == WM_COMMAND && LOWORD(wParam) == kSystemHelpButton && HIWORD(wParam) == BN_CLICKED) {
    if (auto* dialog = reinterpret_cast<FileDialog*>(GetWindowLongPtrA(HWND(hook), DWLP_USER))) {
      dialog->Help(HWND(hook));
      return 0;
    }
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(frame, FrameProcedure, kHelpSubclass);
  return DefSubclassProc(frame, message, wParam, lParam);
}

UINT_PTR CALLBACK FileDialogHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(hook, DWLP_USER, reinterpret_cast<const OPENFILENAMEA*>(lParam)->lCustData);
    SetWindowSubclass(GetParent(hook), FrameProcedure, kHelpSubclass, DWORD_PTR(hook));
    return TRUE;
  }
  auto* dialog = reinterpret_cast<FileDialog*>(GetWindowLongPtrA(hook, DWLP_USER));
  if (!dialog) return 0;
  if (message == WM_COMMAND) {
    dialog->Command(hook, LOWORD(wParam), HIWORD(wParam));
    return 0;
  }
  // An owner-drawn control of a kind's template measures and draws itself, as in the library's other dialogs.
  if (message == WM_MEASUREITEM || message == WM_DRAWITEM) {
    const HWND control = message == WM_DRAWITEM
                             ? reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem
                             : GetDlgItem(hook, int(reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlID));
    if (!control) return 0;
    const LRESULT answer = vcParentMessage(control, hook, message, wParam, lParam);
    SetWindowLongPtrA(hook, DWLP_MSGRESULT, answer);
    return answer ? TRUE : 0;
  }
  if (message == WM_HELP) {
    const auto* help = reinterpret_cast<const HELPINFO*>(lParam);
    return help && dialog->ControlHelp(hook, HWND(help->hItemHandle), HELP_WM_HELP) ? TRUE : 0;
  }
  if (message == WM_CONTEXTMENU) return dialog->ControlHelp(hook, HWND(wParam), HELP_CONTEXTMENU) ? TRUE : 0;
  if (message != WM_NOTIFY) return 0;
  auto* notice = reinterpret_cast<OFNOTIFYA*>(lParam);
  switch (notice->hdr.code) {
    case CDN_TYPECHANGE:
      dialog->FilterChanged(hook, dialog->FilterIndex(*notice->lpOFN));
      return 0;
    case CDN_INITDONE:
      dialog->InitDone(hook, *notice->lpOFN);
      return 0;
    case CDN_SELCHANGE:
      if (dialog->kind == kOpenSettings) {
        char selected[MAX_PATH] = "";
        if (SendMessageA(GetParent(hook), CDM_GETSPEC, sizeof selected, LPARAM(selected)) > 0)
          dialog->DecideOnePlace(selected);
      }
      return 0;
    case CDN_FILEOK: {
      const bool accepted = dialog->FileOk(hook, *notice->lpOFN);
      SetWindowLongPtrA(hook, DWLP_MSGRESULT, accepted ? 0 : 1);
      return accepted ? 0 : 1;
    }
    case CDN_HELP:
      dialog->Help(hook);
      return 0;
  }
  return 0;
}

// The filter of the kind's classes, with each class's pattern kept for the dialog.
std::string BuildFilter(FileDialog& dialog, HMODULE module) {
  std::string filter;
  const bool newLookFonts = dialog.kind == kFontFile && q7::MiscIsNewLook();
  for (int index : dialog.row.classes) {
    std::string text = Text(module, newLookFonts ? kNewLookFontFilter : kClasses[index].filter);
    if (text.empty()) text = "All files|*.*|";
    if (filter.empty() && !dialog.hostTypes.empty()) text = WithHostTypes(text, dialog.hostTypes);
    for (char& c : text) c = c == '|' ? '\0' : c;
    filter += text;
    dialog.patterns.push_back(
        Text(module, newLookFonts ? kNewLookFontPattern : kClasses[index].extension).substr(0, kPatternRoom));
  }
  return filter + '\0';
}

// A dialog that a button of its kind ended: a recording that keeps no file, or resumes one already open, names none.
void HandBackEndedItself(FileDialog& dialog, ClientMemory& memory, bool copiesOptions) {
  FileRequest& request = dialog.request;
  const bool named = !dialog.noFile && !memory.options[kResumedWord] && !dialog.endedName.empty();
  memory.lastFilter[size_t(dialog.kind)] = dialog.shownFilter;
  if (copiesOptions) std::copy(memory.options.begin(), memory.options.end(), request.options);
  request.classCode = dialog.ClassAt(dialog.shownFilter).code;
  if (!named) return;
  const std::string full = WithExtension(dialog.endedName, dialog.Extension(dialog.shownFilter));
  if (const std::string chosenFolder = FolderOf(full); !chosenFolder.empty())
    memory.classFolder[request.classCode] = chosenFolder;
  base::CopyText(request.fileName, full);
  if (dialog.row.save) request.saveResult = dialog.saveResult;
}

// A chosen name and what the kind's controls chose with it go back to the caller; the folder is remembered for the
// class.
void HandBackChosen(FileDialog& dialog, ClientMemory& memory, bool copiesOptions, const OPENFILENAMEA& open) {
  FileRequest& request = dialog.request;
  DialogClient& client = dialog.client;
  const int kind = dialog.kind;
  const int chosenFilter = dialog.FilterIndex(open);
  const FileClass& fileClass = dialog.ClassAt(chosenFilter);
  memory.lastFilter[size_t(kind)] = chosenFilter;
  if (copiesOptions) std::copy(memory.options.begin(), memory.options.end(), request.options);
  const std::string chosenName =
      dialog.row.save ? WithExtension(open.lpstrFile, dialog.Extension(chosenFilter)) : std::string{open.lpstrFile};
  const bool remembers = kind != kOpenSettings || q7::GetNumber(client.application, kSettingsInOnePlace) == 0;
  if (const std::string chosenFolder = FolderOf(chosenName); remembers && !chosenFolder.empty())
    memory.classFolder[fileClass.code] = chosenFolder;
  if (kind == kRunScript || kind == kPickScript) {
    // The caller's text is taken over; the typed one is handed back in the framework's own memory.
    if (request.argumentText) q7::MiscFree(request.argumentText);
    request.argumentText = nullptr;
    if (!dialog.argument.empty()) {
      auto* copy = static_cast<char*>(q7::MiscAllocate(UINT(dialog.argument.size() + 1), TRUE));
      if (copy) base::CopyText({copy, dialog.argument.size() + 1}, dialog.argument);
      request.argumentText = copy;
    }
  }
  if (kind == kPlaybackTrace && dialog.Available(kPlaybackToWindow)) {
    if (const q7::ApplicationRecord* names = dialog.Names(); names && names->optionCommand != -1) {
      INT_PTR words[q7::kCommandWords] = {INT_PTR(kPlaybackToWindow), dialog.intoWindow ? 1 : 0};
      q7::RunCommand(q7::GetCommandProcessor(client.session), UINT(names->optionCommand), q7::kOriginDialog,
                     UINT(q7::CommandMode::Now), words);
    }
  }
  if (kind == kOpenSettings && dialog.row.classes[size_t(chosenFilter)] == kSettingsRow)
    request.settingsFileType = dialog.SettingsFileType(chosenName);
  request.classCode = fileClass.code;
  if (dialog.row.save) request.saveResult = dialog.saveResult;
  base::CopyText(request.fileName, chosenName);
}

}  // namespace

void ForgetFileDialogMemory(const DialogClient* client) { Memory().erase(client); }

int RunFileDialog(DialogClient& client, int kind, FileRequest& request) {
  const auto& kinds = Kinds();
  if (kind < 0 || kind >= int(kinds.size())) return 0;
  const Kind& row = kinds[size_t(kind)];
  const HMODULE module = q7::GetResourceModule(client.session);
  ClientMemory& memory = Memory()[&client];
  FileDialog dialog{client, kind, row, request, module, {}, {}, memory.options, memory.classFolder};
  if (kind == kOpenSettings && q7::GetNumber(client.application, kHostTypeList) == 1)
    dialog.hostTypes = HostTypeExtensions(client.session);
  const std::string filter = BuildFilter(dialog, module);
  if ((kind == kRunScript || kind == kPickScript) && request.argumentText) {
    dialog.argument = std::string{request.argumentText, strnlen(request.argumentText, kNameRoom)};
  }
  char name[kNameRoom] = "";
  base::CopyText(name, std::string_view{request.fileName, strnlen(request.fileName, sizeof request.fileName)});
  const std::string title = Text(module, row.title).substr(0, kTitleRoom);
  const int filterIndex = std::clamp(memory.lastFilter[size_t(kind)], 0, int(row.classes.size()) - 1);
  // Without a name the field shows the filter's pattern, which lists the matching files as it is.
  if (!name[0]) base::CopyText(name, dialog.patterns[size_t(filterIndex)]);
  const auto folder = memory.classFolder.find(kClasses[row.classes[size_t(filterIndex)]].code);
  if (kind == kOpenSettings) request.settingsFileType = kPlainSettingsFile;
  const bool copiesOptions =
      kind == kOpenSettings || kind == kEditScript || kind == kRecordScript || kind == kReceiveFile;
  for (int word : kClearedWords) memory.options[size_t(word)] = 0;
  // The custom part of a kind is shown only where the resource module has its template.
  const std::string templateName =
      std::string{"R32"} + (row.customTemplate                                ? row.customTemplate
                            : kind == kSaveTrace || kind == kSaveTransferList ? "FILESAVE"
                                                                              : "STDFILEOPEN");
  const bool hasTemplate = module && FindResourceA(module, templateName.c_str(), MAKEINTRESOURCEA(5));
  OPENFILENAMEA open{};
  open.lStructSize = sizeof open;
  open.hwndOwner = client.owner ? GetLastActivePopup(client.owner) : nullptr;
  open.hInstance = HINSTANCE(module);
  open.lpstrFilter = filter.c_str();
  open.nFilterIndex = DWORD(filterIndex + 1);
  open.lpstrFile = name;
  open.nMaxFile = sizeof name;
  // The folder last used for the class, else the session's current folder.
  char sessionFolder[MAX_PATH] = "";
  if (folder == memory.classFolder.end()) q7::GetCurrentFolder(q7::GetFileServices(client.session), sessionFolder);
  open.lpstrInitialDir = folder != memory.classFolder.end() ? folder->second.c_str()
                         : sessionFolder[0]                 ? sessionFolder
                                                            : nullptr;
  open.lpstrTitle = title.empty() ? nullptr : title.c_str();
  open.Flags = (row.flags & ~DWORD(OFN_OVERWRITEPROMPT) & ~DWORD(OFN_ENABLETEMPLATE)) | OFN_EXPLORER | OFN_ENABLEHOOK |
               (hasTemplate ? OFN_ENABLETEMPLATE : 0);
  open.lpTemplateName = hasTemplate ? templateName.c_str() : nullptr;
  open.lpfnHook = FileDialogHook;
  open.lCustData = LPARAM(&dialog);
  // A drive without a medium answers the dialog, not with the system's own message box.
  const UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  char currentFolder[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof currentFolder, currentFolder);
  const LONG saved = q7::SetNumber(client.application, UINT(q7::Setting::ModalRunning), 1);
  const BOOL chosen = row.save ? GetSaveFileNameA(&open) : GetOpenFileNameA(&open);
  dialog.ReleaseNameEdit();
  q7::SetNumber(client.application, UINT(q7::Setting::ModalRunning), saved);
  // A removable medium is not held by the dialog's choice of folder.
  if (q7::MiscPlatformKind() == UINT(q7::PlatformKind::WindowsNt) && open.lpstrInitialDir &&
      std::string_view{open.lpstrInitialDir}.size() >= 2 && open.lpstrInitialDir[1] == ':') {
    const char root[] = {open.lpstrInitialDir[0], ':', '\\', '\0'};
    if (GetDriveTypeA(root) == DRIVE_REMOVABLE) SetCurrentDirectoryA(currentFolder);
  }
  SetErrorMode(errorMode);
  if (!chosen && dialog.endedItself) {
    HandBackEndedItself(dialog, memory, copiesOptions);
    return 1;
  }
  if (!chosen) {
    q7::NoteDialogCode(client.application, kCancelCode);
    memory.options[kCancelledWord] = 1;
    if (copiesOptions) std::copy(memory.options.begin(), memory.options.end(), request.options);
    request.options[kCancelledWord] = 1;
    return 0;
  }
  HandBackChosen(dialog, memory, copiesOptions, open);
  return 1;
}

extern "C" {

int WINAPI fileNameDialog(VDIALOGCLIENT* client, int kind, FileRequest* request, LPARAM) {
  if (!IsLiveClient(client) || !request) return 0;
  return RunFileDialog(*client, kind, *request);
}

BOOL WINAPI getCommandFileName(VDIALOGCLIENT* client, DWORD classCode, char* buffer, DWORD* saveResult) {
  if (!IsLiveClient(client)) return FALSE;
  int kind = 0;
  for (const FileClass& fileClass : kClasses) {
    if (fileClass.code == classCode) {
      kind = fileClass.commandKind >= 0 ? fileClass.commandKind : 0;
      break;
    }
  }
  FileRequest request{};
  if (buffer) base::CopyText(request.fileName, std::string_view{buffer, strnlen(buffer, kNameRoom - 1)});
  if (!RunFileDialog(*client, kind, request)) return FALSE;
  if (buffer) base::CopyText({buffer, kNameRoom}, request.fileName);
  if (saveResult) *saveResult = request.saveResult;
  return TRUE;
}

int WINAPI setLastFileClass(VDIALOGCLIENT* client, int kind, DWORD classValue) {
  const auto& kinds = Kinds();
  if (!IsLiveClient(client) || kind < 0 || kind >= int(kinds.size()) || kinds[size_t(kind)].classes.empty()) return -1;
  const auto& classes = kinds[size_t(kind)].classes;
  for (int position = int(classes.size()) - 1; position >= 0; --position) {
    if (kClasses[classes[size_t(position)]].code == classValue) {
      Memory()[client].lastFilter[size_t(kind)] = position;
      return position;
    }
  }
  return -1;
}

}  // extern "C"

}  // namespace q7dlg
