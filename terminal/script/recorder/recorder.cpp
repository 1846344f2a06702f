#include "terminal/script/recorder/recorder.h"

#include <windows.h>

#include <commdlg.h>

#include <array>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "base/path.h"
#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/clipboard.h"
#include "base/win/files.h"
#include "terminal/common/app_state.h"
#include "terminal/common/automation_hooks.h"
#include "terminal/common/scrambler.h"
#include "terminal/common/script_hooks.h"
#include "terminal/common/session_state.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/companions/usek6x/message_box.h"
#include "terminal/companions/vcomNGx/directory.h"
#include "terminal/companions/vcomNGx/settings/settings_text.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/script_services.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/screen/text_range.h"
#include "terminal/engine/window/host_data.h"
#include "terminal/engine/window/selection.h"
#include "terminal/input/command_texts.h"
#include "terminal/input/executor.h"
#include "terminal/input/input_hooks.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/script_ids.h"
#include "terminal/script/basic/basic_host.h"
#include "terminal/script/basic/script_files.h"
#include "terminal/script/recorder/recorder_toolbar.h"
#include "terminal/script/recorder/script/recorded_script.h"
#include "terminal/script/recorder/stop_recording_dialog.h"
#include "terminal/script/script_up.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

using recording::RecordedScript;

constexpr int kRecordingOn = 1;
constexpr int kRecordingPaused = 2;
constexpr int kSaveSettingsEvent = 280;
constexpr UINT kPasteComments[] = {IDS_RECORDER_PASTE_1, IDS_RECORDER_PASTE_2, IDS_RECORDER_PASTE_3};

// The settings of a host-buster connection open a gate through a firewall; the script can repeat them, but the gate
// still asks the user.
constexpr std::string_view kHostBuster = "Host buster";
constexpr const char* kHostBusterComment =
    "The connection passes a host buster; its gate may ask for a password when the script runs.";

struct Recorder {
  std::unique_ptr<RecordedScript> script;
  bool paused = false;
  bool quiet = false;
  bool connectedAtStart = false;
  bool ending = false;  // the recorder runs commands of its own while it stops, an exit among them
  // From a recorded command until the host sends again: the settings that change meanwhile are the command's doing.
  bool commandRuns = false;
  std::optional<vcom::ConnectionSettings> snapshot;  // the connection as it was before the user changed it
} recorder;

bool IsOn() { return recorder.script != nullptr; }

// The screen line at the cursor, without its trailing blanks: the host's prompt, before the typed key shows.
std::string CursorLine() {
  const Screen& screen = Engine().screen;
  const int row = screen.ScreenTopLine() + screen.PageCursor().row;
  const TextRange range{row, 0, row, GetSetting(SettingId::DisplayColumns)};
  return RangeText(screen.Memory(), Engine().translation, range, {.trimLines = true});
}

// A wait is written with the first key of a typed line, and shows what the host asked while it waits.
void RecordTyped(char character) {
  recorder.script->SetPrompt(CursorLine());
  recorder.script->UseDoubleByteText(IsSettingOn(SettingId::DoubleByteInUse));
  recorder.script->Typed(character);
  // The terminal shows the character itself, on the line of the host's text.
  if (IsSettingOn(SettingId::LocalEcho)) recorder.script->Echoed(character);
}

// Nothing is recorded while paused, while a script runs, while a transfer runs on the connection, or while a command
// records itself. The transfer dialog records the statement of each transfer once it has run.
bool IsSuppressed() {
  return !IsOn() || recorder.paused || Scripts().IsScriptRunning() || App().state.Has(AppState::TransferRuns) ||
         Scripts().recordingSuppressed;
}

// A quiet recording shows nothing until the user makes it an explicit one.
void ShowIndicator() {
  const bool shown = IsOn() && !recorder.quiet;
  Shell().SetStatusField(StatusField::Recording, !shown ? 0 : recorder.paused ? kRecordingPaused : kRecordingOn);
}

// The settings of the first connection of a recording, against which the connection that is made is compared.
void RecordConnectionSnapshot() {
  if (IsSuppressed() || recorder.snapshot) return;
  recorder.snapshot = static_cast<const vcom::ConnectionSettings&>(CurrentConnection());
}

// Settings that name the connection, and the password, are no part of a recording.
bool IsRecordedConnectionSetting(const vcom::SettingInfo& setting) {
  return setting.property != vcom::Property::Name && setting.property != vcom::Property::Password &&
         !base::EqualsIgnoringCase(setting.keyword, "BestNetwork");
}

