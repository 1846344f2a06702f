// Members that read what the host sends, wait for it, and send it text. While they wait the program stays alive: each
// pass of a wait pumps messages, and the bytes that it takes are shown as usual unless the caller says otherwise.
#include <algorithm>
#include <array>
#include <ctime>
#include <memory>

#include "base/bytes.h"
#include "base/win/files.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/argument_text.h"
#include "terminal/automation/object/arguments.h"
#include "terminal/automation/object/host_matcher.h"
#include "terminal/common/app_state.h"
#include "terminal/common/scrambler.h"
#include "terminal/common/script_hooks.h"
#include "terminal/common/session_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/ticks.h"
#include "terminal/companions/nb230ex/engine_api.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/host_text.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/host_data.h"
#include "terminal/engine/window/selection.h"
#include "terminal/script/basic/basic_host.h"
#include "terminal/services/product_folders.h"

namespace terminal::automation {
namespace {

// Options of the reads and waits.
enum WaitOption : int {
  kNoTranslation = 1,
  kNoDisplay = 2,
  kAllowKeystrokes = 4,
  kHexData = 64,
};
constexpr int kReadOptionLimit = 4;

// Options of Transmit.
enum TransmitOption : int { kRawText = 1, kTransmitKeep = 8, kScrambled = 32, kEscapes = 64 };

// How long a wait goes on after the connection has gone, in case it comes back.
constexpr std::int64_t kGraceMs = 1500;

constexpr char kEnq = 0x05;
constexpr char kNul = 0x00;
constexpr char kDel = 0x7F;

bool HostLinkActive() {
  return IsConnected() || App().state.HasAny(AppState::ScriptServer | AppState::AutomationServer);
}

// A deadline in milliseconds; none when the span is 0.
class Deadline {
 public:
  explicit Deadline(std::int64_t span) : start_(NowMilliseconds()), span_(span) {}
  bool Passed() const { return span_ > 0 && NowMilliseconds() - start_ >= span_; }
  void Restart() { start_ = NowMilliseconds(); }

 private:
  std::int64_t start_;
  std::int64_t span_;
};

// Tells when a lost connection has been gone for long enough.
class LinkWatch {
 public:
  bool Lost() {
    if (HostLinkActive()) {
      since_.reset();
      return false;
    }
    if (!since_) since_ = NowMilliseconds();
    return NowMilliseconds() - *since_ >= kGraceMs;
  }

