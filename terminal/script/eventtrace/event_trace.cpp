#include "terminal/script/eventtrace/event_trace.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

#include "base/path.h"
#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/window.h"
#include "terminal/common/app_state.h"
#include "terminal/common/periphery_hooks.h"
#include "terminal/common/settings/setting_keywords.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/ticks.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/files/file_commands.h"
#include "terminal/connect/script_services.h"
#include "terminal/input/executor.h"
#include "terminal/input/input_hooks.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/channel_files_ids.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/script/eventtrace/format/trace_format.h"
#include "terminal/script/eventtrace/format/trace_report.h"
#include "terminal/script/interpreter/keyword_tables.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

using trace::RecordType;

constexpr size_t kLongestProduct = 78;
constexpr size_t kLongestItem = 255;
constexpr size_t kCutItem = 252;
// The trace's own settings are not traced, or every switch would note itself.
constexpr int kFirstUntraced = 219;
constexpr int kLastUntraced = 221;
// Commands from this number on take a second event for their high byte.
constexpr int kFirstTwoByteCommand = 256;
// How the trace commands open the trace file: they ask for its name.
constexpr OpenFlags kByCommand = OpenFlag::Buffered | OpenFlag::ReportErrors;
// The pattern of the scripts that a trace becomes.
constexpr char kScriptExtension[] = "NBS";

struct TraceState {
  trace::TraceWriter writer;
  std::optional<int64_t> baseMilliseconds;
  bool switchedOnForRequest = false;
  TraceType lastLogDirection{};
  bool logDirectionKnown = false;
  std::uint8_t lastTyped = 0;  // stands for a Wyse editing key, which has no number of its own in the trace
} state;

bool IsTracing() { return IsChannelOpen(kEventTraceChannel) && IsSettingOn(SettingId::EventTrace); }

// A failed write ends tracing; the file keeps what was written.
void Flush() {
  const base::ByteVector bytes = state.writer.Take();
  if (bytes.empty() || !IsChannelOpen(kEventTraceChannel)) return;
  if (!ChannelWrite(kEventTraceChannel, base::AsText(bytes))) SetSettingOff(SettingId::EventTrace);
}

std::string ConfigurationText() {
  if (App().settingsFile.empty()) return "Default configuration";
  return base::ToUpper(base::StemOf(App().settingsFile));
}

// Each setting item of the connection as at most two words, cut when too long.
std::vector<std::string> ConnectionItems() {
  std::vector<std::string> items;
  for (const vcom::SettingInfo& info : vcom::NamedSettings()) {
    const vcom::Connection& connection = CurrentConnection();
    if (!info.AppliesTo(connection.Transport()) || connection.IsDefault(info.property)) continue;
    // Passwords stay out of the trace.
    if (info.property == vcom::Property::Password) continue;
    std::string item =
        std::string{info.keyword} + " " +
        (info.IsText() ? connection.Text(info.property) : std::to_string(connection.Number(info.property)));
    if (item.size() > kLongestItem) item = item.substr(0, kCutItem) + "...";
    items.push_back(std::move(item));
  }
  return items;
}

bool IsSecret(SettingId id) {
  return id == SettingId::ConnectionPassword || id == SettingId::ProfilePassword || id == SettingId::FtpPassword;
}

void WriteSnapshot() {
  trace::TraceWriter& out = state.writer;
  out.Record(RecordType::ConnectionType, CurrentConnection().Text(vcom::Property::Type));
  for (const std::string& item : ConnectionItems()) out.Record(RecordType::ConnectionItem, item);
  for (const SettingId id : SettingOrder()) {
    if (IsSecret(id) || SettingIsFactoryDefault(id)) continue;
    const bool text = IsTextSetting(id);
    out.Setting(static_cast<int>(id), text ? std::optional<std::string>(GetSettingString(id)) : std::nullopt,
                GetSetting(id));
  }
  out.Record(RecordType::SettingLow, base::ByteSpan{});
}

void WriteNote(std::string_view text) {
  for (const char c : text) TraceEvent(TraceType::Note, static_cast<uint8_t>(c));
}

std::string ComputerText(BOOL(WINAPI* query)(LPSTR, LPDWORD)) {
  char buffer[256];
  DWORD size = sizeof buffer;
  return query(buffer, &size) ? std::string{buffer} : std::string{};
}

