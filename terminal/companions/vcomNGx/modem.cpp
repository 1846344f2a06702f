/*
 * Drives a Hayes modem on an already opened port: dialling, waiting for a call and hanging up, as
 * well as the stored defaults and the choice of an installed modem. A request fills its gaps from
 * the defaults, claims the one modem line through ClaimLine, and then talks through ModemLine,
 * which sends commands and turns the lines that come back into an Answer. ErrorOf translates that
 * for the caller. The port's modemOnline flag links the requests: Dial and WaitForCall set it, and
 * HangUpModem reads it to learn whether the modem must first be brought back to commands.
 */
#include "terminal/companions/vcomNGx/modem.h"

#include <algorithm>
#include <cctype>

#include "base/enums.h"
#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/module.h"
#include "base/win/registry.h"
#include "terminal/companions/vcomNGx/dialogs.h"
#include "terminal/companions/vcomNGx/environment.h"
#include "terminal/companions/vcomNGx/port_table.h"
#include "terminal/resources/connection_setup_ids.h"

namespace terminal::vcom {
namespace {

constexpr ULONGLONG kCommandAnswerMs = 3000;
// The Hayes escape needs a second of silence on each side of "+++"; a little more allows for the driver's queue.
constexpr ULONGLONG kEscapeGuardMs = 1200;
// How long the ready signal stays off when ATH0 was not answered with OK.
constexpr ULONGLONG kDtrDropMs = 2000;
// The longest single wait, so that Escape is looked for about ten times a second even in a wait
// without end.
constexpr ULONGLONG kWaitSliceMs = 100;
constexpr ULONGLONG kForever = ~0ULL;
constexpr int kDefaultAnswerTimeoutSeconds = 60;
constexpr ULONGLONG kMillisecondsPerSecond = 1000;
// An unfinished line that grows beyond this is thrown away, which bounds what TakeLine collects.
constexpr size_t kLongestAnswer = 256;

// The values of the library's key.
constexpr char kInitTextValue[] = "ModemInit";
constexpr char kAnswerTimeoutValue[] = "ModemAnswerTimeout";
constexpr char kRetriesValue[] = "ModemRetries";
constexpr char kRetryIntervalValue[] = "ModemRetryInterval";
constexpr char kVolumeValue[] = "ModemVolume";
constexpr char kSpeakerModeValue[] = "ModemSpeaker";

// What a dial string may hold besides digits: the dial modifiers of the Hayes set and the usual punctuation.
constexpr std::string_view kDialModifiers = "*#,;!@WPT ()-+/ABCD";

// The values up to Refused are words of the modem. Silence, Cancelled and LineLost are made by
// ModemLine::Read when no word came.
enum class Answer { Ok, Connect, Ring, Busy, NoCarrier, NoDialTone, NoAnswer, Refused, Silence, Cancelled, LineLost };

struct ResultWord {
  std::string_view text;
  Answer answer;
};
// "CONNECT" is followed by the speed and the protocol, so words match at the start of a line.
constexpr ResultWord kResultWords[] = {
    {"OK", Answer::Ok},
    {"CONNECT", Answer::Connect},
    {"RING", Answer::Ring},
    {"BUSY", Answer::Busy},
    {"NO CARRIER", Answer::NoCarrier},
    {"NO DIALTONE", Answer::NoDialTone},
    {"NO DIAL TONE", Answer::NoDialTone},
    {"NO ANSWER", Answer::NoAnswer},
    {"ERROR", Answer::Refused},
};

struct AnswerError {
  Answer answer;
  Error error;
};
constexpr AnswerError kAnswerErrors[] = {
    {Answer::Busy, Error::LineBusy},         {Answer::NoCarrier, Error::NoCarrier},
    {Answer::NoDialTone, Error::NoDialTone}, {Answer::NoAnswer, Error::NoAnswer},
    {Answer::Refused, Error::ModemRefused},  {Answer::Silence, Error::ModemNotResponding},
    {Answer::Cancelled, Error::Cancelled},   {Answer::LineLost, Error::ConnectionLost},
};

// Ok, Connect and Ring have no row and give None, so None alone does not tell that a call stands.
Error ErrorOf(Answer answer) {
  const auto row = std::ranges::find(kAnswerErrors, answer, &AnswerError::answer);
  return row == std::end(kAnswerErrors) ? Error::None : row->error;
}

// One flag for the whole library, whatever the port. A claim holds it while a request runs, and as
// the waits repaint windows and status texts go to the program, it also stops a second request
// from starting inside the first.
bool lineInUse = false;

// Case and outer blanks do not count. Only CONNECT may have more text behind it: "connect 9600" is
// Connect, while "OK then" is no result at all.
std::optional<Answer> Classify(std::string_view line) {
  const std::string upper = base::ToUpper(base::Trim(line));
  for (const ResultWord& word : kResultWords) {
    if (upper == word.text || (word.answer == Answer::Connect && upper.starts_with(word.text))) return word.answer;
  }
  return std::nullopt;  // an echoed command, a blank line or the modem's chatter
}

// A deadline in milliseconds of the tick count; kForever never comes.
struct Deadline {
  ULONGLONG start = GetTickCount64();
  ULONGLONG length;

