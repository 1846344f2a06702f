#include "terminal/settings/documents/document_commands.h"

#include "base/path.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "terminal/common/automation_hooks.h"
#include "terminal/common/periphery_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/connect_hooks.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/input/executor.h"
#include "terminal/input/input_hooks.h"
#include "terminal/input/model/mouse_map.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/settings/documents/document_dialogs.h"
#include "terminal/settings/documents/documents.h"
#include "terminal/settings/documents/file_prompts.h"
#include "terminal/settings/documents/session_defaults.h"
#include "terminal/settings/documents/shortcuts.h"
#include "terminal/settings/documents/summary_dialog.h"
#include "terminal/shell/frame/mail.h"
#include "terminal/shell/frame/new_session.h"

namespace terminal {
namespace {

bool IsEmbedded() { return App().mode.Has(AppMode::Embedded); }

void Record(CommandId command) {
  if (Scripts().IsRecording()) Scripts().RecordCommand(static_cast<int>(command));
}

bool OpenInNewSession(const DocumentToOpen& document) {
  const std::string program = FindProgramForExtension(document.path).value_or(win::ModulePath());
  return StartNewSession(program, SettingsArguments(document.path) + (document.connect ? "" : " /NOCONNECT"));
}

bool Open(const DocumentToOpen& document) {
  const bool session = document.kind == DocumentKind::Session;
  if (session && document.newWindow && OpenInNewSession(document)) return true;
  const bool asks = FindCommandDescriptor(CommandId::FileSave).switchedOn &&
                    GetSettingAs<SaveChanges>(SettingId::SaveChanges) != SaveChanges::Never;
  if (session && asks && !AskSaveChanges()) return false;

  const base::ScopedValue connect(App().connectAfterOpen, App().connectAfterOpen && document.connect);
  {
    // What the load stores is the document's, not the user's: a recording gets the File Open alone.
    const base::ScopedValue unrecorded{Scripts().recordingSuppressed, true};
    SetCurrentDocumentType(document.kind);
    if (!LoadDocumentFile(document.kind, document.path)) return false;
    App().lastChosenFile = document.path;
    if (const SettingsPart part = DocumentKindToSettingsPart(session ? LoadedDocumentKind() : document.kind);
        part != SettingsPart::All) {
      // A part chosen by its own type is linked to the file, or no longer linked at all.
      if (!session) {
        SetSettingText(SettingsPartFileSetting(part),
                       document.link ? win::ShortPath(win::FullPath(document.path)) : "");
      }
      SetSettingsModified(IsSettingsPartLinked(part) ? LinkOfSettingsPart(part) : part);
    }
  }
  Record(CommandId::FileOpen);
  return true;
}

bool SaveChosen(SaveOptions options) {
  const auto document = AskDocumentToSave();
  if (!document || !SaveDocumentFile(document->kind, document->path, options)) return false;
  App().lastChosenFile = document->path;
  if (document->shortcut) CreateDocumentShortcut(document->path);
  return true;
}

bool OfferToSave(DocumentKind kind, UINT question, UINT questionWithName) {
  const SettingsPart part = DocumentKindToSettingsPart(kind);
  const bool partChanged = part == SettingsPart::All || IsSettingsPartModified(part) ||
                           (part == SettingsPart::KeyMap && IsSettingsPartModified(SettingsPart::MouseMap));
  if (!AnySettingsModified() || !partChanged) return true;
  const std::string& path = App().settingsFile;
  const Answer answer = ShowMessage(path.empty() ? question : questionWithName, Question(Buttons::YesNoCancel), {path});
  return answer == Answer::Yes ? SaveDocument(kind) : answer != Answer::Cancel;
}

void ResetCommand(CommandId command) {
  if (ShowMessage(IDS_RESET_QUESTION, Question(Buttons::YesNo)) != Answer::Yes || !AskSaveChangesBeforeReset()) return;
  Shell().TerminalBeep();
  Record(command);
  ResetSessionToDefaults();
}

// What is sent is the session as it is now, whether that has been saved or not.
void SendMailCommand(CommandId) {
  const std::string stem =
      App().settingsFile.empty() ? LoadLangString(IDS_UNTITLED) : std::string(base::StemOf(App().settingsFile));
  const std::string name = stem + std::string(DocumentExtension(DocumentKind::Session));
  const std::string copy = base::JoinPath(win::TempFolder(), std::to_string(GetCurrentProcessId()) + '-' + name);
  if (!SaveDocumentFile(DocumentKind::Session, copy, SaveOption::Copy)) return;
  SendMailWithAttachment(copy, name);
  DeleteFileA(copy.c_str());
}

void InstallCommands() {
  SetCommandHandler(CommandId::FileOpen, [](CommandId id) {
    IsEmbedded() ? Automation().DocContainerCommand(static_cast<int>(id)) : void(OpenDocumentCommand());
  });
  for (const CommandId id : {CommandId::ConnectionDirectory, CommandId::ConnectionDial, CommandId::PhoneDirectory}) {
    SetCommandHandler(id, [](CommandId) { OpenDocumentCommand(); });
  }
  SetCommandHandler(CommandId::FileSave, [](CommandId) { SaveDocument(); });
  SetCommandHandler(CommandId::FileSaveAs, [](CommandId) { IsEmbedded() ? SaveDocumentAs() : SaveDocumentDialog(); });
  SetCommandHandler(CommandId::FileProperties,
                    [](CommandId) { ShowSummaryInfoDialog(DialogOwner(), App().settingsFile); });
  SetCommandHandler(CommandId::FileSendMail, SendMailCommand);
  SetCommandHandler(CommandId::Defaults, ResetCommand);
}

bool SaveLinkedDocument(DocumentKind kind, const std::string& path) { return SaveDocumentFile(kind, path).done; }

}  // namespace

bool OpenDocumentCommand() {
  const auto document = AskDocumentToOpen();
  return document && Open(*document);
}

bool OpenDocumentFile(const std::string& path, DocumentKind kind) {
  const bool wholeSession = KindOfType(CheckSettingsFile(path)) == DocumentKind::Session;
  return Open({.path = path, .kind = kind, .newWindow = IsConnected() && wholeSession});
}

bool SaveDocument(DocumentKind kind) {
  if (const SettingsPart part = DocumentKindToSettingsPart(kind); IsSettingsPartLinked(part)) {
    if (!SaveDocumentFile(kind, GetSettingString(SettingsPartFileSetting(part)))) return false;
    ClearSettingsModified(part);
    if (part == SettingsPart::KeyMap) ClearSettingsModified(SettingsPart::MouseMap);
    return true;
  }
  if (App().settingsFile.empty()) return SaveDocumentDialog();
  return static_cast<bool>(SaveDocumentFile(DocumentKind::Session, App().settingsFile));
}

bool SaveDocumentDialog() { return SaveChosen({}); }

bool SaveDocumentAs() { return SaveChosen(SaveOption::Copy); }

bool AskSaveChanges(DocumentKind kind) {
  if (kind == DocumentKind::Session) return OfferToSave(kind, IDS_SAVE_CHANGES, IDS_SAVE_FILE_CHANGES);
  return OfferToSave(kind, IDS_SAVE_PART_CHANGES, IDS_SAVE_PART_FILE_CHANGES);
}

bool AskSaveChangesBeforeReset() {
  return OfferToSave(DocumentKind::Session, IDS_SAVE_BEFORE_RESET, IDS_SAVE_FILE_BEFORE_RESET);
}

void InstallDocuments() {
  InstallCommands();
  InputUp().SaveDocumentFile = SaveLinkedDocument;
  LoadSiteKeyMapDocument = [] { return SiteParts().keyMap && LoadSitePart(DocumentKind::KeyMap); };
  LoadSiteMouseMapDocument = [] { return SiteParts().mouseMap && LoadSitePart(DocumentKind::KeyMap); };
  Periphery().LoadSiteHotspots = [] { return SiteParts().hotspots && LoadSitePart(DocumentKind::Hotspots); };
  ConnectHooks& connect = ConnectUp();
  connect.RunOpenFileDialog = RunOpenFileDialog;
  connect.RunSaveFileDialog = RunSaveFileDialog;
  connect.OpenDocumentCommand = [] { OpenDocumentCommand(); };
  connect.IsConnectionDocument = [] { return GetDocumentKind() == kConnectionDocumentType; };
  connect.LoadSessionDocument = [](const std::string& path) {
    return LoadDocumentFile(DocumentKind::Session, path, LoadOption::NoReport | LoadOption::SkipConnection).done;
  };
  connect.SaveDocumentFile = SaveLinkedDocument;
}

}  // namespace terminal