 private:
  std::optional<std::int64_t> since_;
};

bool IsDropped(char byte) {
  return (byte == kEnq && IsSettingOn(SettingId::EnqAck)) ||
         ((byte == kNul || byte == kDel) && IsSettingOn(SettingId::StripIncomingNullsDels));
}

// Bytes that a caller takes without showing them still reach the traces and the captured session log, and an ENQ
// among them is still answered, as the command language's quiet display has them.
void NoteConsumedHostBytes(std::string_view bytes) {
  TraceTraffic(TraceType::Received, bytes);
  if (IsSettingOn(SettingId::Capture) && ChannelFileRecord(kLogChannel)) ChannelWrite(kLogChannel, bytes);
  for (const char byte : bytes) {
    if (byte == kEnq) Engine().SendAnswerback();
  }
}

// While the 7-bit national set is in use the host's letters are its replacements; 0 for one without any.
char NationalReplacement(char byte) {
  if (!IsSettingOn(SettingId::NationalSetActive)) return byte;
  return static_cast<char>(Engine().translation.TranslateIncomingByte(static_cast<uint8_t>(byte)));
}

// Whether the screen takes no host bytes now; they wait in the receive buffer until the hold ends.
bool DisplayHeld() { return IsSettingOn(SettingId::ProcessDataComm) && IsHostDataHeld(); }

// Takes the waiting host bytes up to and including the one for which `wanted` answers true, and gives the number
// taken. Each byte goes to the screen first, unless `display` is off; when the screen stops taking bytes (a hold has
// begun), that byte and the rest stay unread for the screen and for the caller's next pass, and `wanted` never sees
// them.
template <class Wanted>
size_t TakeHostBytes(bool display, Wanted wanted) {
  if (!ReadHostData()) return 0;
  if (display && DisplayHeld()) return 0;
  ReceiveBuffer& receive = Session().receive;
  // A request of the host that the screen runs may refill the receive buffer.
  const std::string pending{base::AsText(receive.Pending())};
  size_t count = 0;
  while (count < pending.size()) {
    const char byte = pending[count];
    if (display && ProcessHostBuffer({&byte, 1}) != 0) break;
    ++count;
    if (!IsDropped(byte) && wanted(byte)) break;
  }
  if (!display) NoteConsumedHostBytes(std::string_view{pending}.substr(0, count));
  receive.Consume(count);
  return count;
}

struct ReadResult {
  std::string text;
  int terminator = 0;  // its position in the list, from 1
  int error = 0;
};

ReadResult ReadHostText(ApplicationObject& object, std::optional<size_t> count, std::string_view terminators,
                        std::int64_t timeout, int options) {
  if (!HostLinkActive()) return {.error = static_cast<int>(AutomationError::NotConnected)};
  const bool raw = options & kNoTranslation;
  const std::string ends = raw ? std::string{terminators} : Engine().translation.TranslateLocalToHost(terminators);
  ReadResult result;
  const Deadline deadline(timeout);
  LinkWatch link;
  while (!deadline.Passed() && !(count && result.text.size() >= *count)) {
    if (!PollDuringWait(object, 0)) return {.error = static_cast<int>(AutomationError::AbortedByUser)};
    const size_t taken = TakeHostBytes(!(options & kNoDisplay), [&](char byte) {
      if (!raw && byte != kNul) {
        byte = NationalReplacement(byte);
        if (byte == kNul) return false;
      }
      if (const auto end = ends.find(byte); end != std::string::npos) {
        result.terminator = static_cast<int>(end) + 1;
        return true;
      }
      result.text += byte;
      return count && result.text.size() >= *count;
    });
    if (result.terminator) break;
    if (taken == 0 && link.Lost()) return {.error = static_cast<int>(AutomationError::DisconnectedDuringWait)};
  }
  if (!raw) result.text = Engine().translation.TranslateHostToLocal(result.text);
  return result;
}

struct ReadArguments {
  std::int64_t timeout;
  int options;
};

std::optional<ReadArguments> ConvertReadArguments(Call& call, int timeoutIndex) {
  const auto timeout = OptionalMilliseconds(call, timeoutIndex, 0);
  if (!timeout || *timeout < 0) {
    call.Raise(AutomationError::BadTimeArgument);
    return std::nullopt;
  }
  const auto options = OptionalInteger(call, timeoutIndex + 1, 0);
  if (!options) {
    call.Raise(AutomationError::TypeMismatch);
    return std::nullopt;
  }
  if (*options < 0 || *options >= kReadOptionLimit) {
    call.Raise(AutomationError::InvalidArgument);
    return std::nullopt;
  }
  // With the display switched off the reads show nothing either.
  return ReadArguments{*timeout, IsSettingOn(SettingId::QuietDisplay) ? *options | kNoDisplay : *options};
}

void ReadChars(Call& call) {
  const int count = call.Integer(0);
  const auto arguments = ConvertReadArguments(call, 1);
  if (!arguments) return;
  if (count < 0) return call.Raise(AutomationError::InvalidArgument);
  if (count == 0) return call.ReturnText({});
  const ReadResult read = ReadHostText(call.Object(), count, {}, arguments->timeout, arguments->options);
  if (read.error) return call.Raise(read.error);
  call.ReturnText(read.text);
}

void ReadLine(Call& call) {
  const auto arguments = ConvertReadArguments(call, 0);
  if (!arguments) return;
  ReadResult read = ReadHostText(call.Object(), std::nullopt, "\n", arguments->timeout, arguments->options);
  if (read.error) return call.Raise(read.error);
  while (!read.text.empty() && (read.text.back() == '\r' || read.text.back() == '\n')) read.text.pop_back();
  SetByRefBool(call.Reference(2), read.terminator != 0);
  call.ReturnText(read.text);
}

// Whether an out-parameter can receive a text: left out, or a Variant that is empty, null or a string.
bool TakesText(const VARIANT* target) {
  if (!target) return true;
  switch (V_VT(target)) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_BSTR:
    case VT_BYREF | VT_BSTR:
    case VT_BYREF | VT_VARIANT:
      return true;
    default:
      return false;
  }
}

void ReadUntil(Call& call) {
  const std::string ends = call.Text(0);
  const auto arguments = ConvertReadArguments(call, 1);
  if (!arguments) return;
  if (ends.empty()) return call.Raise(AutomationError::InvalidTerminator);
  if (!TakesText(call.Reference(3))) return call.Raise(AutomationError::TypeMismatch);
  const ReadResult read = ReadHostText(call.Object(), std::nullopt, ends, arguments->timeout, arguments->options);
  if (read.error) return call.Raise(read.error);
  SetByRefText(call.Reference(3), read.terminator ? ends.substr(read.terminator - 1, 1) : std::string{});
  call.ReturnText(read.text);
}

void Transmit(Call& call) {
  const auto options = OptionalInteger(call, 1, 0);
  if (!options) return call.Raise(AutomationError::TypeMismatch);
  if (*options & ~(kRawText | kTransmitKeep | kScrambled | kEscapes))
    return call.Raise(AutomationError::InvalidArgument);
  EndSelectionAndHold();
  std::string text = call.Text(0);
  if (text.empty()) return;
  if (*options & kEscapes) {
    auto decoded = DecodeEscapes(text, [](unsigned char byte) { return IsDBCSLeadByte(byte) != 0; });
    if (!decoded) return call.Raise(AutomationError::InvalidArgument);
    text = std::move(*decoded);
  }
  // A password in its stored form goes to the host as the user typed it.
  if (*options & kScrambled) {
    std::string plain = UnscrambleSessionPassword(text);
    if (plain.size() < text.size() && plain != text) text = std::move(plain);
  }
  if (!(*options & kRawText)) text = Engine().translation.TranslateLocalToHost(text);
  HostChannelWrite(text);
  FlushChannel(kHostChannel);
}

// Waits for one of the texts; gives its position from 1, 0 after the time-out, or the error to raise.
struct WaitResult {
  int found = 0;
  int error = 0;
};

WaitResult WaitForMatches(ApplicationObject& object, std::vector<std::unique_ptr<HostMatcher>>& matchers, bool anyData,
                          std::int64_t timeout, int options) {
  const Deadline deadline(timeout);
  LinkWatch link;
  WaitResult result;
  while (!deadline.Passed()) {
    if (!PollDuringWait(object, options & kAllowKeystrokes))
      return {.error = static_cast<int>(AutomationError::AbortedByUser)};
    // Data that arrived ends this wait without being taken.
    if (anyData && (!Session().receive.empty() || ReadHostData())) return {.found = 1};
    const size_t taken = TakeHostBytes(!(options & kNoDisplay), [&](char byte) {
      if (byte != kNul && !(options & kNoTranslation)) {
        byte = NationalReplacement(byte);
        if (byte == kNul) return false;
      }
      for (size_t i = 0; i < matchers.size(); ++i) {
        if (matchers[i] && matchers[i]->Feed(byte) == HostMatcher::Step::Complete) {
          result.found = static_cast<int>(i) + 1;
          return true;
        }
      }
      return false;
    });
    if (result.found) return result;
    if (taken == 0 && link.Lost()) return {.error = static_cast<int>(AutomationError::DisconnectedDuringWait)};
  }
  return result;
}

std::string WantedHostText(const std::string& text, int options) {
  return options & kNoTranslation ? text : HostTextOfWanted(text);
}

int DisplayOption() { return IsSettingOn(SettingId::QuietDisplay) ? kNoDisplay : 0; }

void WaitForString(Call& call) {
  const auto timeout = OptionalMilliseconds(call, 1, 0);
  if (!timeout || *timeout < 0) return call.Raise(AutomationError::BadTimeArgument);
  auto options = OptionalInteger(call, 2, 0);
  if (!options) return call.Raise(AutomationError::TypeMismatch);
  if (*options & ~(kNoTranslation | kNoDisplay | kAllowKeystrokes | kHexData))
    return call.Raise(AutomationError::InvalidArgument);
  std::string wanted = call.Text(0);
  if (wanted.empty()) return call.ReturnBool(true);
  if (*options & kHexData) {
    auto decoded = DecodeEscapes(wanted, [](unsigned char byte) { return IsDBCSLeadByte(byte) != 0; });
    if (!decoded) return call.Raise(AutomationError::InvalidArgument);
    wanted = std::move(*decoded);
  }
  std::vector<std::unique_ptr<HostMatcher>> matchers;
  matchers.push_back(std::make_unique<HostMatcher>(WantedHostText(wanted, *options)));
  const WaitResult result = WaitForMatches(call.Object(), matchers, false, *timeout, *options | DisplayOption());
  if (result.error) {
    call.Raise(result.error);
    return call.ReturnInteger(0);
  }
  call.ReturnBool(result.found != 0);
}

// The elements of WaitForStrings' array, from the lower bound to the upper: a SAFEARRAY of an outside client, or a
// BASIC script's own array, which only the engine can read.
struct WantedTexts {
  std::vector<std::string> texts;
  AutomationError error = AutomationError::None;
};

WantedTexts ReadSafeArrayTexts(SAFEARRAY* array) {
  if (!array || SafeArrayGetDim(array) != 1) return {.error = AutomationError::ExpectOneDArray};
  VARTYPE type = VT_EMPTY;
  SafeArrayGetVartype(array, &type);
  if (type != VT_BSTR && type != VT_VARIANT) return {.error = AutomationError::ExpectStringArray};
  LONG lower = 0;
  LONG upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  WantedTexts wanted;
  for (LONG i = lower; i <= upper; ++i) {
    com::Variant element;
    if (type == VT_BSTR) {
      BSTR text = nullptr;
      if (FAILED(SafeArrayGetElement(array, &i, &text))) return {.error = AutomationError::ResultNotRepresentable};
      V_VT(&element) = VT_BSTR;
      V_BSTR(&element) = text;
    } else if (FAILED(SafeArrayGetElement(array, &i, element.Put()))) {
      return {.error = AutomationError::ResultNotRepresentable};
    }
    const auto text = com::ToText(element);
    if (!text) return {.error = AutomationError::ExpectStringArray};
    wanted.texts.push_back(*text);
  }
  return wanted;
}

WantedTexts ReadEngineArrayTexts(const VARIANT& array) {
  if (NbArrayDims(array) != 1) return {.error = AutomationError::ExpectOneDArray};
  const auto bounds = NbArrayBounds(array);
  if (!bounds) return {.error = AutomationError::ExpectOneDArray};
  WantedTexts wanted;
  for (LONG i = bounds->first; i <= bounds->second; ++i) {
    com::Variant element;
    if (!NbArrayElement(array, i, element.Put())) return {.error = AutomationError::ResultNotRepresentable};
    if (V_VT(&element) != VT_BSTR && V_VT(&element) != VT_EMPTY) return {.error = AutomationError::ExpectStringArray};
    wanted.texts.push_back(com::ToText(element).value_or(""));
  }
  return wanted;
}

WantedTexts ReadWantedTexts(const Call& call) {
  const VARIANT* given = call.ReferredValue(0);
  if (given && call.IsEngineInstance() && V_VT(given) == nb::kEngineArrayType) return ReadEngineArrayTexts(*given);
  return ReadSafeArrayTexts(call.StringArray(0));
}

void WaitForStrings(Call& call) {
  const auto timeout = OptionalMilliseconds(call, 1, 0);
  if (!timeout || *timeout < 0) return call.Raise(AutomationError::BadTimeArgument);
  const auto options = OptionalInteger(call, 2, 0);
  if (!options) return call.Raise(AutomationError::TypeMismatch);
  if (*options < 0 || *options > (kNoTranslation | kNoDisplay | kAllowKeystrokes))
    return call.Raise(AutomationError::InvalidArgument);
  const WantedTexts wanted = ReadWantedTexts(call);
  if (wanted.error != AutomationError::None) return call.Raise(wanted.error);
  std::vector<std::unique_ptr<HostMatcher>> matchers;
  for (const std::string& text : wanted.texts)
    matchers.push_back(text.empty() ? nullptr : std::make_unique<HostMatcher>(WantedHostText(text, *options)));
  if (std::ranges::none_of(matchers, [](const auto& matcher) { return matcher != nullptr; }))
    return call.Raise(AutomationError::EmptyWaitForArray);
  const WaitResult result = WaitForMatches(call.Object(), matchers, false, *timeout, *options | DisplayOption());
  if (result.error) return call.Raise(result.error);
  call.ReturnInteger(result.found);
}

void WaitForIncomingData(Call& call) {
  const auto timeout = OptionalMilliseconds(call, 0, 0);
  if (!timeout || *timeout < 0) return call.Raise(AutomationError::BadTimeArgument);
  const auto options = OptionalInteger(call, 1, 0);
  if (!options) return call.Raise(AutomationError::TypeMismatch);
  if (*options & ~kAllowKeystrokes) return call.Raise(AutomationError::InvalidArgument);
  std::vector<std::unique_ptr<HostMatcher>> none;
  const WaitResult result = WaitForMatches(call.Object(), none, true, *timeout, *options);
  if (result.error) return call.Raise(result.error);
  call.ReturnBool(result.found != 0);
}

std::optional<int> TimeWaitOptions(Call& call, int index) {
  const auto options = OptionalInteger(call, index, 0);
  if (!options) {
    call.Raise(AutomationError::TypeMismatch);
    return std::nullopt;
  }
  if (*options & ~(kNoDisplay | kAllowKeystrokes)) {
    call.Raise(AutomationError::InvalidArgument);
    return std::nullopt;
  }
  return *options;
}

void WaitForHostTrigger(Call& call) {
  const auto timeout = OptionalMilliseconds(call, 0, 0);
  if (!timeout || *timeout < 0) return call.Raise(AutomationError::BadTimeArgument);
  if (!TimeWaitOptions(call, 1)) return;
  // Host triggers are always taken as present.
  call.ReturnBool(true);
}

// Lets time pass while the host's bytes are shown; gives -1 when `silence` passed without a byte, 0 otherwise.
WaitResult WaitForTime(ApplicationObject& object, std::int64_t timeout, std::int64_t silence, int options) {
  options |= DisplayOption();
  const Deadline deadline(timeout);
  Deadline quiet(silence);
  for (;;) {
    if (silence > 0 && quiet.Passed()) return {.found = -1};
    if (deadline.Passed()) return {};
    if (!PollDuringWait(object, options & kAllowKeystrokes))
      return {.error = static_cast<int>(AutomationError::AbortedByUser)};
    if (TakeHostBytes(!(options & kNoDisplay), [](char) { return false; }) > 0) quiet.Restart();
  }
}

void Wait(Call& call) {
  const auto howLong = OptionalMilliseconds(call, 0, 0);
  if (!howLong || *howLong < 0) return call.Raise(AutomationError::BadTimeArgument);
  const auto options = TimeWaitOptions(call, 1);
  if (!options || *howLong == 0) return;
  if (const WaitResult result = WaitForTime(call.Object(), *howLong, 0, *options); result.error)
    call.Raise(result.error);
}

void WaitForSilence(Call& call) {
  const auto silence = OptionalMilliseconds(call, 0, 0);
  const auto timeout = OptionalMilliseconds(call, 1, 0);
  if (!silence || !timeout || *silence < 0 || *timeout < 0) return call.Raise(AutomationError::BadTimeArgument);
  const auto options = TimeWaitOptions(call, 2);
  if (!options) return;
  if (*silence == 0) return call.ReturnBool(true);
  const WaitResult result = WaitForTime(call.Object(), *timeout, *silence, *options);
  if (result.error) return call.Raise(result.error);
  call.ReturnInteger(result.found);
}

// Options of Display.
enum DisplayOption : int { kDisplayRaw = 1, kDisplayEscapes = 64 };

}  // namespace

