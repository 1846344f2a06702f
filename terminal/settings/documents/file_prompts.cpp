#include "terminal/settings/documents/file_prompts.h"

#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/files.h"
#include "terminal/common/settings/settings.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/files/file_commands.h"
#include "terminal/resources/channel_files_ids.h"
#include "terminal/resources/connection_ids.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/resources/library_transfer_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/file_dialog.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

constexpr DWORD kSaveCommandsHelp = 403;
constexpr DWORD kOpenCommandsHelp = 404;
constexpr size_t kLongestCommandText = 32000;

UINT FilterOf(FileSubtype subtype) {
  switch (subtype) {
    case FileSubtype::OlderSettings:
      return FilterForShell(IDS_SESSION_FILTER);
    case FileSubtype::EventTrace:
      return FilterForShell(IDS_EVENT_TRACE_FILTER);
    case FileSubtype::Text:
      return FilterForShell(IDS_REPORT_FILTER);
    case FileSubtype::Log:
      return FilterForShell(IDS_LOG_FILE_FILTER);
    default:
      return FilterForShell(IDS_ALL_FILES_FILTER_PLAIN);
  }
}

bool IsReadOnlyFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Traces, reports and logs are replaced whole: the system asks before one is replaced.
bool SystemAsksToReplace(FileSubtype subtype) {
  return subtype == FileSubtype::EventTrace || subtype == FileSubtype::Text || subtype == FileSubtype::Log;
}

class FilePrompt : public FileDialog {
 public:
  FilePrompt(FileRequest& request, bool saving) : request_(request) {
    const FileDialogTexts& texts = request.texts;
    save = saving;
    name = request.name;
    folder = texts.folder;
    title = !texts.title.empty() ? texts.title : LoadLangString(save ? IDS_SAVE_FILE_TITLE : IDS_OPEN_FILE_TITLE);
    button = !texts.button.empty() ? texts.button : LoadLangString(save ? IDS_OK_BUTTON : IDS_SELECT_BUTTON);
    filterId = FilterOf(request.subtype);
    explorerTemplate = IDD_SETTINGS_FILE_PROMPT;
    const FileSubtype subtype = request.subtype;
    helpContext = SystemAsksToReplace(subtype) ? kHelpOnOwnerTitle : kHelpOfOwner;
    // A caller that opens the file to append keeps its choice: the question below offers it.
    if (save && SystemAsksToReplace(subtype) && request.disposition != FileDisposition::Append)
      flags |= OFN_OVERWRITEPROMPT;
  }

  bool Ask(HWND owner) {
    const bool chosen = Run(owner);
    // What the caller prepared served this prompt only; another one starts from the defaults.
    request_.texts = {};
    if (!chosen) {
      App().commandErrorStatus = save ? CommandStatus::SaveCancelled : CommandStatus::FileNotFound;
      return false;
    }
    // The host's name that went with another local file is no longer a good proposal.
    if (!base::EqualsIgnoringCase(name, App().lastChosenFile)) SetSettingText(SettingId::HostFileName, {});
    App().commandErrorStatus = CommandStatus::Success;
    request_.name = name;
    return true;
  }

 private:
  void OnReady() override { StandButtonsAt(IDC_PROMPT_BUTTONS_PLACE); }

  // A request that starts from appending may append to the file that exists; any other may only replace it. A
  // read-only file is not asked about: opening it reports that.
  bool OnFileOk(const std::string& path) override {
    if (!save) return true;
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
};

bool AskForCommandFile(HWND window, FileRequest& request, bool save) {
  FilePrompt prompt(request, save);
  if (save) prompt.title = LoadLangString(IDS_SAVE_COMMANDS_TITLE);
  prompt.filterId = IDS_COMMAND_FILE_FILTER;
  prompt.helpContext = save ? kSaveCommandsHelp : kOpenCommandsHelp;
  return prompt.Ask(window);
}

// The channels' prompts: where the user went becomes where the next file is looked for. A channel's save starts
// from appending, which the dialog offers where the file exists, except for a file of records, which is only ever
// replaced, and for those whose replacing the system asks about.
bool RunFilePrompt(FileRequest& request, bool save) {
  const bool appendable = request.subtype != FileSubtype::OlderSettings && !SystemAsksToReplace(request.subtype);
  if (save && appendable && request.disposition == FileDisposition::Ask) request.disposition = FileDisposition::Append;
  if (!FilePrompt(request, save).Ask(DialogOwner())) return false;
  SetTransferDirectories(request.name);
  return true;
}

}  // namespace

bool RunOpenFileDialog(FileRequest& request) { return RunFilePrompt(request, false); }

bool RunSaveFileDialog(FileRequest& request) { return RunFilePrompt(request, true); }

std::optional<std::string> LoadCommandWindowText(HWND window, std::string& fileName) {
  const base::ScopeExit refocus([window] { SetFocus(window); });
  FileRequest request{.name = fileName};
  if (fileName.empty() && !AskForCommandFile(window, request, false)) return std::nullopt;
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
  if ((saveAs || fileName.empty()) && !AskForCommandFile(window, request, true)) return TextSaved::Cancelled;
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