std::string CommandNameOf(int id) { return std::string{GetCommandName(static_cast<CommandId>(id))}; }

}  // namespace

namespace {

constexpr size_t kTraceBlock = 4096;
constexpr int64_t kPaintInterval = 200;  // milliseconds

// The trace is chosen in the open dialog and read on its own channel; between blocks, at most every 200 ms, the
// windows are drawn. None when the dialog was cancelled or the file could not be opened.
std::optional<base::ByteVector> ReadChosenTrace() {
  PendingDialogTexts() = {.title = LoadLangString(IDS_TRACE_CHOOSE_TITLE), .kind = PromptKind::EventTraceOpen};
  if (!OpenChannel(kEventTraceChannel, ChannelKind::EventTraceFile, ChannelMode::Input, OpenFlag::ReportErrors))
    return std::nullopt;
  const BusyCursor busy;
  base::ByteVector bytes;
  std::array<char, kTraceBlock> block;
  int64_t painted = NowMilliseconds();
  while (const size_t count = ChannelRead(kEventTraceChannel, block)) {
    bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(count));
    if (const int64_t now = NowMilliseconds(); now - painted >= kPaintInterval) {
      FlushPaintMessages();
      painted = now;
    }
  }
  CloseChannel(kEventTraceChannel);
  return bytes;
}

// The session's settings file with the script's extension in place of its own, or added where it has none.
std::string SuggestedScriptName() {
  std::string name = App().settingsFile.empty() ? LoadLangString(IDS_DEFAULT_SETTINGS_FILE) : App().settingsFile;
  name.resize(name.size() - base::ExtensionOf(name).size());
  return name + "." + kScriptExtension;
}

}  // namespace

bool ConvertTraceFileToScript() {
  EndEventTrace();
  const auto bytes = ReadChosenTrace();
  if (!bytes) return false;
  PendingDialogTexts() = {
      .title = LoadLangString(IDS_TRACE_SCRIPT_TITLE), .extension = kScriptExtension, .kind = PromptKind::ScriptSave};
  // The script's bytes are written as they are: its lines already end in CR LF.
  const OpenFlags flags = OpenFlag::AskName | OpenFlag::ReportErrors | OpenFlag::Replace;
  if (!OpenChannel(kTextChannel, ChannelKind::BinaryFile, ChannelMode::Output, flags, SuggestedScriptName()))
    return true;
  const BusyCursor busy;
  const trace::TraceFile file = trace::ReadTraceFile(*bytes);
  // With double-byte characters in use the script writes its escapes in hexadecimal.
  const std::string script = trace::ConvertTraceToScript(file,
                                                         {.doubleByte = IsSettingOn(SettingId::DoubleByteInUse),
                                                          .date = CurrentDateText(),
                                                          .time = CurrentTimeText(),
                                                          .product = LoadLangString(IDS_SCRIPT_PRODUCT_NAME)},
                                                         CommandNameOf);
  ChannelWrite(kTextChannel, script);
  CloseChannel(kTextChannel);
  return true;
}

namespace {

std::string SettingNameOf(int id) { return GetSettingKeyword(static_cast<SettingId>(id)); }

// A setting as the trace's snapshot holds it: a text, or a number in as few bytes as it takes.
std::optional<trace::SettingText> SettingOfRecord(int id, std::string_view data) {
  const auto setting = static_cast<SettingId>(id);
  std::string name = GetSettingKeyword(setting);
  if (name.empty()) return std::nullopt;
  if (IsTextSetting(setting)) return trace::SettingText{std::move(name), std::string{data}};
  uint32_t number = 0;
  for (size_t i = 0; i < std::min<size_t>(data.size(), 4); ++i)
    number |= uint32_t{static_cast<uint8_t>(data[i])} << (8 * i);
  return trace::SettingText{std::move(name), GetSettingText(NameForm::Script, setting, static_cast<int>(number))};
}

std::vector<std::string> ChangedSettings() {
  std::vector<std::string> changed;
  for (const SettingId id : SettingOrder()) {
    if (IsSecret(id) || SettingIsFactoryDefault(id)) continue;
    const std::string name = GetSettingKeyword(id);
    if (!name.empty()) changed.push_back(name + " = " + GetSettingString(id));
  }
  return changed;
}

INT_PTR CALLBACK EventTraceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    win::CentreWindow(dialog);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  if (id == IDCANCEL || id == IDC_TRACE_CONVERT || id == IDC_TRACE_PRINT_WITH_HEADER || id == IDC_TRACE_PRINT_EVENTS)
    EndDialog(dialog, id);
  return TRUE;
}

}  // namespace

