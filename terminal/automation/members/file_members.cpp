// Members that move whole files between display memory and the disk.
#include <algorithm>

#include "base/bytes.h"
#include "base/win/files.h"
#include "base/win/handles.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/common/settings/settings.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/screen/text_range.h"
#include "terminal/engine/window/copy.h"
#include "terminal/engine/window/host_data.h"
#include "terminal/script/eventtrace/event_trace.h"
#include "terminal/services/product_folders.h"

namespace terminal::automation {
namespace {

constexpr char kCtrlZ = 0x1A;
constexpr size_t kBlockBytes = 80;

// What SaveDisplayMemory does with a file that exists.
enum class IfFileExists { Overwrite = 1, Append = 2, Cancel = 4 };

void SaveDisplayMemory(Call& call) {
  const std::string name = call.Text(0);
  const auto exists = OptionalInteger(call, 1, static_cast<int>(IfFileExists::Cancel));
  const auto options = OptionalInteger(call, 2, 0);
  if (name.empty()) return call.Raise(AutomationError::InvalidArgument);
  if (!exists || !options) return call.Raise(AutomationError::TypeMismatch);
  DWORD disposition = 0;
  switch (static_cast<IfFileExists>(*exists)) {
    case IfFileExists::Overwrite:
      disposition = CREATE_ALWAYS;
      break;
    case IfFileExists::Append:
      disposition = OPEN_EXISTING;
      break;
    case IfFileExists::Cancel:
      disposition = CREATE_NEW;
      break;
    default:
      return call.Raise(AutomationError::InvalidIfFileExists);
  }
  if (*options != 0 && *options != 1) return call.Raise(AutomationError::InvalidArgument);
  const win::Handle file{
      CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!file) {
    const bool existed = GetLastError() == ERROR_FILE_EXISTS;
    return call.Raise(existed                                             ? AutomationError::LocalFileExists
                      : *exists == static_cast<int>(IfFileExists::Append) ? AutomationError::CantOpenLocalFile
                                                                          : AutomationError::CantCreateLocalFile);
  }
  SetFilePointer(file.Get(), 0, nullptr, FILE_END);
  const bool raw = *options == 1;
  std::string text =
      RangeText(Engine().screen.Memory(), Engine().translation, MemoryRange(),
                {.mapCharacters = !raw, .trimLines = !raw && IsSettingOn(SettingId::DeleteTrailingSpaces)});
  if (!raw && IsSettingOn(SettingId::WriteCtrlZAsEof)) text += kCtrlZ;
  if (!win::WriteAll(file.Get(), base::AsBytes(text))) call.Raise(AutomationError::CantWriteToFile);
}

std::optional<std::string> ReadTextFile(Call& call, const std::string& name) {
  const auto path = LocateProductFile(ProductFolder::TextFiles, name);
  if (!path) {
    call.Raise(AutomationError::CantOpenLocalFile);
    return std::nullopt;
  }
  const auto bytes = win::ReadWholeFile(*path);
  if (!bytes) {
    call.Raise(AutomationError::CantReadFromFile);
    return std::nullopt;
  }
  return std::string(base::AsText(*bytes));
}

}  // namespace

std::string TabsAsSpaces(std::string_view text) {
  if (!IsSettingOn(SettingId::ReadTabAsSpaces)) return std::string{text};
  const size_t width = static_cast<size_t>(std::max(GetSetting(SettingId::SpacesPerTab), 1));
  std::string spaced;
  size_t column = 0;
  for (const char c : text) {
    if (c == '\t') {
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

namespace {

void DisplayFile(Call& call) {
  const std::string name = call.Text(0);
  const auto options = OptionalInteger(call, 1, 0);
  if (!options) return call.Raise(AutomationError::TypeMismatch);
  if (*options < 0 || *options > 1) return call.Raise(AutomationError::InvalidArgument);
  if (name.empty()) return call.Raise(AutomationError::LocalFileDoesNotExist);
  EndSelectionAndHold();
  auto text = ReadTextFile(call, name);
  if (!text) return;
  const bool raw = *options == 1;
  if (!raw && IsSettingOn(SettingId::ReadCtrlZAsEof))
    text->resize(text->find(kCtrlZ) == std::string::npos ? text->size() : text->find(kCtrlZ));
  if (!raw) *text = TabsAsSpaces(*text);
  for (size_t at = 0; at < text->size(); at += kBlockBytes) {
    const std::string_view block = std::string_view(*text).substr(at, kBlockBytes);
    raw ? DisplayLocalText(block) : DisplayLocalHostText(block);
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
  if (!AnyTraceRuns()) return;
  if (IsChannelOpen(kLogChannel)) {
    SetSettingOff(SettingId::ToDisk);
    CloseChannel(kLogChannel);
  }
  for (const SettingId id : {SettingId::Trace, SettingId::TimedTrace, SettingId::Capture}) SetSettingOff(id);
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
  if (!IsSettingOn(SettingId::EnableTracing)) return call.Raise(AutomationError::CommandDisabled);
  if (AnyTraceRuns()) return call.Raise(AutomationError::AlreadyTracing);
  if (static_cast<TraceFormat>(*format) == TraceFormat::Events)
    return StartEventTrace(call, name, static_cast<IfFileExists>(*exists));
  if (!OpenChannel(kLogChannel, ChannelKind::BinaryFile, ChannelMode::Output, flags, name)) {
    StopTrace(call);
    return call.Raise(win::FileExists(name) && *exists == static_cast<int>(IfFileExists::Cancel)
                          ? AutomationError::LocalFileExists
                          : AutomationError::CantOpenLocalFile);
  }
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

constexpr MemberBinding kBindings[] = {
    {Member::StartTrace, StartTrace},
    {Member::StopTrace, StopTrace},
    {Member::SaveDisplayMemory, SaveDisplayMemory},
    {Member::DisplayFile, DisplayFile},
};

}  // namespace

void BindFileMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