  // The time spent is compared, not an end time, so that a long length cannot overflow the sum.
  bool Passed() const { return length != kForever && GetTickCount64() - start >= length; }
  // The next wait: with a length of 250 and 200 spent it is 50, with 20 spent it is the full slice
  // of 100. Past the end it is 0, as the unsigned difference would wrap round to a huge number.
  DWORD Slice() const {
    if (length == kForever) return static_cast<DWORD>(kWaitSliceMs);
    const ULONGLONG spent = GetTickCount64() - start;
    return static_cast<DWORD>(std::min(kWaitSliceMs, spent >= length ? 0 : length - spent));
  }
};

// Reads and writes the modem's side of one port. It keeps the handle and not the record, because
// the port may vanish during a wait; partial_ carries the start of an unfinished line from one
// look at the input to the next.
class ModemLine {
 public:
  explicit ModemLine(PortHandle port) : port_(port) {}

  // The port must still be known, since the result of FindPort is used without a test.
  Port& Record() const { return *FindPort(port_); }

  // An empty command sends the carriage return alone, which DialOnce uses to break off a dial.
  void Send(std::string_view command) const { Write(port_, std::string{command} + '\r', Traffic::Exact); }

  // The next result of the modem. Only whole lines are taken, so that what a host sends after CONNECT stays for the
  // terminal.
  Answer Read(ULONGLONG milliseconds) {
    const PortRequest waiting{port_, true};
    for (const Deadline deadline{.length = milliseconds};;) {
      // Tested again in each round, before the input is touched. The input then comes before the
      // deadline, so an answer that has already arrived counts even when the time is up, and a
      // time of 0 still looks once.
      if (!IsPortKnown(port_)) return Answer::LineLost;
      if (const auto answer = TakeLine()) return *answer;
      if (deadline.Passed()) return Answer::Silence;
      if (RepaintAndCheckEscape()) return Answer::Cancelled;
      WaitForActivity(port_, std::chrono::milliseconds{deadline.Slice()});
    }
  }

  // The time is given to each Read anew, so a RING in between starts it again.
  Answer Command(std::string_view command, ULONGLONG milliseconds = kCommandAnswerMs) {
    Send(command);
    Answer answer;
    // The echo of the command and unsolicited RINGs are no answer to it.
    do answer = Read(milliseconds);
    while (answer == Answer::Ring);
    return answer;
  }

