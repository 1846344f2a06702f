// The commands that steer a script: blocks, jumps, subroutines, calls of other scripts, file loops, assignments,
// tolerance of errors and the ends of scripts.
#include <algorithm>

#include "base/path.h"
#include "base/text.h"
#include "terminal/common/app_state.h"
#include "terminal/common/script_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/script/interpreter/variables.h"

namespace terminal::ycl {
namespace {

constexpr size_t kLongestLabel = 16;

void TraceCondition(bool value) {
  if (IsSettingOn(SettingId::EventTrace) && !CurrentFrame().script->isProtected)
    Scripts().TraceEvent(TraceType::ConditionValue, value ? 1 : 0);
}

void If(Statement& s) {
  const bool value = s.Condition();
  if (!s.End()) return;
  TraceCondition(value);
  Frame& frame = CurrentFrame();
  ++frame.ifDepth;
  if (!value) ++frame.skipDepth;
}

void Else(Statement& s) {
  if (!s.End()) return;
  Frame& frame = CurrentFrame();
  if (frame.ifDepth == 0) {
    frame.ifDepth = frame.skipDepth = 1;
  } else {
    frame.skipDepth = frame.skipDepth == 0 ? 1 : 0;
  }
}

void EndIf(Statement& s) {
  if (!s.End()) return;
  Frame& frame = CurrentFrame();
  if (frame.ifDepth == 0) {
    frame.skipDepth = 0;
    return;
  }
  --frame.ifDepth;
  if (frame.skipDepth > 0) --frame.skipDepth;
}

// The label word: up to a blank, at most 16 characters kept, nothing after it but blanks.
std::optional<std::string> LabelWord(Statement& s) {
  std::string word;
  while (!s.AtEnd() && !IsBlank(s.Peek())) {
    word += s.Peek();
    s.Seek(s.Position() + 1);
  }
  return base::ToUpper(word.substr(0, kLongestLabel));
}

std::optional<int> FindLabel(const Script& script, const std::string& label) {
  const auto found = script.labels.find(label);
  if (found == script.labels.end()) return std::nullopt;
  return found->second;
}

void Goto(Statement& s) {
  Frame& frame = CurrentFrame();
  const auto label = LabelWord(s);
  if (frame.Count() < 2) return;
  const bool onlyBlanksFollow = base::TrimLeft(s.Rest(), kBlanks).empty();
  const auto target = onlyBlanksFollow ? FindLabel(*frame.script, *label) : std::nullopt;
  if (!target) return s.FailAtRuntime();
  frame.next = *target;
  frame.ifDepth = frame.skipDepth = 0;
}

void Gosub(Statement& s) {
  YclState& ycl = Ycl();
  int callerIndex = ycl.depth;
  if (ycl.frames[callerIndex].kind == FrameKind::FileLoop && callerIndex > 0) --callerIndex;
  const Frame caller = ycl.frames[callerIndex];
  if (caller.Count() < 2) return;
  const auto label = LabelWord(s);
  const std::string arguments{base::TrimLeft(s.Rest(), kBlanks)};
  Frame* frame = PushFrame(FrameKind::Gosub, caller.script);
  if (!frame) return s.Fail(Error::GosubTooDeep);
  frame->tolerance = caller.tolerance;
  frame->loop = caller.loop;
  if (label->empty()) {
    PopFrame();
    return s.Fail();
  }
  const auto target = FindLabel(*caller.script, *label);
  if (!target) {
    PopFrame();
    return s.FailAtRuntime();
  }
  if (!arguments.empty()) StoreArguments(arguments);
  frame->next = *target;
}

void Return(Statement& s) {
  if (!s.End()) return;
  Frame& frame = CurrentFrame();
  frame.next = frame.Count();
}

// A name, its options and the rest as arguments.
struct ScriptCall {
  std::string name;
  std::string options;
  std::string arguments;
};

ScriptCall ReadScriptCall(Statement& s) {
  ScriptCall call;
  call.name = s.FileName({.expression = false, .slash = false});
  call.options = s.Options();
  call.arguments = std::string{base::TrimLeft(s.Rest(), kBlanks)};
  s.TakeRest();
  return call;
}

void Call(Statement& s) {
  // A drive letter and a colon alone change the current drive.
  if (s.command == Command::Unknown) {
    const std::string_view word = s.Rest().substr(0, s.Rest().find_first_of(kBlanks));
    if (word.size() == 2 && word[1] == ':' && base::Trim(s.Rest().substr(2), kBlanks).empty()) {
      if (!Platform().ChangeDrive(std::string{word})) s.FailAtRuntime();
      return;
    }
  }
  const ScriptCall call = ReadScriptCall(s);
  if (!s) return;
  if (!OpenScript(s, call.name, call.options, s.command == Command::Unknown)) return;
  StoreArguments(call.arguments);
}

void Invoke(Statement& s) {
  const std::string name = s.FileName({.expression = false, .slash = false});
  const std::string options = s.Options();
  if (!s.End()) return;
  OpenScript(s, name, options, false);
}

void Chain(Statement& s) {
  YclState& ycl = Ycl();
  if (CurrentFrame().kind == FrameKind::Gosub) return s.FailAtRuntime();
  const std::string name = s.FileName({.expression = false, .slash = false});
  const std::string options = s.Options();
  if (!s.End()) return;
  const int callerIndex = ycl.depth;
  if (!OpenScript(s, name, options, false)) return;
  Frame& caller = ycl.frames[callerIndex];
  if (caller.kind != FrameKind::ScriptFile) {
    caller.next = caller.Count();
    return;
  }
  // The chained script takes the place of its caller.
  caller = std::move(ycl.frames[callerIndex + 1]);
  ycl.frames[callerIndex + 1] = Frame{};
  --ycl.depth;
}

void For(Statement& s) {
  const int variable = s.Variable();
  s.Require(s.Accept("IN"));
  const std::string specification = s.FileName({.expression = true, .slash = true});
  std::string statement{base::TrimLeft(s.Rest(), kBlanks)};
  s.Require(!statement.empty());
  s.TakeRest();
  if (!s) return;
  auto script = std::make_shared<Script>();
  script->lines.push_back({std::move(statement)});
  script->folder = CurrentFrame().script->folder;
  script->isProtected = CurrentFrame().script->isProtected;
  const int tolerance = CurrentFrame().tolerance;
  Frame* frame = PushFrame(FrameKind::FileLoop, std::move(script));
  if (!frame) return s.FailAtRuntime();
  frame->tolerance = tolerance;
  frame->loop.specification = specification;
  frame->loop.variable = variable;
  // The frame starts dry, and so takes its first file at once.
  frame->current = frame->next = frame->Count();
}

void Let(Statement& s) {
  if (const auto variable = s.TryVariable()) {
    s.Expect('=');
    const std::string value = s.Expression();
    if (s.End()) SetStringVariable(*variable, value);
    return;
  }
  if (!s.Require(s.Accept("$FILE"))) return;
  s.Expect('=');
  const std::string value = s.Expression();
  if (s.End()) Platform().SetCurrentFile(value);
}

void Continue(Statement& s) {
  if (s.AtEnd()) {
    CurrentFrame().tolerance = 2;
    return;
  }
  const bool on = s.Accept("ON");
  if (!on) s.Require(s.Accept("OFF"));
  if (s.End()) Ycl().globalTolerance = on;
}

void Stop(Statement& s) {
  if (!s.End()) return;
  Ycl().stopped = true;
  UnwindAll();
}

void OnExit(Statement& s) {
  if (!s.Require(s.Accept("EXIT"))) return;
  Ycl().exitStatement = s.TakeRest();
}

void Nothing(Statement& s) { s.TakeRest(); }

void NothingElse(Statement& s) { s.End(); }

}  // namespace

void StoreArguments(std::string_view arguments) {
  SetStringVariable(0, arguments);
  int number = 1;
  for (const std::string_view word : base::SplitWords(arguments, kBlanks)) SetStringVariable(number++, word);
  SetStringVariable(number, {});
}

bool OpenScript(Statement& statement, const std::string& name, const std::string& options, bool search) {
  YclState& ycl = Ycl();
  const std::string callerFolder = IsRunning() ? CurrentFrame().script->folder : std::string{};
  auto file = Platform().ReadScriptFile(statement, name, callerFolder, search);
  if (!file) return false;
  // An empty file holds no script.
  if (file->contents.empty()) {
    statement.FailAtRuntime();
    return false;
  }
  DecodedScript decoded = DecodeScriptFile(std::move(file->contents), base::ToUpper(options));
  if (decoded.error != Error::None) {
    if (decoded.error == Error::NotText) statement.errorArgument = file->path;
    if (decoded.error == Error::ScriptTooLarge) App().commandErrorStatus = CommandStatus::Failed;
    statement.Fail(decoded.error);
    return false;
  }
  auto script =
      std::make_shared<Script>(SplitScript(Platform().ToHost ? Platform().ToHost(decoded.text) : decoded.text));
  script->folder = std::string{base::FolderOf(file->path)};
  script->isProtected = decoded.isProtected;
  if (!PushFrame(FrameKind::ScriptFile, std::move(script))) {
    if (statement.showMessages) Platform().ShowError(Error::ScriptsTooDeep, name);
    ycl.errorReported = true;
    App().commandErrorStatus = CommandStatus::Failed;
    return false;
  }
  return true;
}

std::string RunHostCommand(std::string_view text, int kind, bool fedLocally) {
  YclState& ycl = Ycl();
  const bool hostCommandsOn = IsSettingOn(SettingId::HostInitiatedCommands);
  const bool replyWanted = hostCommandsOn && kind != kHostCommandNoReply && !fedLocally;
  if (ycl.hostNesting == 0) ycl.hostMayEnable = false;
  const std::vector<std::string> words = FirstWords(text);
  // Every statement of the text passes the gate, not only the first.
  for (const std::string& word : words) {
    if (hostCommandsOn) {
      ycl.pendingDisable = word == "disable";
    } else if (word == "enable" || (word == "save" && ycl.pendingDisable)) {
      ycl.pendingDisable = false;
    } else {
      ycl.pendingDisable = false;
      return {};
    }
  }
  // A command that answers, or that starts a transfer, deals with the host's flow control itself.
  const bool transfers =
      !words.empty() && (words[0] == "send" || words[0] == "s" || words[0] == "receive" || words[0] == "r");
  if ((replyWanted || transfers) && Platform().ClearXonInject) Platform().ClearXonInject();
  ++ycl.hostNesting;
  const bool strict = fedLocally || IsSettingOn(SettingId::ContinueReport);
  bool succeeded = false;
  if (PushCommandText(strict, text, FrameKind::HostCommand)) {
    const ScopedFlags running{App().state, AppState::HostCommandRuns};
    RunLoop();
    succeeded = ycl.resultCode == kSuccess;
  }
  --ycl.hostNesting;
  if (ycl.hostNesting > 0 || !replyWanted) return {};
  // Scripts read how the last device operation went through these two.
  SetSettingInternal(SettingId::DeviceUsed, true);
  SetSettingInternal(SettingId::DeviceFailed, !succeeded);
  return HostModeLetter();
}

std::string HostModeLetter() {
  if (IsSettingOn(SettingId::DeviceFailed)) return "F\r";
  return IsSettingOn(SettingId::DeviceUsed) ? "S\r" : "U\r";
}

void InstallControlFlow() {
  SetHandlers({
      {Command::If, If},
      {Command::Else, Else},
      {Command::EndIf, EndIf},
      {Command::Goto, Goto},
      {Command::Gosub, Gosub},
      {Command::Return, Return},
      {Command::Call, Call},
      {Command::Unknown, Call},
      {Command::Invoke, Invoke},
      {Command::Chain, Chain},
      {Command::For, For},
      {Command::Let, Let},
      {Command::Continue, Continue},
      {Command::Stop, Stop},
      {Command::On, OnExit},
      {Command::Dialog, Nothing},
      {Command::Speak, Nothing},
      {Command::ResetComm, NothingElse},
  });
}

}  // namespace terminal::ycl
