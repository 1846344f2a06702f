#include "xserver/frontend/reports/reporting.h"

#include <map>
#include <mutex>
#include <utility>

#include "base/byte_reader.h"
#include "base/enums.h"
#include "base/path.h"
#include "base/text.h"
#include "base/win/module.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/frontend/reports/log_destination.h"
#include "xserver/frontend/reports/message_box.h"

namespace xserver {
namespace {

constexpr size_t kLongestText = 521;
constexpr int kFirstSocketMessage = 10001;
constexpr int kLastSocketMessage = 10254;
// 0 cannot stand for silence, as it is MB_OK, a sound of its own.
constexpr UINT kNoBeep = ~0u;

// How one kind of report is logged and shown. Report indexes the table by the kind's number, so a
// new kind needs its row at the same place.
struct ReportStyle {
  WORD eventType;  // 0 for a question, which is not logged
  UINT beep;
  BoxIcon icon;
  BoxButtons buttons = BoxButtons::Ok;
};

// In the order of ReportKind.
constexpr ReportStyle kStyles[] = {
    {EVENTLOG_INFORMATION_TYPE, kNoBeep, BoxIcon::None},
    {EVENTLOG_INFORMATION_TYPE, kNoBeep, BoxIcon::None},
    {EVENTLOG_INFORMATION_TYPE, kNoBeep, BoxIcon::Information},
    {EVENTLOG_WARNING_TYPE, MB_ICONEXCLAMATION, BoxIcon::Warning},
    {EVENTLOG_ERROR_TYPE, MB_ICONHAND, BoxIcon::Error},
    {0, kNoBeep, BoxIcon::Question, BoxButtons::YesNo},
    {0, kNoBeep, BoxIcon::Question, BoxButtons::YesOther},
    {0, kNoBeep, BoxIcon::Question, BoxButtons::YesIgnore},
    {0, kNoBeep, BoxIcon::Question, BoxButtons::YesNoCancel},
    {0, kNoBeep, BoxIcon::Information, BoxButtons::OkCancel},
};

// Held while Log writes and while the destination is replaced or dropped, so that it cannot vanish
// during a write.
std::recursive_mutex logMutex;
// Empty before InitMessageReporting and after CloseMessageReporting; Log then writes nothing.
std::optional<LogDestination> destination;
HWND defaultOwner = nullptr;

bool DestinationIs(LogDestination::Kind kind) { return destination && destination->Type() == kind; }

// For Literal the first insert is the format and the others fill it; without a text there the
// result is empty. Null is kept for a message that the language library has no text for, which
// callers treat differently from an empty text.
std::optional<std::string> Formatted(Message message, Inserts inserts) {
  if (message == Message::Literal) {
    const std::string_view* format = inserts.empty() ? nullptr : inserts.front().Text();
    return format ? FillInserts(*format, inserts.subspan(1)).substr(0, kLongestText) : "";
  }
  const std::string format = LoadMessageString(message);
  if (format.empty()) return std::nullopt;
  return FillInserts(format, inserts).substr(0, kLongestText);
}

void NoteMissingText(Message message) {
  // The report about a missing text may lack its own text; without this test it would go on
  // reporting itself without end.
  if (message != Message::MissingMessageLogged) LogInformationMessage(Message::MissingMessageLogged, message);
}

std::string StandInText(Message message) {
  const int number = base::ToNumber(message);
  const bool isSocketError = number >= kFirstSocketMessage && number <= kLastSocketMessage;
  const Message standIn = isSocketError ? Message::MissingSocketMessage : Message::MissingMessage;
  return Formatted(standIn, InsertsOf(number)).value_or(std::to_string(number));
}

// The number follows the text as it stands, and the whole is cut to the longest text.
std::string WithNumber(std::string_view text, Message message) {
  if (message == Message::Literal) return std::string(text);
  // "Disk full" as message 120 becomes "Disk full (ZT120)". The cut comes last, so a text that
  // already has the full length loses the number.
  return (std::string(text) + base::Format(" (ZT%d)", base::ToNumber(message))).substr(0, kLongestText);
}

// The language library may list messages with the topics that explain them.
DWORD HelpContextOf(Message message) {
  const base::ByteSpan table = win::ResourceBytes(ztctrl::LanguageLibrary(), "MESSAGE_TABLE", RT_RCDATA);
  // An entry is two 16-bit numbers, the message and its topic, so a size that is not a multiple of
  // 4 makes the table unusable. The result 0 leaves out the Help button.
  if (table.size() % (2 * sizeof(uint16_t)) != 0) return 0;
  for (base::ByteReader in{table}; !in.AtEnd();) {
    const Message listed{in.U16()};
    const uint16_t context = in.U16();
    if (listed == message) return context;
  }
  return 0;
}

void Log(ReportKind kind, const std::string& text) {
  const std::scoped_lock lock{logMutex};
  // The event log takes every kind but FileOnly, which falls to the second branch, where
  // WriteLogLine does nothing for an event log. A file or log host takes every kind but Notice.
  if (DestinationIs(LogDestination::Kind::EventLog) && kind != ReportKind::FileOnly)
    destination->WriteEvent(kStyles[base::ToNumber(kind)].eventType, text);
  else if (destination && kind != ReportKind::Notice)
    destination->WriteLogLine(text);
}

bool ShowsBox(ReportKind kind) {
  // A notice appears in a box unless the event log has already taken it. Questions, by the last
  // line, ignore messageBoxesEnabled, since their callers need an answer.
  if (kind == ReportKind::Notice) return messageBoxesEnabled && !DestinationIs(LogDestination::Kind::EventLog);
  if (kind == ReportKind::Warning || kind == ReportKind::Error) return messageBoxesEnabled;
  return kind >= ReportKind::AskYesNo;
}

Answer AnswerOf(Message button) {
  if (button == Message::ButtonYes || button == Message::ButtonOk) return Answer::Yes;
  // No, Ignore and Other all end up here as No.
  return button == Message::ButtonCancel ? Answer::Cancel : Answer::No;
}

Answer Report(ReportKind kind, HWND owner, Message message, Inserts inserts) {
  const ReportStyle& style = kStyles[base::ToNumber(kind)];
  const std::optional<std::string> found = Formatted(message, inserts);
  if (!found) NoteMissingText(message);
  // The kinds up to FileOnly have no box to fill, and the missing text has just been noted, so
  // nothing is left to do.
  if (!found && kind <= ReportKind::FileOnly) return Answer::None;
  std::string text = found ? *found : StandInText(message);
  if (style.eventType != 0) {
    if (found) text = WithNumber(text, message);
    Log(kind, text);
  }
  if (!ShowsBox(kind)) return Answer::None;
  if (style.beep != kNoBeep) MessageBeep(style.beep);
  return AnswerOf(ShowMessageBox(MessageBoxOwner(owner), {.caption = MessageCaption(),
                                                          .text = text,
                                                          .buttons = style.buttons,
                                                          .icon = style.icon,
                                                          .helpContext = HelpContextOf(message)}));
}

std::string Format(Message message, Inserts inserts) {
  const std::optional<std::string> text = Formatted(message, inserts);
  if (!text) NoteMissingText(message);
  return text.value_or("");
}

void ShowLogFileFailure(const std::string& path) {
  std::string text = LoadMessageString(Message::LogFileFailed);
  if (text.empty()) text = base::Format("%d: ", base::ToNumber(Message::LogFileFailed));
  // Calls the system's box directly, and so works without the log that has just failed to open.
  MessageBoxA(MessageBoxOwner(nullptr), (text + path).c_str(), MessageCaption().c_str(), MB_TASKMODAL | MB_ICONWARNING);
}

}  // namespace

bool InitMessageReporting(HWND owner, const std::string& text) {
  defaultOwner = owner;
  EnableMessageBoxes(true);
  reportHooks.Report = &Report;
  reportHooks.Format = &Format;
  std::unique_lock lock{logMutex};  // the select thread may be logging
  destination.emplace(text);
  // Released before the failure box, which waits for the user and would otherwise hold up a thread
  // that wants to log.
  lock.unlock();
  const bool opened = text.empty() || !DestinationIs(LogDestination::Kind::None);
  // Only a file sets the path, so a log host or event log that fails to open is told by the result
  // alone.
  if (!opened && !destination->Path().empty()) ShowLogFileFailure(destination->Path());
  return opened;
}

void CloseMessageReporting() {
  // Cleared first, so that no new report comes in through the hook while the destination is
  // dropped.
  reportHooks.Report = nullptr;
  const std::scoped_lock lock{logMutex};
  destination.reset();
  defaultOwner = nullptr;
}

std::string LoadMessageString(Message message) {
  const HMODULE library = ztctrl::LanguageLibrary();
  if (!library) return "";
  // A language library stays loaded once it has been, and another language is another library, so a text read from
  // one never changes. Menus and titles ask for the same few texts for every window.
  static std::mutex mutex;
  static std::map<std::pair<HMODULE, UINT>, std::string> texts;
  const std::pair key{library, static_cast<UINT>(message)};
  const std::scoped_lock lock{mutex};
  auto found = texts.find(key);
  // A text that is not found is kept as an empty one too, so the library is asked once for each
  // message.
  if (found == texts.end()) found = texts.emplace(key, win::LoadText(library, key.second)).first;
  return found->second;
}

std::string MessageCaption() {
  const std::string caption = LoadMessageString(Message::Caption);
  return caption.empty() ? std::string(base::FileNameOf(win::ModulePath())) : caption;
}

HWND MessageBoxOwner(HWND owner) {
  if (owner) return owner;
  // The default owner may have been destroyed since it was set, so it is checked at each use; an
  // owner passed in is taken as it is.
  return IsWindow(defaultOwner) ? defaultOwner : nullptr;
}

bool IsUdpLogging() { return DestinationIs(LogDestination::Kind::Udp); }

std::string LogFilePath() { return DestinationIs(LogDestination::Kind::File) ? destination->Path() : ""; }

void LogAllSettings(bool force) {
  // The result is negative while the key is down, so without force the settings are logged only if
  // Shift is held.
  if (!force && GetAsyncKeyState(VK_SHIFT) >= 0) return;
  LogInformationMessage(Message::SettingsLogBegins);
  for (const NumericSettingInfo& info : kNumericSettings) {
    const int32_t value = ztctrl::GetNumeric(info.id);
    const bool changed = value != ztctrl::NumericDefault(info.id);
    LogInformationMessage(changed ? Message::NumericSettingChanged : Message::NumericSettingDefault, info.name, value);
  }
  for (const StringSettingInfo& info : kStringSettings) {
    const std::string value = ztctrl::GetString(info.id);
    const bool changed = value != ztctrl::StringDefault(info.id);
    // The stars are eight whatever the length, so the log does not give it away; an empty secret
    // stays empty, which shows that none is set.
    LogInformationMessage(changed ? Message::StringSettingChanged : Message::StringSettingDefault, info.name,
                          IsSecret(info.id) && !value.empty() ? "********" : value);
  }
  LogInformationMessage(Message::SettingsLogEnds);
}

}  // namespace xserver