  // Leaves what arrives meanwhile unread. False when the user cancelled or the line went.
  bool Pause(ULONGLONG milliseconds) const {
    const PortRequest waiting{port_, true};
    // A time of 0 returns true at once, without a look at the port or the keyboard.
    for (const Deadline deadline{.length = milliseconds}; !deadline.Passed();) {
      if (!IsPortKnown(port_) || RepaintAndCheckEscape()) return false;
      WaitForEventOrMessage({}, deadline.Slice());
    }
    return true;
  }

 private:
  // Takes whole lines off the input until one is a result, and nothing beyond that line. The
  // answer is empty when the input has run out first.
  std::optional<Answer> TakeLine() {
    for (std::string_view unread = Peek(port_); !unread.empty(); unread = Peek(port_)) {
      const size_t end = unread.find_first_of("\r\n");
      if (end == unread.npos) {
        // The piece is kept for the next look: "NO CAR" now and "RIER" with a line end later are
        // read as NO CARRIER. It must be consumed, or the loop would see the same bytes for ever.
        partial_.append(unread);
        Consume(port_, unread.size());
        if (partial_.size() > kLongestAnswer) partial_.clear();
        continue;
      }
      // A line end pair counts once: the second half is taken with the first when it has come with it.
      const size_t taken = end + (unread.substr(end).starts_with("\r\n") ? 2 : 1);
      // The text is copied before Consume, because unread is only a view. The exchange also
      // empties partial_ for the next line. A line feed that comes late, after its carriage return
      // was taken, makes an empty line, which Classify passes over.
      const std::string line = std::exchange(partial_, {}) + std::string{unread.substr(0, end)};
      Consume(port_, taken);
      if (const auto answer = Classify(line)) return answer;
    }
    return std::nullopt;
  }

  PortHandle port_;
  std::string partial_;
};

// A command text reaches the modem as it stands, so no line end or other control may hide a command in it.
bool IsPrintable(std::string_view text) {
  // The cast keeps bytes from 0x80 up, which are negative in a signed char, from being taken for
  // controls. An empty text passes.
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) >= ' ' && c != 0x7f; });
}

// Small letters count as their capitals: "9w,555-0100" passes, while "555E1" does not because E is
// no modifier. An empty number is refused.
bool IsDialString(std::string_view number) {
  const auto allowed = [](char c) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::isdigit(static_cast<unsigned char>(c)) || kDialModifiers.find(upper) != std::string_view::npos;
  };
  return !number.empty() && std::ranges::all_of(number, allowed);
}

// The AT is put in front only where it is missing: "&F" becomes "AT&F" and "at&f" stays. With no
// text the modem is reset by ATZ.
std::string InitCommand(const ModemCall& call) {
  if (call.initText.empty()) return "ATZ";
  return base::StartsWithIgnoringCase(call.initText, "AT") ? call.initText : "AT" + call.initText;
}

// A mode of 1 with a volume of 2 gives "ATM1L3". With neither set the command is empty, and
// RunSetUpCommand then sends nothing.
std::string SpeakerCommand(const ModemCall& call) {
  std::string command;
  if (call.speakerMode) command += "M" + std::to_string(static_cast<int>(*call.speakerMode));
  // L0 and L1 are both low on most modems, so the three volumes are L1 to L3.
  if (call.volume) command += "L" + std::to_string(static_cast<int>(*call.volume) + 1);
  return command.empty() ? command : "AT" + command;
}

// Needs a connection, so it may be called only after ClaimLine has granted the line. The text
// lives here, which is enough because SendRequest waits for the window.
void ShowStatus(const ModemCall& call, UINT textId, std::string_view subject) {
  const std::string text = win::LoadText(CurrentEnvironment().resources, textId) + std::string{subject};
  SendRequest(call.connection->window, Request::DisplayConnectionStatus, call.owner, text.c_str());
}

// The error of a failed request, told to the owner when there is one.
Error Failed(const ModemCall& call, Error error) {
  if (call.owner) ShowError(call.owner, error);
  return error;
}

