#include "terminal/settings/documents/file_prompts.h"

#include <dlgs.h>

#include <algorithm>
#include <initializer_list>

#include "base/path.h"
#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/window.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/files/file_commands.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/channel_files_ids.h"
#include "terminal/resources/connection_ids.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/resources/library_transfer_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/file_dialog.h"
#include "terminal/services/messages.h"
#include "terminal/settings/documents/document_dialogs.h"
#include "terminal/settings/documents/documents.h"
#include "terminal/settings/documents/summary_dialog.h"

namespace terminal {
namespace {

constexpr DWORD kSaveCommandsHelp = 403;
constexpr DWORD kOpenCommandsHelp = 404;
constexpr size_t kLongestCommandText = 32000;
constexpr size_t kLongestExtension = 13;
// The user-interface library shows this many types at once in the older style's type list.
constexpr int kOlderTypeListItems = 6;

// How a proposal for the name is made, by the kind of prompt.
enum class Proposal {
  Unchanged,
  None,
  LastChosen,       // the settings file chosen last, where its extension is the type's
  CurrentDocument,  // the settings document of the session, where there is one
};

// One row for each kind of prompt that differs from a plain one: its filter, its default extension, its OK button,
// the name it proposes and how it treats a file that exists. Kinds without a row are plain prompts of all files.
struct PromptRow {
  PromptKind kind;
  UINT filter = IDS_ALL_FILES_FILTER_PLAIN;    // the form for a shell that hides extensions
  UINT extension = 0;                          // 0: the filter's own
  UINT button = 0;                             // 0: the caller's, or the dialog's own
  bool ownerHelp = false;                      // help on the title of the window that asked
  bool systemReplaces = false;                 // a save lets the system ask before a file is replaced
  bool systemReplacesUnlessAppending = false;  // the same, except where the caller opens the file to append
  bool alwaysSaves = false;
  bool keepsTransferFolder = false;  // the folder chosen is not where transfers look next
  int olderTemplate = 0;
  Proposal olderProposal = Proposal::Unchanged;
  Proposal explorerProposal = Proposal::Unchanged;
  std::optional<FileSubtype> subtype = {};  // what the dialog prepares for the channel
  uint32_t prepared = 0;
  bool preparesInOlderStyle = true;
};

constexpr uint32_t kPreparedSettings = 3;
constexpr uint32_t kPreparedText = 9;

// Traces, texts and scripts have filters of their own and help on the window that asked. A save lets the system ask
// before one is replaced; an open proposes a name only where said.
constexpr PromptRow TypedFileRow(PromptKind kind, UINT filter, UINT extension, UINT button,
                                 std::optional<Proposal> olderProposal = std::nullopt) {
  return {.kind = kind,
          .filter = filter,
          .extension = extension,
          .button = button,
          .ownerHelp = true,
          .systemReplaces = !olderProposal,
          .olderProposal = olderProposal.value_or(Proposal::Unchanged),
          .explorerProposal = olderProposal ? Proposal::None : Proposal::Unchanged};
}

// The command files' prompts differ only in their buttons; the explorer style alone prepares their channel.
constexpr PromptRow CommandFileRow(PromptKind kind, UINT button) {
  return {.kind = kind,
          .extension = IDS_COMMAND_EXTENSION,
          .button = button,
          .olderProposal = Proposal::LastChosen,
          .subtype = FileSubtype::Text,
          .prepared = kPreparedText,
          .preparesInOlderStyle = false};
}

// The script filter that shows BASIC scripts only is the filter of the script prompts too.
constexpr PromptRow kPromptRows[] = {
    {.kind = PromptKind::SettingsOpen,
     .keepsTransferFolder = true,
     .olderTemplate = IDD_OPEN_SETTINGS_OLDER,
     .olderProposal = Proposal::LastChosen,
     .explorerProposal = Proposal::CurrentDocument,
     .subtype = FileSubtype::OlderSettings,
     .prepared = kPreparedSettings},
    {.kind = PromptKind::SettingsSave,
     .button = IDS_OK_BUTTON,
     .olderProposal = Proposal::CurrentDocument,
     .explorerProposal = Proposal::CurrentDocument,
     .subtype = FileSubtype::OlderSettings,
     .prepared = kPreparedSettings},
    TypedFileRow(PromptKind::EventTraceSave, IDS_EVENT_TRACE_FILTER, IDS_EVENT_TRACE_EXTENSION, IDS_OK_BUTTON),
    TypedFileRow(PromptKind::EventTraceOpen, IDS_EVENT_TRACE_FILTER, IDS_EVENT_TRACE_EXTENSION, IDS_SELECT_BUTTON,
                 Proposal::LastChosen),
    TypedFileRow(PromptKind::TextSave, IDS_REPORT_FILTER, IDS_TEXT_EXTENSION, IDS_OK_BUTTON),
    TypedFileRow(PromptKind::ScriptSave, IDS_SCRIPT_FILTER_BASIC, IDS_COMMAND_EXTENSION, IDS_OK_BUTTON),
    CommandFileRow(PromptKind::CommandFile, IDS_CHOOSE_BUTTON),
    // The script's file opened for output: the system asks before it is replaced, unless it is to be appended to.
    {.kind = PromptKind::CommandFileOpen,
     .extension = IDS_COMMAND_EXTENSION,
     .button = IDS_SELECT_BUTTON,
     .systemReplacesUnlessAppending = true,
     .olderProposal = Proposal::LastChosen,
     .subtype = FileSubtype::Text,
     .prepared = kPreparedText,
     .preparesInOlderStyle = false},
    CommandFileRow(PromptKind::CommandFileWrite, IDS_OK_BUTTON),
    CommandFileRow(PromptKind::CommandFileSave, IDS_OK_BUTTON),
    {.kind = PromptKind::CommandFileChannel, .filter = IDS_COMMAND_FILE_FILTER, .extension = IDS_COMMAND_EXTENSION},
    {.kind = PromptKind::OlderSettingsOpen,
     .filter = IDS_SESSION_FILTER,
     .extension = IDS_SETTINGS_PATTERN,
     .keepsTransferFolder = true,
     .olderProposal = Proposal::LastChosen,
     .explorerProposal = Proposal::CurrentDocument,
     .subtype = FileSubtype::OlderSettings,
     .prepared = kPreparedSettings},
    {.kind = PromptKind::OlderSettingsSave,
     .filter = IDS_SESSION_FILTER,
     .extension = IDS_SETTINGS_PATTERN,
     .button = IDS_OK_BUTTON,
     .alwaysSaves = true,
     .keepsTransferFolder = true,
     .olderTemplate = IDD_SAVE_SETTINGS_OLDER,
     .olderProposal = Proposal::CurrentDocument,
     .explorerProposal = Proposal::CurrentDocument,
     .subtype = FileSubtype::OlderSettings,
     .prepared = kPreparedSettings},
    {.kind = PromptKind::AnyOpen, .olderProposal = Proposal::None, .explorerProposal = Proposal::None},
    {.kind = PromptKind::AnySave, .olderProposal = Proposal::None, .explorerProposal = Proposal::None},
    {.kind = PromptKind::SessionLog, .olderProposal = Proposal::None, .explorerProposal = Proposal::None},
    {.kind = PromptKind::Listing, .olderProposal = Proposal::None, .explorerProposal = Proposal::None},
    {.kind = PromptKind::OpenInput, .olderProposal = Proposal::None, .explorerProposal = Proposal::None},
};

// A prompt that its caller has not named takes the kind that its channel's file stands for.
std::optional<PromptKind> KindOf(const FileRequest& request, bool save) {
  if (request.texts.kind) return request.texts.kind;
  switch (request.subtype) {
    case FileSubtype::OlderSettings:
      return save ? PromptKind::OlderSettingsSave : PromptKind::OlderSettingsOpen;
    case FileSubtype::EventTrace:
      return save ? PromptKind::EventTraceSave : PromptKind::EventTraceOpen;
    case FileSubtype::Text:
      return save ? std::optional(PromptKind::TextSave) : std::nullopt;
    default:
      return std::nullopt;
  }
}

// Which saves let the system ask before a file is replaced, from what the caller asked for.
bool SystemReplaces(const PromptRow& row, const FileRequest& request, bool save) {
  if (!save) return false;
  return row.systemReplaces || (row.systemReplacesUnlessAppending && request.disposition != FileDisposition::Append);
}

const PromptRow& RowOf(std::optional<PromptKind> kind) {
  static constexpr PromptRow kPlain{PromptKind::AnyOpen};
  if (!kind) return kPlain;
  const auto* row = std::ranges::find(kPromptRows, *kind, &PromptRow::kind);
  return row != std::end(kPromptRows) ? *row : kPlain;
}

// An extension text may be given as a pattern; the dialog wants what follows its last dot.
std::string ExtensionText(UINT id) {
  const std::string text = LoadLangString(id);
  const size_t dot = text.rfind('.');
  return dot == std::string::npos ? text : text.substr(dot + 1);
}

bool IsReadOnlyFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

class FilePrompt : public FileDialog {
 public:
  FilePrompt(FileRequest& request, bool saving)
      : request_(request), kind_(KindOf(request, saving)), row_(RowOf(kind_)) {
    const FileDialogTexts& texts = request.texts;
    save = saving || row_.alwaysSaves;
    name = request.name;
    folder = texts.folder;
    title = !texts.title.empty() ? texts.title : LoadLangString(save ? IDS_SAVE_FILE_TITLE : IDS_OPEN_FILE_TITLE);
    button = !texts.button.empty() ? texts.button
             : row_.button != 0    ? LoadLangString(row_.button)
                                   : LoadLangString(save ? IDS_OK_BUTTON : IDS_SELECT_BUTTON);
    filterId = FilterForShell(row_.filter);
    explorerTemplate = IDD_SETTINGS_FILE_PROMPT;
    olderTemplate = row_.olderTemplate;
    helpContext = row_.ownerHelp ? kHelpOnOwnerTitle : kHelpOfOwner;
    if (SystemReplaces(row_, request, save)) flags |= OFN_OVERWRITEPROMPT;
  }