// What the user changed of the connection since the snapshot, written before the connect.
void RecordConnectionSettings() {
  if (IsSuppressed() || !recorder.snapshot) return;
  const vcom::Connection& now = CurrentConnection();
  const std::string type = now.Text(vcom::Property::Type);
  const bool typeChanged = type != recorder.snapshot->Text(vcom::Property::Type);
  std::vector<std::string> changed;
  bool hostBuster = false;
  const auto words = vcom::SplitSettingsText(vcom::ChangedSettingsText(now, *recorder.snapshot));
  for (size_t i = 0; words && i + 1 < words->size(); i += 2) {
    const vcom::SettingInfo* setting = vcom::FindSetting((*words)[i]);
    if (!setting || !IsRecordedConnectionSetting(*setting)) continue;
    changed.push_back(vcom::SettingPair(setting->property, (*words)[i + 1]));
    if (base::StartsWithIgnoringCase(changed.back(), kHostBuster)) hostBuster = true;
  }
  if (hostBuster) recorder.script->Comment(kHostBusterComment);
  recorder.script->ConnectionBlock(typeChanged ? std::optional<std::string_view>{type} : std::nullopt, changed);
  recorder.snapshot.reset();
}

// A connection made while recording is recorded; one made by the user otherwise starts a quiet recording, which
// keeps the log-in in case the user asks for a recording before typing.
void NoteConnect() {
  if (IsOn()) {
    recorder.script->NoteConnected();
    RecordConnectionSettings();
    if (!IsSuppressed()) recorder.script->ConnectStatement();
    return;
  }
  if (Scripts().IsScriptRunning() || Scripts().recordingSuppressed) return;
  RecorderStart(true);
  recorder.script->NoteConnected();
}

// The statement stands for all that the command does, so that nothing that it changes is recorded until it ends.
void RecordClear(std::string_view what) {
  recorder.script->Statement("Clear " + std::string{what}, "[Clear] " + std::string{what});
  Scripts().recordingSuppressed = true;
}

// The selection that a command is about to take, as the script would make it again: the whole page as the select-all
// command makes it, any other by its first and last cell, counted as the automation object counts them.
void RecordSelection(RecordedScript& script) {
  const std::optional<TextRange> selection = CurrentSelection();
  if (!selection) return;
  const Screen& screen = Engine().screen;
  const int top = screen.ScreenTopLine();
  if (*selection == TextRange{top, 0, top + screen.PageRows() - 1, screen.Columns()})
    return script.Statement("ExecuteBuiltInFunction " + script.Literal(GetCommandName(CommandId::EditSelectAll)));
  TextRange cells = *selection;
  // A stream that ends before the first column of a row ends with the row before it.
  if (!cells.rectangular && cells.endColumn == 0 && cells.endRow > cells.startRow) {
    --cells.endRow;
    cells.endColumn = screen.Columns();
  }
  const int shift = Session().screenRelativeRows ? top : 0;
  script.Statement("SelectText " + std::to_string(cells.startRow - shift) + ", " + std::to_string(cells.startColumn) +
                   ", " + std::to_string(cells.endRow - shift) + ", " + std::to_string(cells.endColumn - 1) +
                   (cells.rectangular ? ", vcRectRegion" : ""));
}