Error RunSetUpCommand(const ModemCall& call, ModemLine& line, std::string_view command) {
  if (command.empty()) return Error::None;
  const Answer answer = line.Command(command);
  if (answer == Answer::Ok) return Error::None;
  // Only a refusal or silence can be ignored. A cancel or a lost line ends the request in any
  // case.
  const bool modemError = answer == Answer::Refused || answer == Answer::Silence;
  return modemError && call.ignoreModemErrors ? Error::None : ErrorOf(answer);
}

// Holds the line for one request; `error` tells why there is none.
struct LineClaim {
  std::optional<ModemLine> line;
  std::optional<PortRequest> request;
  Error error = Error::None;
  // Marks the line as taken for as long as the claim lives, which is to the end of the request on
  // each of its return paths.
  base::ScopedValue<bool> busy{lineInUse, true};
};

std::unique_ptr<LineClaim> ClaimLine(const ModemCall& call) {
  // Must be read before the claim is made, since making it sets the flag.
  const bool free = !lineInUse;
  auto claim = std::make_unique<LineClaim>();
  // There is always a claim to return, so callers test its line. The connection is looked at
  // before its transport, as it may be null.
  if (!free) {
    claim->error = Error::PortInUse;
  } else if (!call.connection || !call.connection->IsConnected()) {
    claim->error = Error::NotConnected;
  } else if (!IsModemTransport(*call.connection)) {
    claim->error = Error::ModemUnavailable;
  } else {
    claim->line.emplace(call.connection->port);
    claim->request.emplace(call.connection->port);
  }
  return claim;
}

// These can turn out differently at the next try. A missing dial tone, a refused command, a cancel
// or a lost line ends the dialling at once.
bool IsRetried(Answer answer) {
  return answer == Answer::Busy || answer == Answer::NoAnswer || answer == Answer::NoCarrier ||
         answer == Answer::Silence;
}

Answer DialOnce(ModemLine& line, const ModemCall& call) {
  // A number that begins with T or P brings its own dial mode: "P5550100" is sent as
  // "ATDP5550100", and "5550100" as "ATDT5550100".
  const bool modeGiven = call.number.find_first_of("TtPp") == 0;
  const ULONGLONG answerMs =
      static_cast<ULONGLONG>(call.answerTimeoutSeconds.value_or(kDefaultAnswerTimeoutSeconds)) * kMillisecondsPerSecond;
  const Answer answer = line.Command((modeGiven ? "ATD" : "ATDT") + call.number, answerMs);
  // Any character abandons a dial in progress; the modem answers NO CARRIER or OK to it.
  if (answer == Answer::Silence || answer == Answer::Cancelled) {
    line.Send("");
    // The modem's reply to the abandoned dial is read off here, or it would be taken for the
    // answer to the next command.
    line.Read(kCommandAnswerMs);
  }
  return answer;
}

}  // namespace

bool IsModemLineFree() { return !lineInUse; }

bool IsModemTransport(const Connection& connection) {
  const Transport transport = connection.Transport();
  return transport == Transport::Serial || transport == Transport::Modem;
}