  bool Ask(HWND owner) {
    const bool chosen = Run(owner);
    // What the caller prepared served this prompt only; another one starts from the defaults.
    request_.texts = {};
    if (!chosen) {
      App().commandErrorStatus = save ? CommandStatus::SaveCancelled : CommandStatus::FileNotFound;
      request_.mode = FileMode::None;
      return false;
    }
    // The host's name that went with another local file is no longer a good proposal.
    if (!base::EqualsIgnoringCase(name, App().lastChosenFile)) SetSettingText(SettingId::HostFileName, {});
    App().commandErrorStatus = CommandStatus::Success;
    request_.name = name;
    request_.mode = save ? FileMode::Save : FileMode::Open;
    request_.defaultExtension = DefaultExtension(filterIndex);
    const bool prepares = (Explorer() || row_.preparesInOlderStyle) && !(SettingsSaveInOlderStyle() && !FirstType());
    if (prepares && row_.subtype) request_.subtype = *row_.subtype;
    if (prepares && row_.prepared != 0) request_.preparedValue = row_.prepared;
    return true;
  }

  // The settings save dialog leaves the transfer folder alone for a session document only.
  bool KeepsTransferFolder() const {
    return row_.keepsTransferFolder || (kind_ == PromptKind::SettingsSave && (Explorer() || FirstType()));
  }

