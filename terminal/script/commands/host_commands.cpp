// Transmitting to the host and waiting for what it answers.
#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "terminal/common/app_state.h"
#include "terminal/common/session_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/common/ticks.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/script_services.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/host_data.h"
#include "terminal/input/executor.h"
#include "terminal/resources/script_ids.h"
#include "terminal/script/commands/commands.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/script/interpreter/variables.h"

namespace terminal::ycl {
namespace {

constexpr char kEnq = 5;
constexpr char kXon = 17;
constexpr char kDelete = 127;
constexpr size_t kLongestAwaitedText = 160;
constexpr int kMostReadHostBytes = 256;

// Finds a text in a stream of bytes that arrive in pieces: the longest part matched so far survives across reads.
class StreamMatcher {
 public:
  explicit StreamMatcher(std::string text) : text_(std::move(text)), fallback_(text_.size() + 1, 0) {
    // The longest proper border of each prefix, so that a mismatch falls back without rereading bytes.
    for (size_t i = 1, k = 0; i < text_.size(); ++i) {
      while (k > 0 && text_[i] != text_[k]) k = fallback_[k];
      if (text_[i] == text_[k]) ++k;
      fallback_[i + 1] = k;
    }
  }

  // How much of the text has been matched, so that a reader can go back to it.
  size_t Matched() const { return matched_; }
  void Rewind(size_t matched) { matched_ = matched; }

  bool Feed(char c) {
    if (text_.empty()) return true;
    while (matched_ > 0 && text_[matched_] != c) matched_ = fallback_[matched_];
    if (text_[matched_] == c) ++matched_;
    if (matched_ < text_.size()) return false;
    matched_ = fallback_[matched_];
    return true;
  }

 private:
  std::string text_;
  std::vector<size_t> fallback_;
  size_t matched_ = 0;
};

bool IsSkipped(char c) {
  return (c == kEnq && IsSettingOn(SettingId::EnqAck)) ||
         ((c == '\0' || c == kDelete) && IsSettingOn(SettingId::StripIncomingNullsDels));
}

// A received byte as the waits see it: through the national replacement set while one is active. Nothing for a
// byte that is skipped, or that the set turns into 0.
std::optional<char> ReceivedCharacter(char c) {
  if (IsSkipped(c)) return std::nullopt;
  const uint8_t translated = Engine().translation.TranslateIncomingByte(static_cast<uint8_t>(c));
  if (translated == 0) return std::nullopt;
  return static_cast<char>(translated);
}

// Passes on bytes that were taken from the receive buffer. What the display could not take, because the screen
// became held while it took them, goes back to the front of the buffer, in order, for whoever reads next. Gives how
// many bytes were passed on.
size_t PassOnTakenBytes(std::string_view bytes) {
  const size_t left = PassOnHostBytes(bytes);
  if (left > 0) Session().receive.PutBack(base::AsBytes(bytes.substr(bytes.size() - left)));
  return bytes.size() - left;
}

// Only one wait at a time: a command pumped during a wait may not start another.
class WaitGuard {
 public:
  explicit WaitGuard(Statement& s) : refused_(Ycl().waitNesting > 0) {
    if (refused_) {
      s.Fail(Error::AlreadyWaiting);
    } else {
      ++Ycl().waitNesting;
    }
  }
  ~WaitGuard() {
    if (!refused_) --Ycl().waitNesting;
  }
  WaitGuard(const WaitGuard&) = delete;
  WaitGuard& operator=(const WaitGuard&) = delete;
  explicit operator bool() const { return !refused_; }