// Each value is judged alone: one that is missing or out of range leaves its built-in default and
// does not spoil the others.
ModemDefaults LoadModemDefaults() {
  ModemDefaults defaults;
  const std::string& path = CurrentEnvironment().registryKey;
  if (path.empty()) return defaults;
  const auto key = win::RegistryKey::Open(HKEY_CURRENT_USER, path);
  const auto number = [&](const char* name, ModemLimits limits) -> std::optional<int> {
    const auto value = key.ReadNumber(name);
    // The cast makes a stored 0xFFFFFFFF into -1, which is then below a lowest limit of 0.
    if (!value || static_cast<int>(*value) < limits.lowest || static_cast<int>(*value) > limits.highest)
      return std::nullopt;
    return static_cast<int>(*value);
  };
  const std::string initText = key.ReadText(kInitTextValue).value_or("");
  if (IsModemCommandText(initText)) defaults.initText = initText;
  defaults.answerTimeoutSeconds =
      number(kAnswerTimeoutValue, kAnswerTimeoutLimits).value_or(defaults.answerTimeoutSeconds);
  defaults.retries = number(kRetriesValue, kRetryLimits).value_or(defaults.retries);
  defaults.retryIntervalSeconds =
      number(kRetryIntervalValue, kRetryIntervalLimits).value_or(defaults.retryIntervalSeconds);
  // The range is checked before the cast, so that only numbers up to the last enumerator become a
  // volume.
  if (const auto volume = number(kVolumeValue, {0, base::ToNumber(SpeakerVolume::High)}))
    defaults.volume = static_cast<SpeakerVolume>(*volume);
  if (const auto mode = number(kSpeakerModeValue, {0, base::ToNumber(SpeakerMode::AlwaysOn)}))
    defaults.speakerMode = static_cast<SpeakerMode>(*mode);
  return defaults;
}

bool SaveModemDefaults(const ModemDefaults& defaults) {
  const auto within = [](int value, ModemLimits limits) { return value >= limits.lowest && value <= limits.highest; };
  // All checks come before the first write, so refused defaults leave the stored ones untouched.
  if (!IsModemCommandText(defaults.initText) || !within(defaults.answerTimeoutSeconds, kAnswerTimeoutLimits) ||
      !within(defaults.retries, kRetryLimits) || !within(defaults.retryIntervalSeconds, kRetryIntervalLimits))
    return false;
  const std::string& path = CurrentEnvironment().registryKey;
  // With no key there is nowhere to keep values, and that counts as success.
  if (path.empty()) return true;
  const auto key = win::RegistryKey::Create(HKEY_CURRENT_USER, path);
  const auto optional = [&](const char* name, auto value) {
    // A setting without a value is deleted, or the next load would bring back the earlier choice.
    value ? key.WriteNumber(name, static_cast<DWORD>(*value)) : key.DeleteValue(name);
  };
  key.WriteText(kInitTextValue, defaults.initText);
  key.WriteNumber(kAnswerTimeoutValue, static_cast<DWORD>(defaults.answerTimeoutSeconds));
  key.WriteNumber(kRetriesValue, static_cast<DWORD>(defaults.retries));
  key.WriteNumber(kRetryIntervalValue, static_cast<DWORD>(defaults.retryIntervalSeconds));
  optional(kVolumeValue, defaults.volume);
  optional(kSpeakerModeValue, defaults.speakerMode);
  return true;
}

// What the caller gave wins. The optional values are tested for being there and not for zero, so a
// given retry count of 0 stays 0; an empty init text counts as not given.
ModemCall WithModemDefaults(ModemCall call, const ModemDefaults& defaults) {
  if (call.initText.empty()) call.initText = defaults.initText;
  if (!call.answerTimeoutSeconds) call.answerTimeoutSeconds = defaults.answerTimeoutSeconds;
  if (!call.retries) call.retries = defaults.retries;
  if (!call.retryIntervalSeconds) call.retryIntervalSeconds = defaults.retryIntervalSeconds;
  if (!call.volume) call.volume = defaults.volume;
  if (!call.speakerMode) call.speakerMode = defaults.speakerMode;
  return call;
}

bool IsModemCommandText(std::string_view text) { return IsPrintable(text); }