void RecordKey(Keystroke key) {
  if (IsSuppressed()) return;
  // A quiet recording ends, without a script, when the user takes over.
  if (recorder.quiet &&
      !(key.IsCommand() && (key.command == CommandId::StartRecordingScript || key.command == CommandId::Return))) {
    RecorderFree();
    return;
  }
  RecordedScript& script = *recorder.script;
  if (key.IsCommand()) recorder.commandRuns = true;
  // Online, the transmit path records what a character sends; offline the character only shows.
  if (!key.IsCommand()) {
    if (!IsSettingOn(SettingId::Online)) script.Displayed(static_cast<char>(key.character));
    return;
  }
  // Return sends its line end, which belongs to the typed line.
  if (key.command == CommandId::Return && IsSettingOn(SettingId::Online)) return RecordTyped('\r');
  switch (key.command) {
    case CommandId::Return:
    case CommandId::StartRecordingScript:
    case CommandId::StopRecordingScript:
    case CommandId::PauseRecordingScript:
      return;
    default:
      break;
  }
  // The keypad digits are recorded as keys only in application keypad mode.
  const bool keypadDigit = key.command >= CommandId::Vt0 && key.command <= CommandId::Vt9;
  if (keypadDigit && GetSetting(SettingId::KeypadMode) == 0) return;
  const std::string comment = LoadLangString(IDS_RECORDER_COMMAND_COMMENT,
                                             {GetCommandDisplayName(key.command), GetCommandHelpText(key.command)});
  switch (key.command) {
    // What these do records itself: the transfer dialogs their transfers, a save its SaveSettings statement. The
    // script only tells that they were chosen, so that it does not do the work twice.
    case CommandId::Connection1:
    case CommandId::FileReceive:
    case CommandId::FileTransfer:
    case CommandId::FileSaveAs:
      script.Flush();
      return script.Comment(comment);
    default:
      break;
  }
  script.CommandComment(comment);
  switch (key.command) {
    case CommandId::VtBreak:
      return recorder.script->Statement("Break");
    case CommandId::FileExit:
      return recorder.script->Statement("Quit");
    case CommandId::ConnectionSuspend:
      return recorder.script->Statement("SuspendConnection");
    case CommandId::EditCopy:
      return script.LocalStatement("Copy vcSelection");
    case CommandId::EditCopyTable:
      return script.LocalStatement("Copy vcSelection, vcAsTableText");
    case CommandId::TerminalRecallLastSetup:
      return recorder.script->Statement("ResetTerminal vcHardReset");
    case CommandId::TerminalReset:
      return recorder.script->Statement("ResetTerminal vcSoftReset");
    case CommandId::EditClearDisplay:
      return RecordClear("vcScreen");
    case CommandId::EditClearAll:
      return RecordClear("vcAll");
    case CommandId::CopyAndPaste:
      RecordSelection(script);
      return RecordClear("vcSelection");
    case CommandId::EditPaste:
      script.Flush();
      for (const UINT line : kPasteComments) script.Comment(LoadLangString(line));
      return script.Statement("Paste");
    default:
      break;
  }
  const std::string_view name = GetCommandName(key.command);
  if (name.empty()) {
    recorder.script->Comment(" ** Error ** Cannot record key # " + std::to_string(static_cast<int>(key.command)));
    return;
  }
  // A key of the terminal's keyboard is sent by its constant; another command runs by its name.
  if (FindCommandDescriptor(key.command).IsTerminalKey()) {
    const std::string constant = ScriptUp().TerminalKeyConstant(key.command);
    return script.Statement(constant.empty() ? "ExecuteBuiltInFunction " + script.Literal(name)
                                             : "TransmitTerminalKey " + constant);
  }
  script.LocalStatement("ExecuteBuiltInFunction " + script.Literal(name));
}

// The session's document, or else the settings file chosen last.
const std::string& RecordedSettingsFile() {
  return App().settingsFile.empty() ? App().lastChosenFile : App().settingsFile;
}

void RecordCommand(int id) {
  if (IsSuppressed()) return;
  switch (static_cast<CommandId>(id)) {
    case CommandId::Defaults:
      return recorder.script->Statement("RestoreDefaults vcSettings");
    case CommandId::FileNewSession:
      return recorder.script->Statement("NewSession");
    case CommandId::FileOpen:
      return recorder.script->Statement("OpenSettings " + recorder.script->Literal(RecordedSettingsFile()));
    default:
      // The settings documents' own save, which has no command of its own.
      if (id == kSaveSettingsEvent)
        recorder.script->Statement("SaveSettings " + recorder.script->Literal(RecordedSettingsFile()));
  }
}

// Passwords are never written into a script in the clear; the password statements of a login take care of them.
bool IsSecret(SettingId id) {
  return id == SettingId::ConnectionPassword || id == SettingId::ProfilePassword || id == SettingId::FtpPassword;
}

// A value as the setting's property reads it: a text or a character quoted, a value that has a constant by the
// constant's name, a switch as True or False, and a number as it is. A value without a name is written as its number
// too, which the property takes, where a word that names nothing would not compile.
std::string PropertyValueText(SettingId id) {
  if (IsTextSetting(id)) return recorder.script->Literal(GetSettingString(id));
  const int value = GetSetting(id);
  if (GetSettingItem(id).type == SettingType::Character)
    return recorder.script->Literal(value == 0 ? std::string{} : std::string(1, static_cast<char>(value)));
  if (std::string name = Automation().ScriptValueName(id, value); !name.empty()) return name;
  const SettingItem& item = GetSettingItem(id);
  if (item.type != SettingType::Boolean) return std::to_string(value);
  const bool on = (value != 0) != item.flags.Has(SettingFlag::InverseKeyword);
  return on ? "True" : "False";
}