bool PrintTraceReport(const ReportChoice& choice) {
  EndEventTrace();
  const auto bytes = ReadChosenTrace();
  if (!bytes) return false;
  const BusyCursor busy;
  const trace::ReportOptions options{
      .headerPage = choice.headerPage,
      .eventDetail = choice.eventDetail,
      .timeStamps = choice.timeStamps,
      .formFeedAtEnd = choice.formFeedAtEnd,
      .lineWidth = std::max(GetSetting(SettingId::PrinterColumns), 20),
      .product = LoadLangString(IDS_PRODUCT_NAME),
      .changedSettings = choice.headerPage ? ChangedSettings() : std::vector<std::string>{},
      .text = ycl::GetTraceReportText};
  const trace::TraceReport report =
      trace::FormatTraceReport(trace::ReadTraceFile(*bytes), options, CommandNameOf, SettingNameOf, SettingOfRecord);
  if (report.otherFormat) {
    ShowMessage(IDS_TRACE_OTHER_FORMAT, kError, {LoadLangString(IDS_PRODUCT_NAME)});
    return true;
  }
  // Where the print setup sends the job to a file that is still to be named, the dialog asks for the report's file.
  PendingDialogTexts() = {.title = LoadLangString(IDS_TRACE_REPORT_FILE_TITLE),
                          .button = LoadLangString(IDS_OK_BUTTON),
                          .extension = LoadLangString(IDS_TEXT_EXTENSION),
                          .kind = PromptKind::TextSave};
  const base::ScopeExit resetTexts{[] { PendingDialogTexts() = {}; }};
  if (!Periphery().PrintText(report.text)) MessageBeep(MB_ICONERROR);
  return true;
}

void ShowDebugDialog() {
  const INT_PTR chosen =
      DialogBoxParamA(GetLangInstance(), MAKEINTRESOURCEA(IDD_EVENT_TRACE), MainWindow(), EventTraceDialogProc, 0);
  switch (chosen) {
    case IDC_TRACE_CONVERT:
      ConvertTraceFileToScript();
      break;
    case IDC_TRACE_PRINT_WITH_HEADER:
      PrintTraceReport({.headerPage = true});
      break;
    case IDC_TRACE_PRINT_EVENTS:
      PrintTraceReport({.headerPage = false});
      break;
    default:
      break;
  }
}

TraceStart BeginEventTrace(const std::string& name, OpenFlags flags) {
  if (!IsSettingOn(SettingId::EnableTracing)) {
    EndEventTrace();
    return TraceStart::NotAllowed;
  }
  if (IsChannelOpen(kEventTraceChannel)) return TraceStart::Started;
  flags.Set(OpenFlag::Replace);
  if (name.empty()) PendingDialogTexts() = {LoadLangString(IDS_TRACE_FILE_TITLE), LoadLangString(IDS_OK_BUTTON)};
  if (!OpenChannel(kEventTraceChannel, ChannelKind::EventTraceFile, ChannelMode::Output, flags, name)) {
    EndEventTrace();
    return TraceStart::FileFailed;
  }
  state.baseMilliseconds.reset();
  state.writer = {};
  SetSettingOn(SettingId::EventTrace);
  trace::TraceWriter& out = state.writer;
  const uint8_t format = trace::kFormatVersion;
  out.Record(RecordType::Format, base::ByteSpan{&format, 1});
  out.Record(RecordType::Version, std::string{"EXE version - 6.00"});
  out.Record(RecordType::Product,
             "Product - " + LoadLangString(IDS_PRODUCT_NAME).substr(0, kLongestProduct) + " 32bit ");
  out.Record(RecordType::Configuration, "Configuration - " + ConfigurationText());
  WriteSnapshot();
  out.StartEvents();
  Flush();
  WriteNote("Trace started on: " + CurrentDateText() + " " + CurrentTimeText() +
            "\nTrace started by: " + ComputerText(GetUserNameA) + " at " + ComputerText(GetComputerNameA));
  if (!name.empty()) SetTransferDirectories(name);
  return TraceStart::Started;
}