 private:
  bool FirstType() const { return filterIndex == 1; }
  // In the older style the settings save prompts have a session document's button and values for the first type
  // only.
  bool SettingsSaveInOlderStyle() const {
    return !Explorer() && IsOneOf({PromptKind::SettingsSave, PromptKind::OlderSettingsSave});
  }

  bool IsOneOf(std::initializer_list<PromptKind> kinds) const { return kind_ && std::ranges::count(kinds, *kind_) > 0; }

  std::string DefaultExtension(int index) const override {
    std::string extension = FileDialog::DefaultExtension(index);
    if (row_.extension != 0) extension = ExtensionText(row_.extension);
    // The settings prompts offer a session's extension while the session has no document.
    const bool firstType = index == 1;
    const bool hasDocument = !App().settingsFile.empty();
    if (IsOneOf({PromptKind::SettingsOpen, PromptKind::OlderSettingsOpen})) {
      if (!Explorer() && !(firstType && hasDocument)) extension = ExtensionText(IDS_OLDER_SETTINGS_EXTENSION);
      if (Explorer() && !hasDocument) extension = ExtensionText(IDS_SESSION_EXTENSION);
    }
    if (IsOneOf({PromptKind::SettingsSave, PromptKind::OlderSettingsSave}) && !Explorer() && firstType && !hasDocument)
      extension = ExtensionText(IDS_SESSION_EXTENSION);
    if (!request_.texts.extension.empty()) extension = request_.texts.extension;
    // A name typed without an extension gets the plain one where the type has none: in the older style always, in
    // the explorer style where the prompt has no extension of its own.
    if (extension.empty() && (!Explorer() || row_.extension == 0)) extension = ExtensionText(IDS_PLAIN_EXTENSION);
    return extension.substr(0, kLongestExtension);
  }