// Claims the line, checks the number and the init text before a byte is sent, sets the modem up,
// and then dials until an answer is final or the attempts are used up.
Error Dial(const ModemCall& given) {
  const ModemCall call = WithModemDefaults(given, LoadModemDefaults());
  const auto claim = ClaimLine(call);
  if (!claim->line) return Failed(call, claim->error);
  ModemLine& line = *claim->line;
  if (call.number.empty()) return Failed(call, Error::NoNumber);
  if (!IsDialString(call.number) || !IsPrintable(call.initText)) return Failed(call, Error::InvalidValue);
  ShowStatus(call, IDS_DIALING, call.description.empty() ? call.number : call.description);
  for (const std::string& command : {InitCommand(call), SpeakerCommand(call)}) {
    // The init command runs before the speaker command, because a reset by ATZ would undo the
    // speaker's settings.
    if (const Error error = RunSetUpCommand(call, line, command); error != Error::None) return Failed(call, error);
  }
  // The first dial is no retry: 2 retries make 3 attempts. A negative count still leaves one.
  const int attempts = 1 + std::max(call.retries.value_or(0), 0);
  const ULONGLONG interval =
      static_cast<ULONGLONG>(std::max(call.retryIntervalSeconds.value_or(0), 0)) * kMillisecondsPerSecond;
  Answer answer = Answer::Silence;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) {
      // Pause fails both for Escape and for a lost port, so the port is asked which of the two it
      // was.
      if (!line.Pause(interval))
        return Failed(call, IsPortKnown(call.connection->port) ? Error::Cancelled : Error::ConnectionLost);
      // The result is not looked at: a modem that refuses to be silent still redials.
      if (call.speakerOffAfterRedial) RunSetUpCommand(call, line, "ATM0");
    }
    answer = DialOnce(line, call);
    if (answer == Answer::Connect) {
      line.Record().modemOnline = true;
      Trace("dialled " + call.number);
      return Error::None;
    }
    if (!IsRetried(answer)) break;
  }
  // Silence after a dial means that nobody picked up, whereas ErrorOf would report a modem that
  // does not respond.
  return Failed(call, answer == Answer::Silence ? Error::NoAnswer : ErrorOf(answer));
}

// Sets the modem up, waits for RING, answers with ATA and then waits for CONNECT.
Error WaitForCall(const ModemCall& given) {
  ModemCall call = WithModemDefaults(given, LoadModemDefaults());
  // A wait for a call has no time-out of its own unless the caller gives one.
  call.answerTimeoutSeconds = given.answerTimeoutSeconds;
  const auto claim = ClaimLine(call);
  if (!claim->line) return Failed(call, claim->error);
  ModemLine& line = *claim->line;
  if (!IsPrintable(call.initText)) return Failed(call, Error::InvalidValue);
  ShowStatus(call, IDS_WAITING_FOR_CALL, "");
  // Answering is the program's choice, so the modem's own auto-answer is switched off.
  for (const std::string& command : {InitCommand(call), SpeakerCommand(call), std::string{"ATS0=0"}}) {
    // The auto-answer command comes last, since the init command before it may reset the modem and
    // bring the stored setting back.
    if (const Error error = RunSetUpCommand(call, line, command); error != Error::None) return Failed(call, error);
  }
  const ULONGLONG patience = call.answerTimeoutSeconds
                                 ? static_cast<ULONGLONG>(*call.answerTimeoutSeconds) * kMillisecondsPerSecond
                                 : kForever;
  // Read and not Command, as Command would skip the very RING that is awaited here.
  Answer answer = line.Read(patience);
  if (answer == Answer::Silence) return Failed(call, Error::TimedOut);
  if (answer != Answer::Ring) return Failed(call, ErrorOf(answer));
  // Further RINGs while the modem picks up are skipped by Command. The time for the carrier is the
  // default of 60 seconds, whatever time the caller gave for the wait.
  answer = line.Command("ATA", static_cast<ULONGLONG>(kDefaultAnswerTimeoutSeconds) * kMillisecondsPerSecond);
  if (answer != Answer::Connect) return Failed(call, answer == Answer::Silence ? Error::NoCarrier : ErrorOf(answer));
  line.Record().modemOnline = true;
  Trace("answered a call");
  return Error::None;
}