void EndEventTrace() {
  if (IsChannelOpen(kEventTraceChannel)) {
    state.writer.EndEvents();
    WriteSnapshot();
    Flush();
    CloseChannel(kEventTraceChannel);
  }
  if (IsSettingOn(SettingId::EventTrace)) SetSettingOff(SettingId::EventTrace);
}

void TraceEvent(TraceType type, int value) {
  if (!IsTracing()) return;
  const int64_t now = NowMilliseconds();
  if (!state.baseMilliseconds) state.baseMilliseconds = now;
  state.writer.Event(type, static_cast<uint8_t>(value), static_cast<uint32_t>((now - *state.baseMilliseconds) / 10));
  Flush();
}

namespace {

// A character as typed, a double-byte one as its two bytes, and a command by its number; an event keeps a byte.
void TraceKey(Keystroke key) {
  if (!key.IsCommand()) {
    state.lastTyped = key.character;
    TraceEvent(TraceType::Typed, key.character);
    if (key.code == Keystroke::Code::Pair) TraceEvent(TraceType::Typed, key.trail);
    return;
  }
  if (FindCommandDescriptor(key.command).traits.kind == CommandKind::WyseEditKey)
    return TraceEvent(TraceType::SpecialKey, state.lastTyped);
  const int id = static_cast<int>(key.command);
  if (id >= kFirstTwoByteCommand) TraceEvent(TraceType::KeyHigh, id >> CHAR_BIT);
  TraceEvent(TraceType::KeyLow, id);
}

}  // namespace

void InstallEventTrace() {
  SetCommandHandler(CommandId::ProcessEventTrace, [](CommandId) { ShowDebugDialog(); });
  ScriptHooks& scripts = Scripts();
  scripts.TraceEvent = [](TraceType type, int value) {
    // Setting changes of the trace's own switches are left out.
    if (type == TraceType::SettingLow && value >= kFirstUntraced && value <= kLastUntraced) return;
    TraceEvent(type, value);
  };
  scripts.TraceWord = [](TraceType type, int value) {
    if (!IsTracing()) return;
    state.writer.EventWithoutTime(type, static_cast<uint8_t>(value >> 8));
    state.writer.EventWithoutTime(static_cast<TraceType>(static_cast<int>(type) + 1), static_cast<uint8_t>(value));
    Flush();
  };
  scripts.EndEventTrace = EndEventTrace;
  InputUp().TraceKey = TraceKey;
  scripts.LogTrafficByte = [](TraceType kind, int byte) {
    if (kind == TraceType{}) {
      state.logDirectionKnown = false;
      return;
    }
    if (!IsChannelOpen(kLogChannel)) return;
    // Each change of kind starts a line, with the time when the log is a timed one.
    if (!state.logDirectionKnown || state.lastLogDirection != kind) {
      const std::string time = IsSettingOn(SettingId::TimedTrace) ? CurrentTimeText() : std::string{};
      ChannelWrite(kLogChannel, "\r\n" + time + (kind == TraceType::Received ? "<" : ">"));
    }
    state.lastLogDirection = kind;
    state.logDirectionKnown = true;
    ChannelWriteByte(kLogChannel, static_cast<char>(byte));
  };
  SetCommandHandler(CommandId::StartTrace, [](CommandId) { BeginEventTrace({}, kByCommand); });
  SetCommandHandler(CommandId::StopTrace, [](CommandId) { EndEventTrace(); });
  SetCommandHandler(CommandId::ToggleTrace, [](CommandId) {
    IsSettingOn(SettingId::EventTrace) ? EndEventTrace() : void(BeginEventTrace({}, kByCommand));
  });
  // A request switches the trace off again only when it was the one that switched it on.
  SetCommandHandler(CommandId::ToggleTraceRequest, [](CommandId) {
    if (IsChannelOpen(kEventTraceChannel)) {
      if (std::exchange(state.switchedOnForRequest, false)) EndEventTrace();
      return;
    }
    state.switchedOnForRequest = BeginEventTrace({}, kByCommand) == TraceStart::Started;
  });
}

}  // namespace terminal