void RecordSetting(SettingId id) {
  // Only what a recorded command changes is recorded: the keyboard lock is the host's to set, never the script's,
  // and passwords are never written in the clear.
  if (IsSuppressed() || !recorder.commandRuns || IsSecret(id) || id == SettingId::KeyboardLocked) return;
  const std::string property = ScriptUp().PropertyName(id);
  if (property.empty()) return;
  recorder.script->Statement(property + " = " + PropertyValueText(id));
}

std::string ScramblePassword(std::string_view password) { return ScrambleSessionPassword(password); }

// The user, who chose the output, hears of a script that does not compile.
bool Deliver(const RecordingOutput& output, bool interactive) {
  const bool inner = output.target == RecordingTarget::Inner;
  recorder.script->SetEndTime(CurrentTimeText());
  const std::string text =
      recorder.script->Finish(inner ? recording::Version::Inner : recording::Version::Outer, output.description);
  if (output.copyToClipboard) {
    if (!win::SetClipboardText(MainWindow(), text)) {
      App().commandErrorStatus = CommandStatus::Failed;
      return false;
    }
    RecorderFree();
    return true;
  }
  if (!win::ReplaceFileContents(output.file, base::AsBytes(text))) {
    App().commandErrorStatus = CommandStatus::CannotCreate;
    return false;
  }
  RecorderFree();
  // The outer program is no script of the terminal's own: the editor does not take it for one.
  const ScriptRequest request{output.file, {}, inner ? ScriptKind::Basic : ScriptKind::Unknown};
  if (inner) NbCompileScriptFile(output.file, interactive);
  if (output.addToolbarButton) AddScriptToolbarButton(output.file, output.description);
  if (output.connectionScript) {
    vcom::Connection& connection = CurrentConnection();
    connection.SetText(vcom::Property::ConnectScript, output.file);
    // A connection of the directory keeps its script there too.
    if (!connection.Text(vcom::Property::Name).empty() && vcom::FindConnection(connection.Text(vcom::Property::Name)))
      vcom::SaveConnection(connection);
  }
  if (inner) SetPendingScriptRequest(request);
  if (output.openInEditor) EditScriptRequest(request);
  return true;
}

}  // namespace

void RecorderStart(bool quiet, bool withToolbar) {
  if (IsOn()) {
    if (!quiet && recorder.quiet) {
      recorder.quiet = false;
      if (withToolbar) CreateRecorderToolbar();
    }
    ShowIndicator();
    return;
  }
  recording::Texts texts{
      .dateAndTime = CurrentDateText() + " " + CurrentTimeText(),
      .product = LoadLangString(IDS_SCRIPT_PRODUCT_NAME),
      .recordedOn = LoadLangString(IDS_RECORDER_RECORDED_ON),
      .recordedBy = LoadLangString(IDS_RECORDER_RECORDED_BY),
      .ended = LoadLangString(IDS_RECORDER_ENDED),
      .hostHidden = LoadLangString(IDS_RECORDER_HOST_HIDDEN),
      .hostShown = LoadLangString(IDS_RECORDER_HOST_SHOWN),
      .waitingFor = LoadLangString(IDS_RECORDER_WAITING_FOR),
      .passwordVariable = LoadLangString(IDS_RECORDER_PASSWORD_NAME),
      .passwordNotKept = LoadLangString(IDS_RECORDER_PASSWORD_NOT_KEPT),
      .passwordKept = LoadLangString(IDS_RECORDER_PASSWORD_KEPT),
      .passwordKeptAsk = LoadLangString(IDS_RECORDER_PASSWORD_KEPT_ASK),
      .passwordAsked = LoadLangString(IDS_RECORDER_PASSWORD_ASKED),
      .notUnique = LoadLangString(IDS_RECORDER_NOT_UNIQUE),
      .digits = LoadLangString(IDS_RECORDER_DIGITS),
  };
  constexpr UINT kObjectComments[] = {
      IDS_RECORDER_CREATED, IDS_RECORDER_CREATED_OTHER,  IDS_RECORDER_ATTACHED,      IDS_RECORDER_ATTACHED_OTHER,
      IDS_RECORDER_VISIBLE, IDS_RECORDER_VISIBLE_REMOVE, IDS_RECORDER_VISIBLE_HIDDEN};
  for (size_t i = 0; i < texts.objectComments.size(); ++i) texts.objectComments[i] = LoadLangString(kObjectComments[i]);
  // Without room for the recording nothing is recorded, and the user is told.
  try {
    recorder.script = std::make_unique<RecordedScript>(texts);
  } catch (const std::bad_alloc&) {
    usek::ShowOutOfMemory(MainWindow());
    return;
  }
  recorder.script->KeepPasswords(IsSettingOn(SettingId::SavePasswords), ScramblePassword);
  recorder.paused = false;
  recorder.quiet = quiet;
  recorder.connectedAtStart = IsConnected();
  if (!quiet && withToolbar) CreateRecorderToolbar();
  ShowIndicator();
}