  void OnReady() override {
    StandButtonsAt(IDC_PROMPT_BUTTONS_PLACE);
    if (Explorer()) return;
    if (kind_ == PromptKind::SessionLog) Item(stc2).SetText(LoadLangString(IDS_LOG_TYPE_LABEL));
    usek::FitDropDownList(Item(cmb1), kOlderTypeListItems);
    Item(IDC_SAVE_SUMMARY).Enable(IsCommandAvailable(CommandId::FileProperties));
    // A channel's settings file has no shortcut.
    Item(IDC_SAVE_SHORTCUT).Show(false);
    Item(IDC_SAVE_SHORTCUT_FOLDER).Show(false);
  }

  void OnTypeChanged() override {
    const Proposal proposal = Explorer() ? row_.explorerProposal : row_.olderProposal;
    if (proposal == Proposal::None) ProposeName("");
    if (proposal == Proposal::LastChosen) ProposeName(LastChosenOfType());
    if (proposal != Proposal::CurrentDocument) return;
    // The older style proposes a settings file for the first type only, the session's document or else the name
    // that the prompt started with.
    const bool saving = IsOneOf({PromptKind::SettingsSave, PromptKind::OlderSettingsSave});
    if (!Explorer() && saving && filterIndex != 1) return ProposeName("");
    const std::string& current = App().settingsFile;
    if (!current.empty()) return ProposeName(current);
    if (!Explorer() && saving) ProposeName(request_.name);
  }

  std::string LastChosenOfType() const {
    const std::string& last = App().lastChosenFile;
    const std::string extension = DefaultExtension(filterIndex);
    const bool fits =
        extension == "*" || base::EqualsIgnoringCase(base::TrimLeft(base::ExtensionOf(last), "."), extension);
    if (last.empty() || !fits) return {};
    const bool here = base::EqualsIgnoringCase(base::FolderOf(last), base::FolderOf(folder + "\\"));
    return here ? std::string(base::FileNameOf(last)) : last;
  }

  void OnCommand(int id, int) override {
    if (id != IDC_SAVE_SUMMARY) return;
    ShowSummaryInfoDialog(Dialog(), TypedPath());
  }

  // The older style draws a settings file with the title stored in it.
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (kind_ != PromptKind::OlderSettingsSave || message != WM_DRAWITEM || wParam != lst1) return false;
    DrawFileWithTitle(*win::FromParam<DRAWITEMSTRUCT>(lParam));
    return true;
  }

  // A request that starts from appending may append to the file that exists; any other may only replace it. A
  // read-only file is not asked about: opening it reports that. A settings file is never saved under the name of a
  // linked document.
  bool OnFileOk(const std::string& path) override {
    if (!save) return true;
    if (kind_ == PromptKind::OlderSettingsSave && IsLinkedFileName(path)) {
      ShowMessage(IDS_NAME_IS_LINKED, kError, {path});
      return false;
    }
    if (flags & OFN_OVERWRITEPROMPT) {
      request_.disposition = FileDisposition::Replace;
      return true;
    }
    const bool mayAppend = request_.disposition == FileDisposition::Append;
    if (!win::FileExists(path) || IsReadOnlyFile(path)) {
      if (!mayAppend) request_.disposition = FileDisposition::Replace;
      return true;
    }
    const Answer answer =
        usek::MessageBoxById(Dialog(), Question(mayAppend ? Buttons::ReplaceAppend : Buttons::Replace),
                             IDS_PROGRAM_NAME, IDS_FILE_EXISTS, {path});
    if (answer == Answer::Cancel) return false;
    request_.disposition = answer == Answer::Append ? FileDisposition::Append : FileDisposition::Replace;
    return true;
  }

