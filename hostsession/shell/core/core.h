// What the shell asks of the framework core and its support library. The program binds the real libraries behind
// this interface; the shell's own parts reach the core only through it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hostsession::shell {

// The core's handles are opaque to the shell.
using CoreHandle = void*;
// The arguments of a framework command, in call order; a text argument is a pointer to an ANSI text.
using CommandWords = std::span<intptr_t>;

// Who runs a command; the core decides what each origin may do.
enum class CommandOrigin : uint32_t {
  Menu = 16,
  Window = 24,
  Shell = 32,
  Internal = 31,
  Outside = 47,
};

// How the core runs a command: at once, or queued behind what is running.
enum class CommandMode : uint32_t { Immediate = 1, Deferred = 2, Queued = 3 };

// What ProcessCommands does with the queue.
enum class ProcessMode : uint32_t {
  Drain = 1,
  Pending = 6,
  WhileWaiting = 7,
  Timers = 8,
  Running = 15,
};

// The type of a command parameter, as the core's command table gives it.
enum class ParameterType : uint8_t { Number, Text, Boolean, Address, TextBuffer };

// Settings of the session that the shell itself reads or writes.
enum class Setting : int {
  CommandResult = 6,
  WindowState = 29,
  AutomationProfileText = 40,
  SettingsFileName = 43,
  WindowRectangle = 44,
  SessionLetter = 77,
  ProfileNumber = 91,
  SessionNameA = 246,
  WindowVisible = 253,
  ModuleFileName = 258,
  ModuleFolder = 260,
  ShowingInPlace = 324,
  CancelOutgoingCalls = 350,
  Closing = 335,
  EndingSession = 346,
  StartupDone = 351,
  StartupPhase = 352,
  StartupComplete = 373,
  ApplicationName = 423,
  ExtensionName = 433,
  CommandLine = 435,
  DocumentState = 456,
  TopWindow = 458,
  ClosePolicy = 475,
  DownloadPolicy = 476,
};

// Errors that the shell reports through the core's texts.
enum class CoreError : int {
  OutOfMemory = 4001,
  BadParameter = 4132,
  NoFilter = 4127,
  TypeLibrary = 4580,
  TypeInformation = 4581,
  WrongComponentObject = 4582,
  OleStart = 4583,
  ClassObject = 4585,
  InternalObjectOnly = 4914,
  AutomationForbidden = 4915,
};

// Command ids that the application record names.
struct CommandIds {
  int setNumber = 0;
  int setString = 0;
  int getNumber = 0;
  int getString = 0;
  int close = 0;
  int passThrough = -1;
  int openFile = 0;
  int runScript = 0;
  int move = 0;
};

class Core {
 public:
  virtual ~Core() = default;

  virtual int GetNumber(int setting) = 0;
  // Returns the earlier value.
  virtual int SetNumber(int setting, int value) = 0;
  // False when the setting cannot be read.
  virtual bool GetString(int setting, std::span<char> buffer) = 0;
  virtual void SetString(int setting, const char* text) = 0;
  virtual bool GetBinary(int setting, std::span<uint8_t> buffer) = 0;
  virtual void SetBinary(int setting, std::span<const uint8_t> bytes) = 0;

  virtual CommandIds Commands() = 0;
  virtual void RunCommand(int command, CommandOrigin origin, CommandMode mode, CommandWords words) = 0;
  virtual void ProcessCommands(ProcessMode mode) = 0;
  // 0 when the last command succeeded.
  virtual int CommandError() = 0;
  virtual void SetCommandError(int error) = 0;
  // The parameter types of a command; its count is the span's size.
  virtual std::span<const ParameterType> CommandParameters(int command) = 0;
  virtual bool ValidateParameter(int command, int index, CommandWords words) = 0;
  virtual bool CommandEnabled(int command) = 0;
  virtual void EnableCommand(int command, bool enabled) = 0;
  virtual bool SettingIsBoolean(int setting) = 0;
  // Runs the command through the command-object queue; the core calls done with its result when it has finished.
  // False when the command could not be queued: done is then never called.
  using CommandDone = void (*)(void* context, int result);
  virtual bool QueueCommand(int command, CommandOrigin origin, CommandWords words, CommandDone done, void* context) = 0;
  // The session record permits outside automation.
  virtual bool AutomationPermitted() = 0;