bool IsRecorderOn() { return IsOn(); }
bool IsRecorderPaused() { return recorder.paused; }

void RecorderTogglePause() {
  if (!IsOn()) return;
  if (recorder.paused) return RecorderResume();
  recorder.paused = true;
  ShowIndicator();
}

void RecorderResume() {
  if (!IsOn() || !recorder.paused) return;
  recorder.paused = false;
  // What the host sent during the pause was not seen, and no wait may reach across it.
  recorder.script->ClearHistory();
  ShowIndicator();
}

bool RecorderStop() {
  if (!IsOn()) return true;
  const base::ScopedValue ending{recorder.ending, true};
  recorder.script->Flush();
  HideRecorderToolbar();
  RecordingOutput output;
  // A connection that a command made is not recorded, but was made during the recording all the same.
  const bool connected = recorder.script->WasConnected() || (IsConnected() && !recorder.connectedAtStart);
  switch (StopRecordingDialog(output, connected)) {
    case StopChoice::Discard:
      RecorderFree();
      return true;
    case StopChoice::Save:
      if (Deliver(output, true)) return true;
      ShowRecorderToolbar();
      return false;
    default:
      ShowRecorderToolbar();
      return false;
  }
}

bool RecorderStop(const std::string& file, RecordingTarget target, bool overwrite) {
  if (!IsOn()) return true;
  const base::ScopedValue ending{recorder.ending, true};
  if (!overwrite && win::FileExists(file)) {
    App().commandErrorStatus = CommandStatus::FileExists;
    return false;
  }
  if (target == RecordingTarget::YclSource) {
    App().commandErrorStatus = CommandStatus::Success;
    return false;
  }
  recorder.script->Flush();
  return Deliver(RecordingOutput{.file = file, .target = target}, false);
}

void RecorderFree() {
  recorder = {};
  DestroyRecorderToolbar();
  ShowIndicator();
}

void InstallRecorder() {
  ScriptHooks& scripts = Scripts();
  scripts.FreeRecorder = RecorderFree;
  scripts.IsRecording = [] { return IsOn() && !recorder.paused; };
  scripts.RecordStatement = [](std::string_view statement) {
    if (!IsSuppressed()) recorder.script->Statement(statement);
  };
  scripts.RecordCommand = RecordCommand;
  scripts.RecordSetting = RecordSetting;
  scripts.RecordConnect = NoteConnect;
  scripts.RecordConnectionSnapshot = RecordConnectionSnapshot;
  scripts.RecordConnectionSettings = RecordConnectionSettings;
  RecordReceivedBytes = [](std::string_view bytes) {
    if (!IsOn()) return;
    if (!bytes.empty()) recorder.commandRuns = false;
    // A wait is for text that the host sends in one piece after the last statement.
    if (IsSuppressed()) return recorder.script->ClearHistory();
    // With a 7-bit national set the host's bytes are taken as the letters that they stand for.
    std::array<std::uint8_t, 256> national{};
    const bool nationalSet = IsSettingOn(SettingId::NationalSetActive);
    for (size_t byte = 0; nationalSet && byte < national.size(); ++byte)
      national[byte] = Engine().translation.TranslateIncomingByte(static_cast<std::uint8_t>(byte));
    const recording::HostByteFilter filter{IsSettingOn(SettingId::EnqAck),
                                           IsSettingOn(SettingId::StripIncomingNullsDels),
                                           nationalSet ? &national : nullptr};
    for (const char byte : bytes) recorder.script->Received(byte, filter);
  };
  InputUp().RecordCharacter = [](std::uint8_t character) {
    if (!IsSuppressed()) RecordTyped(static_cast<char>(character));
  };
  InputUp().RecordKeyAction = RecordKey;
  // An exit that the user confirmed comes as its own command, which the executor never holds back.
  InputUp().MayExitWhileRecording = [] { return recorder.ending; };
  SetCommandHandler(CommandId::StartRecordingScript, [](CommandId) { RecorderStart(false); });
  SetCommandHandler(CommandId::StopRecordingScript, [](CommandId) { RecorderStop(); });
  SetCommandHandler(CommandId::PauseRecordingScript, [](CommandId) { RecorderTogglePause(); });
}

}  // namespace terminal