  FileRequest& request_;
  std::optional<PromptKind> kind_;
  const PromptRow& row_;
};

enum class Asked { Chosen, Cancelled, Failed };

// The command window's own prompts: a dialog that the system cannot show is a failure, not a cancel.
Asked AskForCommandFile(HWND window, FileRequest& request, bool save) {
  request.texts.kind = save ? PromptKind::CommandFileSave : PromptKind::CommandFileOpen;
  request.preparedValue = kPreparedText;
  FilePrompt prompt(request, save);
  if (save) prompt.title = LoadLangString(IDS_SAVE_COMMANDS_TITLE);
  prompt.filterId = IDS_COMMAND_FILE_FILTER;
  prompt.helpContext = save ? kSaveCommandsHelp : kOpenCommandsHelp;
  if (prompt.Ask(window)) return Asked::Chosen;
  return prompt.Failed() ? Asked::Failed : Asked::Cancelled;
}

// The channels' prompts: where the user went becomes where the next file is looked for. A channel's save starts
// from appending, which the dialog offers where the file exists, except for a file of records, which is only ever
// replaced, and for those whose replacing the system asks about.
bool RunFilePrompt(FileRequest& request, bool save) {
  const PromptRow& row = RowOf(KindOf(request, save));
  const bool appendable = request.subtype != FileSubtype::OlderSettings && !SystemReplaces(row, request, save);
  if (save && appendable && request.disposition == FileDisposition::Ask) request.disposition = FileDisposition::Append;
  FilePrompt prompt(request, save);
  if (!prompt.Ask(DialogOwner())) return false;
  if (!prompt.KeepsTransferFolder()) SetTransferDirectories(request.name);
  return true;
}

}  // namespace

bool RunOpenFileDialog(FileRequest& request) { return RunFilePrompt(request, false); }

bool RunSaveFileDialog(FileRequest& request) { return RunFilePrompt(request, true); }

std::optional<std::string> LoadCommandWindowText(HWND window, std::string& fileName) {
  const base::ScopeExit refocus([window] { SetFocus(window); });
  FileRequest request{.name = fileName};
  if (fileName.empty() && AskForCommandFile(window, request, false) != Asked::Chosen) return std::nullopt;
  if (!OpenChannel(kTextChannel, ChannelKind::BinaryFile, ChannelMode::Input,
                   OpenFlag::Buffered | OpenFlag::ReportErrors, request.name)) {
    return std::nullopt;
  }
  std::string text(kLongestCommandText + 1, '\0');
  size_t length = 0;
  while (const size_t count = ChannelRead(kTextChannel, std::span(text).subspan(length))) length += count;
  CloseChannel(kTextChannel);
  if (length > kLongestCommandText) {
    MessageBeep(MB_ICONWARNING);
    usek::MessageBoxById(window, kWarning, IDS_COMMAND_WINDOW_NAME, IDS_FILE_TOO_LARGE_TO_EDIT, {request.name});
    return std::nullopt;
  }
  fileName = win::FullPath(request.name);
  return text.substr(0, length);
}

TextSaved SaveCommandWindowText(HWND window, const std::string& text, std::string& fileName, bool saveAs) {
  const base::ScopeExit refocus([window] { SetFocus(window); });
  FileRequest request{.name = fileName};
  // Save As starts from appending; the dialog asks when the file exists, and a new file is the same either way.
  if (saveAs) request.disposition = FileDisposition::Append;
  if (saveAs || fileName.empty()) {
    const Asked asked = AskForCommandFile(window, request, true);
    if (asked != Asked::Chosen) return asked == Asked::Failed ? TextSaved::Failed : TextSaved::Cancelled;
  }
  const OpenFlag existing = request.disposition == FileDisposition::Append ? OpenFlag::Append : OpenFlag::Replace;
  if (!OpenChannel(kTextChannel, ChannelKind::BinaryFile, ChannelMode::Output, existing | OpenFlag::ReportErrors,
                   request.name)) {
    return TextSaved::Failed;
  }
  const bool written = ChannelWrite(kTextChannel, text);
  if (!CloseChannel(kTextChannel) || !written) return TextSaved::Failed;
  fileName = win::FullPath(request.name);
  return TextSaved::Done;
}

}  // namespace terminal