 private:
  bool refused_;
};

struct WaitTerms {
  std::optional<int64_t> deadline;
  std::optional<int64_t> untilTick;
  std::optional<std::string> text;
  std::optional<int> silence;  // milliseconds
};

std::optional<WaitTerms> ReadWaitTerms(Statement& s) {
  WaitTerms terms;
  std::optional<int> duration = s.TryTime();
  std::optional<int> until;
  if (s.Accept("UNTIL")) until = s.Time();
  if (s.Accept("FOR")) {
    if (auto text = s.TryString()) {
      if (text->size() > kLongestAwaitedText) text->erase(0, text->size() - kLongestAwaitedText);
      terms.text = std::move(*text);
    } else {
      terms.silence = s.Time();
      s.Require(s.Accept("SILENCE"));
    }
  }
  s.Require(duration || until || terms.text || terms.silence);
  if (!s.End()) return std::nullopt;
  if (duration) terms.deadline = TickDeadline(*duration);
  if (until) terms.untilTick = TickDeadline(*until, true);
  return terms;
}

// Waits until the text has come, a time has passed or the host has been silent long enough.
void WaitLoop(const WaitTerms& terms) {
  YclState& ycl = Ycl();
  ycl.found = false;
  std::optional<StreamMatcher> matcher;
  if (terms.text) matcher.emplace(*terms.text);
  const auto silenceDeadline = [&] { return TickDeadline(terms.silence.value_or(0)); };
  int64_t silentUntil = silenceDeadline();
  std::string taken;
  for (;;) {
    taken.clear();
    ReceiveBuffer& receive = Session().receive;
    if (receive.empty()) ReadHostData();
    const size_t matchedBefore = matcher ? matcher->Matched() : 0;
    if (matcher) {
      while (!receive.empty() && !ycl.found) {
        const char c = static_cast<char>(receive.Take());
        taken += c;
        const auto received = ReceivedCharacter(c);
        if (received && matcher->Feed(*received)) ycl.found = true;
      }
    } else if (!receive.empty()) {
      const auto pending = receive.Pending();
      taken.assign(pending.begin(), pending.end());
      receive.Consume(pending.size());
      silentUntil = silenceDeadline();
    }
    const size_t passed = taken.empty() ? 0 : PassOnTakenBytes(taken);
    if (passed < taken.size() && matcher) {
      // The screen was held before the text was complete: the match counts only the bytes that were shown, and the
      // rest are matched again when they are taken once more.
      ycl.found = false;
      matcher->Rewind(matchedBefore);
      for (const char c : std::string_view{taken}.substr(0, passed)) {
        if (const auto received = ReceivedCharacter(c)) matcher->Feed(*received);
      }
    }
    // The host's XON has come, so none need be put before its data.
    if (ycl.found && !taken.empty() && taken.back() == kXon) ClearXonInject();
    if (ycl.found) return;
    const int64_t now = CurrentTick();
    if ((terms.deadline && now >= *terms.deadline) || (terms.untilTick && now >= *terms.untilTick)) return;
    if (terms.silence && now >= silentUntil) {
      ycl.found = true;
      return;
    }
    // Bytes that the held screen left are taken again only once the pump has seen the hold end.
    if (!taken.empty() && passed == taken.size() && !Shell().ShouldYield()) continue;
    if (PumpWhileBusy(true)) return;
  }
}

void Wait(Statement& s) {
  const WaitGuard guard{s};
  if (!guard) return;
  const auto terms = ReadWaitTerms(s);
  if (terms) WaitLoop(*terms);
}

void Hold(Statement& s) {
  const WaitGuard guard{s};
  if (!guard) return;
  const auto terms = ReadWaitTerms(s);
  if (!terms) return;
  const ScopedFlags holding{App().state, AppState::Hold};
  WaitLoop(*terms);
}

void Transmit(std::string_view text) {
  HostChannelWrite(text);
  FlushChannel(kHostChannel);
}

void Transfer(Statement& s) {
  const std::string text = s.String();
  if (s.End()) Transmit(text + "\r");
}

std::string LineEnd() { return IsSettingOn(SettingId::AutoLineFeed) ? "\r\n" : "\r"; }

// What a transmitted line waits for: the host's prompt, or a pause in what it sends.
struct LinePace {
  std::optional<std::string> prompt;
  std::optional<int> pause;  // ticks
  bool given = false;        // by a qualifier of the statement
};

// The pause that the connection is configured with, which is also the longest that PAUSE may ask for.
int ConnectionPauseTicks() {
  constexpr int kMillisecondsPerTenth = 100;
  return CurrentConnection().Number(vcom::Property::LineDelay) * kMillisecondsPerTenth / kTickMilliseconds;
}

// PAUSE [ticks] or PROMPT [string]; a PROMPT without its text asks for neither.
LinePace ReadTransmitOptions(Statement& s) {
  LinePace pace;
  if (s.Accept("PAUSE")) {
    const int most = ConnectionPauseTicks();
    pace.pause = std::clamp(s.TryInteger().value_or(most), 0, most);
    pace.given = true;
  } else if (s.Accept("PROMPT")) {
    pace.prompt = s.TryString();
    pace.given = true;
  }
  return pace;
}

// Without a qualifier a line waits for the host's prompt character when one is set, else for the end of a line.
std::string DefaultPrompt() {
  const int character = GetSetting(SettingId::HostTriggerCharacter);
  return character != 0 ? std::string(1, static_cast<char>(character)) : LineEnd();
}

// PTRANSMIT and WTRANSMIT: the text, then a wait for the prompt and for silence.
void PacedTransmit(Statement& s, std::optional<int> seconds) {
  const WaitGuard guard{s};
  if (!guard) return;
  const std::string text = s.String();
  const LinePace options = ReadTransmitOptions(s);
  if (!s.End()) return;
  const std::optional<int> pause = options.pause;
  const std::optional<std::string> prompt = options.given ? options.prompt : DefaultPrompt();
  Ycl().found = false;
  ClearXonInject();
  Transmit(text + LineEnd());
  WaitTerms terms;
  if (seconds) terms.deadline = CurrentTick() + int64_t{*seconds} * kTicksPerSecond;
  if (prompt && !prompt->empty()) {
    terms.text = prompt;
    WaitLoop(terms);
  }
  if (pause) {
    terms.text.reset();
    terms.silence = *pause * kTickMilliseconds;
    WaitLoop(terms);
  }
}

void PTransmit(Statement& s) { PacedTransmit(s, GetSetting(SettingId::TransferReceiveTimeout)); }

void WTransmit(Statement& s) {
  const std::optional<int> seconds = s.TryInteger();
  PacedTransmit(s, seconds);
}

constexpr int kLineHasRoom = 70;  // the line-status value above which the line takes the next line of text

// After each line: the line is let to drain, then the prompt or the pause is waited for, or else what the host has
// answered is shown. True when the transmission is to end.
bool AfterTransmittedLine(const LinePace& pace) {
  for (;;) {
    const int status = ReadLineStatus();
    if (status == kLineStatusUnknown || status > kLineHasRoom) break;
    if (PumpWhileBusy(false)) return true;
  }
  if (pace.prompt || pace.pause) {
    WaitTerms terms;
    terms.deadline = CurrentTick() + int64_t{GetSetting(SettingId::TransferReceiveTimeout)} * kTicksPerSecond;
    if (pace.prompt) {
      terms.text = pace.prompt;
      WaitLoop(terms);
    }
    if (pace.pause) {
      terms.text.reset();
      terms.silence = *pace.pause * kTickMilliseconds;
      WaitLoop(terms);
    }
    // A key that the user typed meanwhile has gone to the host, and ends the transmission.
    return std::exchange(Ycl().keyDuringTransmit, false) || Ycl().stop;
  }
  while (ReadHostData()) {
    ReceiveBuffer& receive = Session().receive;
    const std::string bytes{base::AsText(receive.Pending())};
    receive.Consume(bytes.size());
    if (PassOnTakenBytes(bytes) < bytes.size()) break;
  }
  return PumpWhileBusy(false);
}

constexpr size_t kTransmitBlock = 80;

// Sends a file line by line: LF is dropped, a TAB becomes blanks up to the next tab stop when the settings ask for
// it, and CR ends a line. A host command that sent the file gets the block terminator at the end.
bool TransmitFile(const std::string& name, const LinePace& pace, bool report) {
  OpenFlags flags = OpenFlag::Buffered | OpenFlag::Translate;
  if (report) flags.Set(OpenFlag::ReportErrors);
  NameFileDialog(IDS_YCL_TRANSMIT_TITLE, IDS_YCL_TRANSMIT_BUTTON, PromptKind::Transmit);
  if (!OpenChannel(kRequestChannel, ChannelKind::TextFile, ChannelMode::Input, flags, name)) return false;
  Ycl().keyDuringTransmit = false;
  const int tabWidth = std::max(1, GetSetting(SettingId::SpacesPerTab));
  std::array<char, kTransmitBlock> block;
  std::string run;
  int column = 0;
  bool stopped = PumpWhileBusy(false);
  for (size_t count; !stopped && (count = ChannelRead(kRequestChannel, block)) != 0;) {
    for (const char c : std::string_view{block.data(), count}) {
      if (stopped) break;
      if (c == '\n') continue;
      if (c == '\t') {
        const bool blanks = IsSettingOn(SettingId::ReadTabAsSpaces);
        run.append(blanks ? tabWidth - column % tabWidth : 1, blanks ? ' ' : '\t');
        column = 0;
        continue;
      }
      run += c;
      ++column;
      if (c != '\r') continue;
      if (IsSettingOn(SettingId::AutoLineFeed)) run += '\n';
      HostChannelWrite(run);
      FlushChannel(kHostChannel);
      run.clear();
      column = 0;
      stopped = AfterTransmittedLine(pace);
    }
    if (!stopped) stopped = PumpWhileBusy(false);
  }
  if (!run.empty()) HostChannelWrite(run);
  if (App().state.Has(AppState::HostCommandRuns))
    HostChannelWrite(std::string(1, static_cast<char>(GetSetting(SettingId::BlockTerminator))));
  FlushChannel(kHostChannel);
  CloseChannel(kRequestChannel);
  return true;
}

// TRANSMIT string, or TRANSMIT file [PROMPT string | PAUSE [ticks]].
void TransmitCommand(Statement& s) {
  if (const auto text = s.TryString()) {
    if (!s.End()) return;
    return Transmit(*text);
  }
  const std::string name = s.FileName({.expression = false, .slash = true});
  const LinePace pace = ReadTransmitOptions(s);
  if (!s.End()) return;
  if (!TransmitFile(name, pace, s.showMessages)) s.FailAtRuntime();
}

void ReadHost(Statement& s) {
  const WaitGuard guard{s};
  if (!guard) return;
  const std::optional<int> time = s.TryTime();
  const int variable = s.Variable();
  int limit = std::min<int>(static_cast<int>(VariableLength()), kMostReadHostBytes);
  std::optional<std::string> until;
  std::optional<int> terminator;
  while (s.More()) {
    if (s.Accept("LIMIT")) {
      limit = std::max(1, s.Integer(0, std::min<int>(static_cast<int>(VariableLength()), kMostReadHostBytes)));
    } else if (s.Accept("UNTIL")) {
      s.Once(until, s.String());
    } else if (s.Accept("TERMINATOR")) {
      s.Once(terminator, s.Variable());
    } else {
      s.Fail();
    }
  }
  if (!s.End()) return;
  YclState& ycl = Ycl();
  ycl.found = false;
  if (terminator) SetStringVariable(*terminator, {});
  const std::string stops = until.value_or("\r");
  const std::optional<int64_t> deadline = time ? std::optional(TickDeadline(*time)) : std::nullopt;
  std::string collected;
  while (!ycl.found) {
    ReceiveBuffer& receive = Session().receive;
    if (receive.empty()) ReadHostData();
    while (!receive.empty() && !ycl.found) {
      const char raw = static_cast<char>(receive.Take());
      // While the screen is held the byte stays in the buffer, and the pump below waits for the hold to end.
      if (PassOnTakenBytes({&raw, 1}) == 0) break;
      const auto received = ReceivedCharacter(raw);
      if (!received) continue;
      const char c = *received;
      if (stops.find(c) != std::string::npos) {
        if (terminator) SetStringVariable(*terminator, {&c, 1});
        ycl.found = true;
      } else {
        collected += c;
        ycl.found = static_cast<int>(collected.size()) >= limit;
      }
    }
    if (ycl.found || (deadline && CurrentTick() >= *deadline) || PumpWhileBusy(true)) break;
  }
  SetStringVariable(variable, collected);
}

void Break(Statement& s) {
  if (!s.End()) return;
  SendBreak();
  PumpWhileBusy(false);
}

}  // namespace

size_t PassOnHostBytes(std::string_view bytes) {
  if (IsSettingOn(SettingId::QuietDisplay)) {
    // Nothing is shown, but the traces and the captured log see the bytes and the host still gets its answerback.
    TraceTraffic(TraceType::Received, bytes);
    if (IsSettingOn(SettingId::Capture) && ChannelFileRecord(kLogChannel)) ChannelWrite(kLogChannel, bytes);
    for (const char c : bytes) {
      if (c == kEnq) Engine().SendAnswerback();
    }
    App().commandErrorStatus = CommandStatus::Success;
    return 0;
  }
  const size_t left = ProcessHostBuffer(bytes);
  App().commandErrorStatus = CommandStatus::Success;
  return left;
}

void InstallHostCommands() {
  SetHandlers({
      {Command::Wait, Wait},
      {Command::Hold, Hold},
      {Command::Transfer, Transfer},
      {Command::Transmit, TransmitCommand},
      {Command::PTransmit, PTransmit},
      {Command::WTransmit, WTransmit},
      {Command::ReadHost, ReadHost},
      {Command::Break, Break},
  });
}

}  // namespace terminal::ycl
