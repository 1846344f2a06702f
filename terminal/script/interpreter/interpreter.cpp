#include "terminal/script/interpreter/interpreter.h"

#include <algorithm>

#include "base/text.h"
#include "terminal/common/app_state.h"
#include "terminal/common/script_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/script/interpreter/keyword_tables.h"
#include "terminal/script/interpreter/variables.h"
#include "terminal/script/script_up.h"

namespace terminal::ycl {
namespace {

using HandlerTable = std::array<Handler, static_cast<size_t>(Command::Count)>;

// The main table, and those of the transfer and utility executors, which take only their own commands.
HandlerTable& Handlers() {
  static HandlerTable handlers{};
  return handlers;
}

HandlerTable& TransferHandlers() {
  static HandlerTable handlers{};
  return handlers;
}

HandlerTable& UtilityHandlers() {
  static HandlerTable handlers{};
  return handlers;
}

constexpr Command kFirstTransferCommand = Command::Send;
constexpr Command kLastTransferCommand = Command::ZReceive;
constexpr Command kUtilityCommands[] = {Command::Mr, Command::Dir, Command::Help, Command::Verify, Command::MemCheck};

bool IsTransferCommand(Command command) { return command >= kFirstTransferCommand && command <= kLastTransferCommand; }

bool IsUtilityCommand(Command command) { return std::ranges::count(kUtilityCommands, command) > 0; }

void Run(const HandlerTable& table, Statement& statement) {
  const Handler handler = table[static_cast<size_t>(statement.command)];
  if (!handler) return statement.Fail(Error::UnknownCommand);
  handler(statement);
}

Statement* running = nullptr;

bool IsTraced(const Frame& frame) { return IsSettingOn(SettingId::EventTrace) && !frame.script->isProtected; }

void TraceStatement(const Frame& frame, const std::string& text) {
  if (!IsTraced(frame)) return;
  for (const char c : text) Scripts().TraceEvent(TraceType::StatementCharacter, static_cast<uint8_t>(c));
  Scripts().TraceEvent(TraceType::StatementCharacter, 0);
}

void ShowStatement(Command command, const std::string& text) {
  if (IsSettingOn(SettingId::QuietCommand)) return;
  std::string shown;
  for (const char c : MaskSecrets(command, text)) {
    if (IsBlank(c) && !shown.empty() && shown.back() == ' ') continue;
    shown += IsBlank(c) ? ' ' : c;
  }
  Ycl().statusText = shown;
  Shell().SetStatusLineMode(StatusMode::Statement, shown);
}

int ResultOf(Error error) {
  switch (error) {
    case Error::None:
      return kSuccess;
    case Error::Syntax:
    case Error::TooLong:
      return kSyntaxError;
    case Error::UnknownCommand:
      return kUnknownCommand;
    case Error::NoMatch:
      return kNotFound;
    case Error::BadProtectedScript:
      return kBadProtectedScript;
    default:
      return kOtherError;
  }
}

void ExecuteKeyword(Statement& statement) {
  if (statement.command == Command::Empty || statement.command == Command::Label) return;
  Run(Handlers(), statement);
}

void ExecuteTransferCommand(Statement& statement) {
  if (!IsTransferCommand(statement.command)) return statement.Fail(Error::UnknownCommand);
  Run(TransferHandlers(), statement);
}

// The listings of the utility commands show the characters of the upper half as they are.
void ExecuteUtilityCommand(Statement& statement) {
  if (!IsUtilityCommand(statement.command)) return statement.Fail(Error::UnknownCommand);
  const int eightBit = GetSetting(SettingId::DisplayEightBit);
  SetSettingInternal(SettingId::DisplayEightBit, true);
  Run(UtilityHandlers(), statement);
  SetSettingInternal(SettingId::DisplayEightBit, eightBit);
}

// The statement in its expanded form, with its command once that is known for good.
struct Lexed {
  std::string text;
  Command command = Command::NotLexed;
  bool transfer = false;
  bool utility = false;
  bool tooLong = false;
};

// The transfer and utility commands run with the command and qualifier tables let go; a table that the command needs
// is loaded again.
void Dispatch(Statement& statement, const Lexed& lexed) {
  if (!lexed.transfer && !lexed.utility) return ExecuteKeyword(statement);
  UnloadKeywordTable(KeywordTable::Commands);
  UnloadKeywordTable(KeywordTable::Qualifiers);
  if (lexed.transfer) {
    ExecuteTransferCommand(statement);
  } else {
    ExecuteUtilityCommand(statement);
  }
  UnloadKeywordTable(KeywordTable::Qualifiers);
}

Lexed Lex(Script::Line& line) {
  if (line.command != Command::NotLexed) return {line.text, line.command, line.transfer, line.utility};
  Expansion expansion = ExpandStatement(line.text);
  Lexed lexed{std::move(expansion.text)};
  if (lexed.text.size() > kLongestStatement) {
    lexed.tooLong = true;
    return lexed;
  }
  if (lexed.text.empty()) {
    lexed.command = Command::Empty;
  } else {
    Statement probe{lexed.text};
    int flags = 0;
    lexed.command = FindCommand(probe.Keyword(), &flags);
    lexed.transfer = (flags & kTransferCommand) != 0;
    lexed.utility = !lexed.transfer && (flags & kUtilityCommand) != 0;
    // A colon begins a label, unless a second colon makes it the name of a script on a drive.
    if (lexed.command == Command::Unknown && lexed.text.starts_with(':') &&
        lexed.text.find(':', 1) == std::string::npos) {
      lexed.command = Command::Label;
    }
  }
  // The script's own copy of the statement: a frame's text is never shared with a caller.
  if (!expansion.usedVariables) line = {lexed.text, lexed.command, lexed.transfer, lexed.utility};
  return lexed;
}

// Inside a branch that is not taken only the words of IF blocks count.
bool SkipsStatement(Frame& frame, Command command) {
  if (frame.skipDepth == 0) return false;
  if (command == Command::If) {
    ++frame.ifDepth;
    ++frame.skipDepth;
  } else if (command == Command::EndIf) {
    if (frame.ifDepth > 0) --frame.ifDepth;
    --frame.skipDepth;
  } else if (command == Command::Else && frame.skipDepth == 1) {
    return false;
  }
  return true;
}

bool ExecuteLine() {
  YclState& ycl = Ycl();
  Frame& frame = CurrentFrame();
  frame.next = frame.current + 1;
  App().commandErrorStatus = CommandStatus::Success;
  ycl.errorReported = false;
  ycl.failureGoesOn = false;
  ycl.showMessages = ((!ycl.globalTolerance && frame.tolerance == 0) || IsSettingOn(SettingId::ContinueReport)) &&
                     !IsSettingOn(SettingId::DisableMessages);

  const bool isProtected = frame.script->isProtected;
  const Lexed lexed = Lex(frame.script->lines[frame.current]);
  Statement statement{lexed.text};
  statement.showMessages = ycl.showMessages;
  if (lexed.tooLong) {
    statement.Fail(Error::TooLong);
  } else {
    if (SkipsStatement(frame, lexed.command)) return true;
    statement.command = lexed.command;
    if (lexed.command == Command::Unknown || lexed.command == Command::Label) {
      statement.Seek(0);
    } else {
      statement.Keyword();
    }
    TraceStatement(frame, MaskSecrets(lexed.command, lexed.text));
    ycl.command = lexed.command;
    ShowStatement(lexed.command, lexed.text);
    frame.command = lexed.command;
    frame.shownStatement = ycl.statusText;
    Statement* const outer = std::exchange(running, &statement);
    Dispatch(statement, lexed);
    running = outer;
  }

  const int before = ycl.resultCode;
  ycl.errorWord = statement.GetError();
  if (statement) {
    ycl.resultCode = static_cast<int>(App().commandErrorStatus);
  } else {
    ycl.resultCode = ResultOf(statement.GetError());
  }
  if (!statement && statement.showMessages && !ycl.errorReported) {
    std::string argument = statement.errorArgument.value_or(MaskSecrets(lexed.command, lexed.text));
    if (statement.GetError() == Error::NoMatch && !statement.errorArgument) {
      Statement words{lexed.text};
      words.Keyword();
      argument = words.Rest();
    }
    Platform().ShowError(statement.GetError(), argument);
  }
  // The frame that ran the statement decides, even when the statement has ended it or called another script.
  if (IsSettingOn(SettingId::EventTrace) && !isProtected) Scripts().TraceWord(TraceType::ResultHigh, ycl.resultCode);
  if (ycl.resultCode != before) ScriptUp().ResultCodeChanged(ycl.resultCode);
  return ycl.resultCode == kSuccess || ycl.failureGoesOn;
}

// When a frame has run dry: a file loop takes its next file, any other frame ends.
void FinishFrame(Frame& frame) {
  if (frame.kind == FrameKind::FileLoop) {
    FileLoop& loop = frame.loop;
    if (!loop.search) loop.search = Platform().SearchFiles(loop.specification);
    if (const auto name = loop.search ? loop.search->Next() : std::nullopt) {
      SetStringVariable(loop.variable, *name);
      frame.next = 0;
      return;
    }
  }
  // The end of a script is traced even for a protected one, whose statements are not.
  if (frame.kind != FrameKind::FileLoop && IsSettingOn(SettingId::EventTrace)) Platform().TraceEndOfScript();
  PopFrame();
}

}  // namespace

YclState& Ycl() {
  static YclState state;
  return state;
}

PlatformHooks& Platform() {
  static constinit PlatformHooks hooks;
  return hooks;
}

Statement* CurrentStatement() { return running; }

void SetHandlers(std::initializer_list<CommandRow> rows) {
  for (const CommandRow& row : rows) {
    HandlerTable& table = IsTransferCommand(row.command)  ? TransferHandlers()
                          : IsUtilityCommand(row.command) ? UtilityHandlers()
                                                          : Handlers();
    table[static_cast<size_t>(row.command)] = row.handler;
  }
}

Frame* PushFrame(FrameKind kind, std::shared_ptr<Script> script) {
  YclState& ycl = Ycl();
  if (ycl.depth >= YclState::kMostFrames - 1) return nullptr;
  Frame& frame = ycl.frames[++ycl.depth];
  frame = Frame{};
  frame.kind = kind;
  frame.script = script ? std::move(script) : std::make_shared<Script>();
  Shell().SetStatusField(StatusField::Script, 1);
  return &frame;
}

void PopFrame() {
  YclState& ycl = Ycl();
  if (ycl.depth < 0) return;
  ycl.frames[ycl.depth] = Frame{};
  if (--ycl.depth < 0) {
    ycl.statusText.clear();
    for (const KeywordTable table : {KeywordTable::Commands, KeywordTable::SetKeywords, KeywordTable::Qualifiers})
      UnloadKeywordTable(table);
    App().state.Clear(AppState::HostCommandRuns | AppState::Hold);
  } else if (ycl.waitNesting > 0) {
    // A wait below goes on: its command decides what pumped requests do, and the status line shows it again.
    const Frame& below = CurrentFrame();
    ycl.command = below.command;
    ycl.statusText = below.shownStatement;
    if (!IsSettingOn(SettingId::QuietCommand)) Shell().SetStatusLineMode(StatusMode::Statement, ycl.statusText);
  }
  Shell().SetStatusField(StatusField::Script, IsRunning() ? 1 : 0);
}

void UnwindAll() {
  YclState& ycl = Ycl();
  ++ycl.unwindCount;
  if (ycl.shuttingDown || App().state.Has(AppState::Closing)) {
    ycl.interrupt = false;
    for (; ycl.depth >= 0; --ycl.depth) ycl.frames[ycl.depth] = Frame{};
    return;
  }
  while (ycl.depth >= 0) {
    ycl.interrupt = false;
    PopFrame();
  }
}

bool PushCommandText(bool strict, std::string_view text, FrameKind kind) {
  auto script = std::make_shared<Script>(SplitScript(text));
  // While the language is switched off, each statement is tested, not only the first.
  if (!IsSettingOn(SettingId::EnableYcl)) {
    for (const Script::Line& line : script->lines) {
      Statement words{line.text};
      const std::string word = base::ToLower(words.Rest().substr(0, words.Rest().find_first_of(kBlanks)));
      if (word != "enable" && !(kind == FrameKind::HostCommand && word == "save")) return false;
    }
  }
  Frame* frame = PushFrame(kind, std::move(script));
  if (!frame) return false;
  frame->tolerance = strict ? 0 : 1;
  return true;
}

bool RunLoop() {
  YclState& ycl = Ycl();
  ycl.stop = false;
  const int entry = ycl.depth;
  ycl.statusText.clear();
  Shell().UpdateFrameMenus();
  ycl.tolerated = false;
  const unsigned unwound = ycl.unwindCount;
  const auto leave = [](bool finished) {
    Shell().SetStatusLineMode(StatusMode::Normal, {});
    Shell().UpdateFrameMenus();
    return finished;
  };
  while (!ycl.stop) {
    if (ycl.depth < entry || ycl.depth < 0) return leave(false);
    if ((Shell().ShouldYield() || ycl.interrupt) && Platform().Pump()) {
      while (ycl.depth >= entry && ycl.depth >= 0) PopFrame();
      return leave(false);
    }
    if (ycl.depth < entry || ycl.depth < 0) return leave(false);
    const int executing = ycl.depth;
    Frame& frame = CurrentFrame();
    if (frame.current < frame.Count()) {
      const bool succeeded = ExecuteLine();
      if (ycl.depth >= executing) {
        Frame& ran = ycl.frames[executing];
        if (ycl.globalTolerance) {
          ran.tolerance = 0;
        } else if (ran.tolerance > 0) {
          --ran.tolerance;
          if (!succeeded) ycl.tolerated = true;
        } else if (!succeeded) {
          UnwindAll();
        }
      } else if (!succeeded && !ycl.globalTolerance && ycl.depth >= 0) {
        UnwindAll();
      }
    } else {
      FinishFrame(frame);
    }
    if (ycl.depth < entry) return leave(!ycl.stop && unwound == ycl.unwindCount);
    CurrentFrame().current = CurrentFrame().next;
  }
  UnwindAll();
  return leave(false);
}

RunOutcome RunCommandLine(std::string_view text) {
  AppStateFlags& state = App().state;
  if (state.Has(AppState::CommandLineRuns) && !state.Has(AppState::CommandLineReentry)) return RunOutcome::Busy;
  if (!PushCommandText(true, text, FrameKind::CommandLine)) return RunOutcome::Refused;
  const bool wasRunning = state.Has(AppState::CommandLineRuns);
  state.Set(AppState::CommandLineRuns);
  const bool finished = RunLoop();
  if (!wasRunning) state.Clear(AppState::CommandLineRuns);
  return finished ? RunOutcome::Finished : RunOutcome::Ended;
}

std::optional<std::string> EvaluateExpression(std::string_view text) {
  Statement statement{std::string{text}};
  std::string value = statement.Expression();
  if (!statement) return std::nullopt;
  return value;
}

bool StopScript() {
  if (IsSettingOn(SettingId::DisableInterrupt)) return false;
  Ycl().stop = true;
  return IsRunning();
}

std::vector<std::string> FirstWords(std::string_view text) {
  std::vector<std::string> words;
  for (const std::string_view line : base::Split(text, '\r')) {
    const std::string_view statement = base::TrimLeft(line, " \t\n");
    words.push_back(base::ToLower(statement.substr(0, statement.find_first_of(kBlanks))));
  }
  return words;
}

}  // namespace terminal::ycl
