// The interpreter of the command language: its stack of frames, the run loop and the ways in. It carries out control
// flow and expressions itself; the other commands and functions are installed by the layer that has the means.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/common/hook.h"
#include "terminal/script/interpreter/script_text.h"

namespace terminal::ycl {

enum class FrameKind { ScriptFile, Gosub, FileLoop, CommandLine, HostCommand };

// The search of a file loop, which goes on one file each time the loop's frame runs dry.
class FileSearch {
 public:
  virtual ~FileSearch() = default;
  // The next file that matches; none when no file is left.
  virtual std::optional<std::string> Next() = 0;
};

struct FileLoop {
  std::string specification;
  std::shared_ptr<FileSearch> search;  // begun when the first file is asked for
  int variable = 0;
};

struct Frame {
  FrameKind kind = FrameKind::CommandLine;
  std::shared_ptr<Script> script;
  int next = 0;
  int current = 0;
  int ifDepth = 0;
  int skipDepth = 0;  // above 0 inside a branch that is not taken
  int tolerance = 0;  // for how many statements, the current one included, a failure is forgiven
  FileLoop loop;
  // The statement that runs here, for a wait of this frame to get back once a frame above it has gone.
  Command command = Command::NotLexed;
  std::string shownStatement;

  int Count() const { return static_cast<int>(script->lines.size()); }
};

// What ERROR-CODE gives, beside the statuses of the services.
enum ResultCode : int {
  kSuccess = 0,
  kNotFound = 10,
  kUnknownCommand = 160,
  kSyntaxError = 161,
  kOtherError = 162,
  kBadProtectedScript = 163,
  kBoxCancelled = 164
};

struct YclState {
  static constexpr int kMostFrames = 21;

  std::array<Frame, kMostFrames> frames;
  int depth = -1;
  bool stop = false;
  bool stopped = false;  // the last run was ended by STOP or by the user
  bool globalTolerance = false;
  bool showMessages = false;
  bool found = false;
  int resultCode = kSuccess;
  // The error of the statement that ran last; none when it succeeded or only a service's status failed it.
  Error errorWord = Error::None;
  int waitNesting = 0;
  unsigned unwindCount = 0;
  Command command = Command::NotLexed;
  std::string statusText;
  std::string exitStatement;
  bool interrupt = false;          // a key or command came while a script ran
  bool keyDuringTransmit = false;  // a key was sent to the host while TRANSMIT ran
  bool tolerated = false;          // the last failure was forgiven
  bool errorReported = false;
  bool failureGoesOn = false;  // the statement's failure leaves its status and does not stop the script
  int hostNesting = 0;
  bool pendingDisable = false;  // the host's last command was DISABLE
  bool hostMayEnable = false;   // the host has given the stored ENABLE password
  bool shuttingDown = false;
};

YclState& Ycl();

struct ScriptFile {
  std::string path;
  std::string contents;
};

struct PlatformHooks {
  // Keeps the windows alive between statements; true when the script must stop.
  Hook<bool()> Pump;
  Hook<void(Error, const std::string& argument)> ShowError;
  Hook<std::string(std::string_view localText)> ToHost;
  Hook<void()> TraceEndOfScript;
  // Forgets the XON that the next read of the host's data would have put first.
  Hook<void()> ClearXonInject;

  // These give nothing for a name that is no function of their kind.
  Hook<std::optional<std::string>(const std::string& name, Statement&)> StringFunction;
  Hook<std::optional<int>(const std::string& name, Statement&)> IntegerFunction;
  Hook<std::optional<bool>(const std::string& name, Statement&)> ConditionFunction;

  // With `search` a file that is missing is an unknown command. A failure is left in the statement or the status.
  Hook<std::optional<ScriptFile>(Statement&, const std::string& name, const std::string& callerFolder, bool search)>
      ReadScriptFile;
  // The search has not yet looked for a file; none when searching is not possible here.
  Hook<std::shared_ptr<FileSearch>(const std::string& pattern)> SearchFiles;
  Hook<bool(const std::string& drive)> ChangeDrive;
  Hook<void(const std::string& hostText)> SetCurrentFile;
};

PlatformHooks& Platform();

using Handler = void (*)(Statement&);
struct CommandRow {
  Command command;
  Handler handler;
};

void SetHandlers(std::initializer_list<CommandRow> rows);
void InstallControlFlow();

inline bool IsRunning() { return Ycl().depth >= 0; }
inline Frame& CurrentFrame() { return Ycl().frames[Ycl().depth]; }
// Whether the statement that runs may fail without ending the script.
inline bool IsForgiving() { return IsRunning() && CurrentFrame().tolerance > 0; }
// Null when the stack is full.
Frame* PushFrame(FrameKind kind, std::shared_ptr<Script> script);
void PopFrame();
void UnwindAll();

// False when the language is disabled for this text, or the stack is full. CR separates statements.
bool PushCommandText(bool strict, std::string_view text, FrameKind kind);
// Runs the top frame; true when it came to its end.
bool RunLoop();

enum class RunOutcome { Finished, Ended, Busy, Refused };
// The text is in the host's character set. After Finished and Ended, Ycl().resultCode is that of its last statement.
RunOutcome RunCommandLine(std::string_view text);
std::optional<std::string> EvaluateExpression(std::string_view text);
// Does nothing while scripts may not be interrupted. True when a running script was told to stop.
bool StopScript();

// The first word of each statement of a text, in lower case.
std::vector<std::string> FirstWords(std::string_view text);

// Runs a command that the host has sent, and gives the completion reply to send, if any.
// Also records the outcome in the device-operation settings, from which the reply is made.
std::string RunHostCommand(std::string_view text, int kind, bool fedLocally);
// The completion reply by the device-operation settings: failed, succeeded, or unused.
std::string HostModeLetter();
inline constexpr int kHostCommandForceReply = 1;
inline constexpr int kHostCommandNoReply = 2;

// The first error of the statement that runs, for the commands that report through services.
Statement* CurrentStatement();
// V0 takes the whole argument text, V1 on its words; the variable after the last word is emptied.
void StoreArguments(std::string_view arguments);
// Runs a script file on a new frame; `search` treats a missing file as an unknown command.
bool OpenScript(Statement& statement, const std::string& name, const std::string& options, bool search);

}  // namespace terminal::ycl