// Tries the polite way first, the escape and ATH0, and drops the ready signal when that brings no
// OK.
Error HangUpModem(const ModemCall& call) {
  const auto claim = ClaimLine(call);
  if (!claim->line) return Failed(call, claim->error);
  ModemLine& line = *claim->line;
  // During a call the modem passes everything on to the other side, so it must be brought back to
  // commands first. Without a call ATH0 can go out directly.
  if (line.Record().modemOnline) {
    if (!line.Pause(kEscapeGuardMs)) return Failed(call, Error::Cancelled);
    // Written past Send, whose carriage return would break the silence that has to follow the
    // escape.
    Write(call.connection->port, "+++", Traffic::Exact);
    if (!line.Pause(kEscapeGuardMs)) return Failed(call, Error::Cancelled);
    // Takes the modem's OK to the escape, which would otherwise pass for the answer to ATH0. What
    // it was does not matter, as ATH0 will show whether commands are heard.
    line.Read(kCommandAnswerMs);
  }
  const Answer answer = line.Command("ATH0");
  // modemOnline stays set here, so another attempt begins with the escape again.
  if (answer == Answer::Cancelled || answer == Answer::LineLost) return Failed(call, ErrorOf(answer));
  if (answer != Answer::Ok) {
    // A modem that does not take commands still hangs up when the terminal drops its ready signal.
    SetDisconnectSignal(call.connection->port, true);
    // The result is passed over on purpose: after a cancel, too, the signal must be restored.
    line.Pause(kDtrDropMs);
    SetDisconnectSignal(call.connection->port, false);
  }
  line.Record().modemOnline = false;
  Trace("hung up");
  return Error::None;
}

}  // namespace terminal::vcom

namespace terminal::vcom {
namespace {

// Where Windows keeps its modems: one subkey each, named by a number.
constexpr char kModemClassKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96D-E325-11CE-BFC1-08002BE10318}";
// Longer modem names are cut to this.
constexpr size_t kModemNameChars = 63;

enum ModemChoiceControl : int { kModemList = 100 };

// A dialog of a list and the two buttons, built in memory: the library has no template of its own for it.
std::vector<WORD> ModemChoiceTemplate() {
  // The layout is that of DLGTEMPLATE in WORDs: styles, number of controls, place, menu, class,
  // title, then the font's size and name, which DS_SETFONT calls for, and after that the controls.
  std::vector<WORD> words;
  const auto align = [&words] {
    // Windows expects each control to start at a multiple of four bytes, so an odd number of WORDs
    // gets one more.
    if (words.size() % 2) words.push_back(0);
  };
  const auto text = [&words](std::wstring_view value) {
    words.insert(words.end(), value.begin(), value.end());
    words.push_back(0);
  };
  const auto put32 = [&words](DWORD value) {
    // The low word goes first, as a DWORD lies in memory.
    words.push_back(LOWORD(value));
    words.push_back(HIWORD(value));
  };
  put32(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  put32(0);
  // Must equal the number of calls of control below.
  words.push_back(3);                          // controls
  words.insert(words.end(), {0, 0, 180, 96});  // x, y, cx, cy
  words.insert(words.end(), {0, 0});           // no menu, the default class
  text(L"Modem");
  words.push_back(8);
  text(L"MS Shell Dlg");
  const auto control = [&](DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom,
                           std::wstring_view title) {
    align();
    put32(style | WS_CHILD | WS_VISIBLE);
    put32(0);
    // The 0xFFFF says that a number for a predefined window class follows, and not a class name.
    words.insert(words.end(), {static_cast<WORD>(x), static_cast<WORD>(y), static_cast<WORD>(cx), static_cast<WORD>(cy),
                               id, 0xFFFF, atom});
    text(title);
    words.push_back(0);  // no creation data
  };
  constexpr WORD kButton = 0x0080;
  constexpr WORD kListBox = 0x0083;
  // LBS_NOTIFY is needed for the double click. The list is not sorted, so a position in it is also
  // the index in the vector of modems.
  control(WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 7, 7, 166, 62, kModemList, kListBox, L"");
  control(BS_DEFPUSHBUTTON | WS_TABSTOP, 69, 75, 50, 14, IDOK, kButton, L"OK");
  control(BS_PUSHBUTTON | WS_TABSTOP, 123, 75, 50, 14, IDCANCEL, kButton, L"Cancel");
  return words;
}

// Passed to the dialog by address, so it and the list of modems must outlive the dialog. The -1
// stands until something is chosen.
struct ModemChoice {
  const std::vector<std::string>* modems;
  int chosen = -1;
};

INT_PTR CALLBACK ModemChoiceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer; the test of choice below covers the messages
  // that come before it.
  auto* choice = reinterpret_cast<ModemChoice*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    choice = reinterpret_cast<ModemChoice*>(lParam);
    for (const std::string& modem : *choice->modems)
      SendDlgItemMessageA(dialog, kModemList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(modem.c_str()));
    SendDlgItemMessageA(dialog, kModemList, LB_SETCURSEL, 0, 0);
    return TRUE;
  }
  if (message != WM_COMMAND || !choice) return FALSE;
  const int id = LOWORD(wParam);
  const bool chosen = id == IDOK || (id == kModemList && HIWORD(wParam) == LBN_DBLCLK);
  if (!chosen && id != IDCANCEL) return FALSE;
  // Read while the list box still exists. With nothing selected this is LB_ERR, which is -1, and
  // ChooseModemDevice rejects it.
  if (chosen) choice->chosen = static_cast<int>(SendDlgItemMessageA(dialog, kModemList, LB_GETCURSEL, 0, 0));
  EndDialog(dialog, chosen ? IDOK : IDCANCEL);
  return TRUE;
}

}  // namespace

