// Members that move whole files between display memory and the disk.
#include <algorithm>
#include <array>

#include "base/bytes.h"
#include "base/win/files.h"
#include "base/win/handles.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/filk6x/file_error.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/screen/text_range.h"
#include "terminal/engine/window/copy.h"
#include "terminal/script/eventtrace/event_trace.h"
#include "terminal/services/product_folders.h"

namespace terminal::automation {
namespace {

// Four script members are served here: two copy text between the screen and a file, two start and
// stop a recording of the session. Handlers check their arguments first, then touch the file, and
// report a failure through call.Raise before returning. DisplayFile reads through OpenTextFile and
// TabsAsSpaces, which have external linkage, unlike the handlers. The trace members share their
// state through the settings in kTraceSettings and through kLogChannel, so StartTrace refuses
// while one of those settings is on and StopTrace has to come first.
constexpr char kCtrlZ = 0x1A;
// One read of DisplayFile takes at most this much, so a larger value means fewer polls and a
// slower answer to an abort.
constexpr size_t kBlockBytes = 80;

// What SaveDisplayMemory does with a file that exists.
enum class IfFileExists { Overwrite = 1, Append = 2, Cancel = 4 };

void SaveDisplayMemory(Call& call) {
  const std::string name = call.Text(0);
  const auto exists = OptionalInteger(call, 1, static_cast<int>(IfFileExists::Cancel));
  const auto options = OptionalInteger(call, 2, 0);
  if (name.empty()) return call.Raise(AutomationError::InvalidArgument);
  if (!exists || !options) return call.Raise(AutomationError::TypeMismatch);
  filk::OpenMode mode{};
  AutomationError refused{};
  // The caller's integer is cast unchecked, so the default case does the checking: 3, for
  // instance, matches no enumerator and is refused. Each case pairs the open mode with the error
  // to raise if that open fails. An argument left out counts as Cancel.
  switch (static_cast<IfFileExists>(*exists)) {
    case IfFileExists::Overwrite:
      mode = filk::OpenMode::Create;
      refused = AutomationError::CantCreateLocalFile;
      break;
    case IfFileExists::Append:
      mode = filk::OpenMode::Append;
      refused = AutomationError::CantOpenLocalFile;
      break;
    case IfFileExists::Cancel:
      mode = filk::OpenMode::CreateNew;
      refused = AutomationError::LocalFileExists;
      break;
    default:
      return call.Raise(AutomationError::InvalidIfFileExists);
  }
  // Tested before the open, because Create and CreateNew may already leave their mark on the disk
  // when a later check fails.
  if (*options != 0 && *options != 1) return call.Raise(AutomationError::InvalidArgument);
  auto file = filk::File::Open(name, mode);
  if (!file) return call.Raise(refused);
  // Raw skips both conversions: no text rules are set on the file, and RangeText leaves the
  // characters unmapped.
  const bool raw = *options == 1;
  // The file services write the text as the settings for text files say.
  if (!raw) {
    file->SetTextRules({.writeCtrlZ = IsSettingOn(SettingId::WriteCtrlZAsEof),
                        .spacesToTabs = IsSettingOn(SettingId::WriteSpacesAsTab),
                        .dropTrailingSpaces = IsSettingOn(SettingId::DeleteTrailingSpaces),
                        .tabWidth = std::max(GetSetting(SettingId::SpacesPerTab), 1)});
  }
  // Each row from column 0 to the display's width: what a line holds beyond it is not on the screen.
  TextRange rows = MemoryRange();
  rows.startColumn = 0;
  rows.endColumn = GetSetting(SettingId::DisplayColumns);
  rows.rectangular = true;
  const std::string text = RangeText(Engine().screen.Memory(), Engine().translation, rows, {.mapCharacters = !raw});
  const bool written = file->Write(text);
  // Close stands first in the condition so that it runs even after a failed write; the other order
  // would skip it. Either failure gives the same error.
  if (!file->Close() || !written) call.Raise(AutomationError::CantWriteToFile);
}

}  // namespace

// The caller owns `column` and passes the same variable for successive pieces of a text, so a tab
// at the start of one piece still lines up with the end of the piece before. With the setting off
// the text comes back unchanged and `column` is not advanced.
std::string TabsAsSpaces(std::string_view text, size_t& column) {
  if (!IsSettingOn(SettingId::ReadTabAsSpaces)) return std::string{text};
  const size_t width = static_cast<size_t>(std::max(GetSetting(SettingId::SpacesPerTab), 1));
  std::string spaced;
  for (const char c : text) {
    if (c == '\t') {
      // Fills up to the next tab stop: with width 8 and column 3 this gives 5 blanks and column 8;
      // at column 8 it gives a full 8, so a tab always yields at least one blank.
      const size_t blanks = width - column % width;
      spaced.append(blanks, ' ');
      column += blanks;
      continue;
    }
    spaced += c;
    column = c == '\n' ? 0 : column + 1;
  }
  return spaced;
}

// An empty result means that the error has already been raised, so callers just return.
std::optional<filk::File> OpenTextFile(Call& call, const std::string& name) {
  // The file services start afresh, so that their last error is this open's.
  filk::ClearError();
  const auto path = LocateProductFile(ProductFolder::TextFiles, name);
  if (!path) {
    call.Raise(AutomationError::CantOpenLocalFile);
    return std::nullopt;
  }
  auto file = filk::File::Open(*path, filk::OpenMode::Read);
  if (!file) {
    // Read straight after the failed open, before another file call can replace it.
    const filk::FileError error = filk::LastError();
    const bool refused = error == filk::FileError::AccessDenied || error == filk::FileError::InUse;
    call.Raise(refused ? AutomationError::AccessDenied : AutomationError::CantOpenLocalFile);
  }
  return file;
}

namespace {

// Shows a text file as if the host had sent it, a block at a time, so that the program stays alive meanwhile.
void DisplayFile(Call& call) {
  const std::string name = call.Text(0);
  const auto options = OptionalInteger(call, 1, 0);
  if (!options) return call.Raise(AutomationError::TypeMismatch);
  if (*options < 0 || *options > 1) return call.Raise(AutomationError::InvalidArgument);
  if (name.empty()) return call.Raise(AutomationError::LocalFileDoesNotExist);
  EndSelectionAndHold();
  auto file = OpenTextFile(call, name);
  if (!file) return;
  const bool raw = *options == 1;
  // Raw display shows a Ctrl+Z like other bytes, whatever the setting says.
  const bool ctrlZEnds = !raw && IsSettingOn(SettingId::ReadCtrlZAsEof);
  // Lives outside the loop because a line may run across blocks of the file.
  size_t column = 0;
  std::array<char, kBlockBytes> bytes{};
  for (;;) {
    const auto read = file->Read(bytes);
    if (!read) return call.Raise(AutomationError::CantReadFromFile);
    if (*read == 0) return;
    std::string_view block(bytes.data(), *read);
    const size_t end = ctrlZEnds ? block.find(kCtrlZ) : std::string_view::npos;
    // Text in front of the Ctrl+Z is still shown; the loop ends only after this shortened block
    // has gone to the screen.
    if (end != std::string_view::npos) block = block.substr(0, end);
    if (raw) {
      DisplayAsReceived(block, LocalRoad::ParserButLineFeeds);
    } else {
      DisplayAsReceived(Engine().translation.TranslateLocalToHost(TabsAsSpaces(block, column)));
    }
    if (end != std::string_view::npos) return;
    // Polled after each block that does not end the display; a false answer abandons the rest of
    // the file, while what was shown stays.
    if (!PollDuringWait(call.Object(), 0)) return call.Raise(AutomationError::AbortedByUser);
  }
}

// The kinds of trace that StartTrace begins.
enum class TraceFormat { HostData = 1, Timed = 2, Capture = 3, Events = 4 };

constexpr SettingId kTraceSettings[] = {SettingId::Trace, SettingId::TimedTrace, SettingId::Capture,
                                        SettingId::EventTrace};

bool AnyTraceRuns() {
  return std::ranges::any_of(kTraceSettings, [](SettingId id) { return IsSettingOn(id); });
}

void StopTrace(Call&) {
  // With no trace running this returns without an error and leaves a log channel that is open for
  // something else alone.
  if (!AnyTraceRuns()) return;
  if (IsChannelOpen(kLogChannel)) {
    SetSettingOff(SettingId::ToDisk);
    CloseChannel(kLogChannel);
  }
  for (const SettingId id : {SettingId::Trace, SettingId::TimedTrace, SettingId::Capture}) SetSettingOff(id);
  // The event trace is ended by its own call; its setting is therefore not in the list above.
  EndEventTrace();
}

void StartEventTrace(Call& call, const std::string& name, IfFileExists exists) {
  // The event trace replaces its file; a caller that said to keep one is told that it is there.
  if (exists == IfFileExists::Cancel && win::FileExists(name)) return call.Raise(AutomationError::LocalFileExists);
  if (IsChannelOpen(kLogChannel)) CloseChannel(kLogChannel);
  if (BeginEventTrace(name, OpenFlags{}) == TraceStart::Started) return;
  StopTrace(call);
  call.Raise(AutomationError::CantOpenLocalFile);
}

void StartTrace(Call& call) {
  const std::string name = call.Text(0);
  const auto exists = OptionalInteger(call, 1, static_cast<int>(IfFileExists::Cancel));
  const auto format = OptionalInteger(call, 2, static_cast<int>(TraceFormat::HostData));
  if (name.empty()) return call.Raise(AutomationError::InvalidArgument);
  if (!exists || !format) return call.Raise(AutomationError::TypeMismatch);
  OpenFlags flags = OpenFlag::Buffered;
  // Cancel adds neither Replace nor Append, which leaves an existing file to be reported by the
  // failed open below.
  switch (static_cast<IfFileExists>(*exists)) {
    case IfFileExists::Overwrite:
      flags.Set(OpenFlag::Replace);
      break;
    case IfFileExists::Append:
      flags.Set(OpenFlag::Append);
      break;
    case IfFileExists::Cancel:
      break;
    default:
      return call.Raise(AutomationError::InvalidIfFileExists);
  }
  if (*format < static_cast<int>(TraceFormat::HostData) || *format > static_cast<int>(TraceFormat::Events))
    return call.Raise(AutomationError::InvalidTraceType);
  // The event trace cannot be continued.
  if (static_cast<TraceFormat>(*format) == TraceFormat::Events &&
      static_cast<IfFileExists>(*exists) == IfFileExists::Append)
    return call.Raise(AutomationError::InvalidIfFileExists);
  // Arguments are judged before the state of the program, so a bad format is reported even where
  // tracing is disabled.
  if (!IsSettingOn(SettingId::EnableTracing)) return call.Raise(AutomationError::CommandDisabled);
  if (AnyTraceRuns()) return call.Raise(AutomationError::AlreadyTracing);
  if (static_cast<TraceFormat>(*format) == TraceFormat::Events)
    return StartEventTrace(call, name, static_cast<IfFileExists>(*exists));
  // Cleared so that a status left by an earlier command is not taken for the result of this open.
  App().commandErrorStatus = CommandStatus::Success;
  if (!OpenChannel(kLogChannel, ChannelKind::BinaryFile, ChannelMode::Output, flags, name)) {
    // The file services' status tells why the file could not be had.
    const CommandStatus status = App().commandErrorStatus;
    // Asks the disk as well, so that a Cancel call on an existing file gets LocalFileExists even
    // if the status names another cause; only CannotCreate takes precedence.
    const bool kept = win::FileExists(name) && *exists == static_cast<int>(IfFileExists::Cancel);
    StopTrace(call);
    return call.Raise(status == CommandStatus::CannotCreate         ? AutomationError::CantCreateLocalFile
                      : status == CommandStatus::FileExists || kept ? AutomationError::LocalFileExists
                                                                    : AutomationError::CantOpenLocalFile);
  }
  // The settings change only once the channel is open. Timed is Trace with TimedTrace on top, and
  // the default case can only be Capture, since Events has returned earlier and other values were
  // refused.
  switch (static_cast<TraceFormat>(*format)) {
    case TraceFormat::HostData:
      SetSettingOn(SettingId::Trace);
      SetSettingOff(SettingId::TimedTrace);
      break;
    case TraceFormat::Timed:
      SetSettingOn(SettingId::Trace);
      SetSettingOn(SettingId::TimedTrace);
      break;
    default:
      SetSettingOn(SettingId::Capture);
      break;
  }
  SetSettingOn(SettingId::ToDisk);
}

// Handlers share one shape, taking the call and returning nothing, which is why StopTrace has a
// parameter that it ignores.
constexpr MemberBinding kBindings[] = {
    {Member::StartTrace, StartTrace},
    {Member::StopTrace, StopTrace},
    {Member::SaveDisplayMemory, SaveDisplayMemory},
    {Member::DisplayFile, DisplayFile},
};

}  // namespace

void BindFileMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