// A double-byte conversion may end its result early with a zero.
std::string HostTextOfWanted(const std::string& text) {
  if (!IsSettingOn(SettingId::DoubleByteInUse)) return Engine().translation.TranslateLocalToHost(text);
  std::string host = ToHostText(text);
  host.resize(std::min(host.size(), host.find('\0')));
  return host;
}

void DisplayAsReceived(std::string_view text, LocalRoad road) {
  const bool eightBit = IsSettingOn(SettingId::DisplayEightBit);
  if (!eightBit) SetSettingOn(SettingId::DisplayEightBit);
  if (IsSettingOn(SettingId::Trace)) {
    for (const char byte : text) Scripts().LogTrafficByte(TraceType::Received, static_cast<uint8_t>(byte));
  }
  DisplayLocalText(text, road);
  if (!eightBit) SetSettingOff(SettingId::DisplayEightBit);
}

namespace {

void Display(Call& call) {
  const auto options = OptionalInteger(call, 1, 0);
  if (!options) return call.Raise(AutomationError::TypeMismatch);
  if (*options & ~(kDisplayRaw | kDisplayEscapes)) return call.Raise(AutomationError::InvalidArgument);
  EndSelectionAndHold();
  std::string text = call.Text(0);
  if (text.empty()) return;
  if (*options & kDisplayEscapes) {
    auto decoded = DecodeEscapes(text, [](unsigned char byte) { return IsDBCSLeadByte(byte) != 0; });
    if (!decoded) return call.Raise(AutomationError::OutOfMemory);
    text = std::move(*decoded);
  }
  const bool raw = *options & kDisplayRaw;
  if (!raw) text = Engine().translation.TranslateLocalToHost(text);
  DisplayAsReceived(text, raw ? LocalRoad::Parser : LocalRoad::Input);
}

// A moment of local time as seconds since 1970; a date of less than one day is a time of today. None for a date that
// DOS time cannot hold (before 1980 or after 2107), whose seconds are kept in 2-second steps.
std::optional<std::time_t> DateToTimeT(DATE date) {
  constexpr DATE kFirstDosDay = 29221;  // 1 January 1980
  const bool timeOnly = date >= 0 && date < 1.0;
  WORD dosDate = 0;
  WORD dosTime = 0;
  if (!VariantTimeToDosDateTime(timeOnly ? date + kFirstDosDay : date, &dosDate, &dosTime)) return std::nullopt;
  constexpr int kDosYearOffset = 80;
  std::tm moment{.tm_sec = (dosTime & 0x1F) * 2,
                 .tm_min = (dosTime >> 5) & 0x3F,
                 .tm_hour = dosTime >> 11,
                 .tm_mday = dosDate & 0x1F,
                 .tm_mon = ((dosDate >> 5) & 0x0F) - 1,
                 .tm_year = (dosDate >> 9) + kDosYearOffset,
                 .tm_isdst = -1};
  if (timeOnly) {
    SYSTEMTIME today{};
    GetLocalTime(&today);
    moment.tm_mday = today.wDay;
    moment.tm_mon = today.wMonth - 1;
    constexpr int kTmYearBase = 1900;
    moment.tm_year = today.wYear - kTmYearBase;
  }
  const std::time_t seconds = std::mktime(&moment);
  if (seconds == -1) return std::nullopt;
  return seconds;
}

// How long until a moment of local time; none when the date cannot be taken.
std::optional<std::int64_t> MillisecondsUntil(DATE date) {
  const auto until = DateToTimeT(date);
  if (!until) return std::nullopt;
  constexpr std::int64_t kMsPerSecond = 1000;
  return std::max<std::int64_t>(0, (static_cast<std::int64_t>(*until) - std::time(nullptr)) * kMsPerSecond);
}

void WaitUntil(Call& call) {
  const auto options = TimeWaitOptions(call, 1);
  if (!options) return;
  const auto span = MillisecondsUntil(call.Date(0));
  if (!span) return call.Raise(AutomationError::InvalidArgument);
  if (*span == 0) return;
  if (const WaitResult result = WaitForTime(call.Object(), *span, 0, *options); result.error) call.Raise(result.error);
}

// A file is sent in blocks of this many bytes, with a pass of the program between them.
constexpr size_t kFileBlockBytes = 80;

// Sends a text file; after each line it may wait a while, or for the host's prompt.
void TransmitFile(Call& call) {
  const std::string name = call.Text(0);
  const auto pause = OptionalMilliseconds(call, 1, 0);
  const auto prompt = OptionalText(call, 2);
  const auto options = OptionalInteger(call, 3, 0);
  if (!pause || *pause < 0) return call.Raise(AutomationError::BadTimeArgument);
  if (!prompt || !options) return call.Raise(AutomationError::TypeMismatch);
  if (*options < 0 || *options > (kNoTranslation | kNoDisplay)) return call.Raise(AutomationError::InvalidArgument);
  if (name.empty()) return;
  EndSelectionAndHold();
  auto file = OpenTextFile(call, name);
  if (!file) return;
  const bool raw = *options & kNoTranslation;
  if (!raw) {
    file->SetTextRules({.ctrlZEnds = IsSettingOn(SettingId::ReadCtrlZAsEof),
                        .tabsToSpaces = IsSettingOn(SettingId::ReadTabAsSpaces),
                        .tabWidth = std::max(GetSetting(SettingId::SpacesPerTab), 1)});
  }
  const std::string lineEnd = IsSettingOn(SettingId::AutoLineFeed) ? "\r\n" : "\r";
  const auto send = [&](std::string_view part) {
    if (part.empty()) return;
    HostChannelWrite(raw ? std::string(part) : Engine().translation.TranslateLocalToHost(part));
    FlushChannel(kHostChannel);
  };
  std::array<char, kFileBlockBytes> bytes{};
  for (;;) {
    const auto read = file->Read(bytes);
    if (!read) return call.Raise(AutomationError::CantReadFromFile);
    if (*read == 0) break;
    std::string out;
    for (const char c : std::string_view(bytes.data(), *read)) {
      if (c == '\n') continue;
      if (c != '\r') {
        out += c;
        continue;
      }
      send(out + lineEnd);
      out.clear();
      if (*pause > 0) {
        if (const WaitResult waited = WaitForTime(call.Object(), *pause, 0, *options & kNoDisplay); waited.error)
          return call.Raise(waited.error);
      }
      if (!prompt->empty()) {
        std::vector<std::unique_ptr<HostMatcher>> matchers;
        matchers.push_back(std::make_unique<HostMatcher>(WantedHostText(*prompt, *options)));
        if (const WaitResult waited = WaitForMatches(call.Object(), matchers, false, 0, *options); waited.error)
          return call.Raise(waited.error);
      }
    }
    send(out);
    if (!PollDuringWait(call.Object(), 0)) return call.Raise(AutomationError::AbortedByUser);
  }
  // A script that the host sent ends its file with the block terminator, as the host expects.
  if (NbIsHostScriptRunning()) {
    send(GetSettingString(SettingId::BlockTerminator));
    if (!Session().screenRelativeRows) send(lineEnd);
  }
}

void Break(Call&) { SendBreak(); }

constexpr MemberBinding kBindings[] = {
    {Member::ReadChars, ReadChars},
    {Member::ReadLine, ReadLine},
    {Member::ReadUntil, ReadUntil},
    {Member::Transmit, Transmit},
    {Member::WaitForString, WaitForString},
    {Member::WaitForStrings, WaitForStrings},
    {Member::WaitForIncomingData, WaitForIncomingData},
    {Member::WaitForHostTrigger, WaitForHostTrigger},
    {Member::Wait, Wait},
    {Member::WaitForSilence, WaitForSilence},
    {Member::Display, Display},
    {Member::Break, Break},
    {Member::WaitUntil, WaitUntil},
    {Member::TransmitFile, TransmitFile},
};

}  // namespace

// What the user had selected or held on the screen ends when a script sends or shows text.
void EndSelectionAndHold() {
  if (IsSettingOn(SettingId::HaveSelection)) CancelSelection();
  if (IsHostDataHeld()) SetScreenHold(false);
}

void BindHostMembers() { BindMembers(kBindings); }

}  // namespace terminal::automation