std::vector<std::string> InstalledModems() {
  std::vector<std::string> modems;
  const win::RegistryKey modemClass = win::RegistryKey::Open(HKEY_LOCAL_MACHINE, kModemClassKey);
  for (const std::string& number : modemClass.SubkeyNames()) {
    const win::RegistryKey modem = win::RegistryKey::Open(modemClass, number);
    // The driver's description stands in only when there is no friendly name. A modem with neither
    // is left out.
    const auto name = modem.ReadText("FriendlyName") ? modem.ReadText("FriendlyName") : modem.ReadText("DriverDesc");
    if (name && !name->empty()) modems.push_back(name->substr(0, kModemNameChars));
  }
  return modems;
}

// Returns 1 with the name filled in, 0 when there is no modem or none was chosen, and -1 when the
// registry key exists but cannot be opened.
int ChooseModemDevice(HWND owner, bool ask, std::string& name) {
  name.clear();
  HKEY probe = nullptr;
  // Opened only to tell a missing key from one that cannot be read, since InstalledModems returns
  // nothing but a list of names.
  const LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kModemClassKey, 0, KEY_READ, &probe);
  if (opened == ERROR_FILE_NOT_FOUND) return 0;  // no modem was ever installed
  if (opened != ERROR_SUCCESS) return -1;
  RegCloseKey(probe);
  const std::vector<std::string> modems = InstalledModems();
  if (modems.empty()) return 0;
  // There is nothing to ask with a single modem; where asking is not allowed, the first one is
  // taken.
  if (modems.size() == 1 || !ask) {
    name = modems.front();
    return 1;
  }
  const std::vector<WORD> dialog = ModemChoiceTemplate();
  ModemChoice choice{&modems};
  // A dialog that could not be shown returns -1, which is not IDOK and so counts as no choice.
  if (DialogBoxIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<const DLGTEMPLATE*>(dialog.data()), owner,
                              ModemChoiceProc, reinterpret_cast<LPARAM>(&choice)) != IDOK ||
      choice.chosen < 0 || choice.chosen >= static_cast<int>(modems.size()))
    return 0;
  name = modems[choice.chosen];
  return 1;
}

}  // namespace terminal::vcom