  // Entries of the core's callback table: two texts and a number for a given number. The texts' functions set length
  // to the length they wrote, or to the room they need.
  virtual void LongText(int number, std::span<char> buffer, int& length) = 0;
  virtual void ShortText(int number, std::span<char> buffer, int& length) = 0;
  virtual int CallbackNumber(int number) = 0;
  // Nonzero keeps a file dialog open on that name.
  virtual int CheckFileName(const char* name) = 0;

  virtual std::string ErrorText(int error) = 0;
  virtual std::string CoreString(int group, int id) = 0;
  // Shows one of the core's messages for the session; false when the core forbids it.
  virtual bool ShowMessage(HWND owner, int group, int id, UINT style) = 0;
  virtual void ShowHelpTopic(int topic) = 0;
  // Shows one of the core's error texts, when the core allows that error to be shown.
  virtual void ShowError(HWND owner, int error) = 0;
  // The folder part of a path, by the session's file services.
  virtual std::string DirectoryPart(const std::string& path) = 0;

  // Settings callbacks: the function runs with the setting and its new value.
  using SettingChanged = void (*)(void* context, int setting, int value);
  virtual void WatchSetting(int setting, SettingChanged changed, void* context) = 0;
  virtual void UnwatchSetting(int setting, SettingChanged changed, void* context) = 0;

  // Command objects: commands with their words, chained into lists that the core runs in order. Words are
  // addressed by byte offset, one pointer-sized word after another.
  using CommandObject = void*;
  virtual CommandObject CreateCommandObject(int command, CommandMode mode, CommandWords words) = 0;
  virtual CommandObject AppendCommandObject(CommandObject list, CommandObject object) = 0;
  virtual CommandObject NextCommandObject(CommandObject object) = 0;
  virtual int CommandObjectId(CommandObject object) = 0;
  virtual intptr_t CommandObjectWord(CommandObject object, int offset) = 0;
  virtual void SetCommandObjectWord(CommandObject object, int offset, intptr_t value) = 0;
  // Takes the list over.
  virtual void QueueCommandObjects(CommandOrigin origin, CommandObject list) = 0;
  virtual void FreeCommandObjects(CommandObject list) = 0;
  // The command that a command text names, with its words, or null; freed with FreeCommandObjects.
  virtual CommandObject ParseCommandText(const std::string& text) = 0;

  // A handler that runs in place of a command; returns the handler it replaced.
  using CommandHandler = intptr_t (*)(void* context, int command, intptr_t word);
  struct Handler {
    CommandHandler function = nullptr;
    void* context = nullptr;
  };
  virtual Handler SetCommandHandler(int command, Handler handler) = 0;
  // What the core tells a document shown in a container: a status text, and a window command about to be saved.
  struct DocumentHooks {
    void (*statusText)(void* context, int kind, const char* text) = nullptr;
    CommandObject (*savedCommand)(void* context, CommandObject command) = nullptr;
    void* context = nullptr;
  };
  // Empty hooks remove them.
  virtual void SetDocumentHooks(DocumentHooks hooks) = 0;
  // Nonzero while the processor keeps the session in use.
  virtual bool ProcessorActive() = 0;
  virtual void SetProcessorHold(bool hold) = 0;
  // The folders of the core by kind; empty when the core has none.
  virtual std::string CoreDirectory(int kind) = 0;
  virtual void ChangeCurrentDirectory(const std::string& folder) = 0;
  // The running sessions' main windows and kinds.
  struct InstanceWindow {
    HWND window;
    int kind;
  };
  virtual std::vector<InstanceWindow> ListInstanceWindows() = 0;
  // The shell's menu bar, as the menus component made it.
  virtual HMENU MenuBar() = 0;

  // The dialog library's prompts of a session shown in a browser. Both answer false without a dialog client.
  virtual bool BrowserClosePrompt(HWND owner) = 0;
  virtual bool BrowserDownloadPrompt(HWND owner, const char* fileName) = 0;

  // Texts that cross into the core live in the support library's memory.
  virtual char* Allocate(size_t size) = 0;
  virtual void Free(char* text) = 0;
  virtual char* Resize(char* text, size_t size) = 0;
  // 2 on Windows NT.
  virtual int PlatformKind() = 0;
};

}  // namespace hostsession::shell
