// What the lower layers of the terminal ask of the command language, the BASIC host, the script recorder and the
// event trace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/common/hook.h"

namespace terminal {

enum class SettingId : std::int16_t;

enum class TraceType : std::uint8_t {
  Command = 1,
  Typed = 1,  // the event trace file's name for it: a character typed at the keyboard
  KeyLow = 2,
  Sent = 3,
  Received = 4,
  LocalDisplay = 5,
  Error = 11,
  ErrorHigh = 12,
  SettingLow = 19,
  PrintError = 20,
  ErrorLow = 21,
  StatementCharacter = 22,  // 0 ends the statement
  ResultHigh = 23,
  ResultLow = 24,
  ConditionValue = 25,
  SettingHigh = 31,
  SpecialKey = 32,
  KeyHigh = 33,
  TimeStamp = 36,  // to 39, one for each byte of the time
  Note = 44,
};

enum class ScriptLanguage : int { Basic, Ycl };

struct ScriptHooks {
  // A command-language or BASIC script runs.
  Hook<bool()> IsScriptRunning;
  Hook<bool()> IsYclRunning;
  // Errors go to the script, not to the user.
  Hook<bool()> IsUnattended;
  bool IsScriptIdle() const { return !IsUnattended(); }
  // Whether an error of the running script's current command may be shown to the user: the script shows errors and
  // has shown none for the command. A yes counts as the one shown.
  Hook<bool()> TakeCommandErrorReport;
  // Gives whether a stop was requested.
  Hook<bool()> YclPumpWhileBusy;
  Hook<int()> StopAllScripts;  // 1 when a command-language script was stopped
  // The BASIC engine's dialog or the command window, by the default language.
  Hook<bool()> IsScriptWindowVisible;
  // The most significant half of a file's version, the other through the argument; 0 when it has none.
  Hook<std::uint32_t(const std::string& moduleFile, std::uint32_t& low)> GetFileVersionNumber;

  // A line typed on the status line.
  Hook<void(std::string_view line)> RunCommandLine;
  Hook<bool(ScriptLanguage, std::string_view text)> RunScriptText;
  // 0, or the automation error of a refused request (a language switched off, a name or arguments too long, busy).
  Hook<int(ScriptLanguage, std::string_view file, std::string_view arguments)> RunScriptFile;
  // The BASIC engine's check of a text: true when it compiles; with `report` the engine's error is shown.
  Hook<bool(std::string_view source, bool report)> CompileBasic;
  // The script file dialog of a setting: a file and its macro or arguments; false when nothing was chosen.
  Hook<bool(void* owner, ScriptLanguage language, std::string& file, std::string& second)> ChooseScriptForSetting;
  // Runs the ON EXIT statement; gives false when the program has to stay.
  Hook<bool()> PrepareToClose;
  // The program closes: a transfer server that a script started lets go of the connection.
  Hook<void()> StopTransferServer;
  // Whether the Windows session may end now. A running BASIC script asks the user, and when it is to stop, the
  // program closes and ends the session once the script has ended.
  Hook<bool()> MayEndWindowsSession;
  // Whether the BASIC engine lets the program close now; a running BASIC script is asked to stop first.
  Hook<bool()> MayCloseBasicEngine;
  // The main window ends, or with `windowsEnding` the Windows session: the BASIC engine's session is closed and the
  // engine unloaded.
  Hook<void(bool windowsEnding)> FreeBasicEngine;
  // The program became active: a dialog of the BASIC engine stays in sight behind the main window.
  Hook<void()> KeepEngineDialogOnTop;
  // A request of the BASIC engine to the main window; nothing for a message that is none.
  Hook<std::optional<std::intptr_t>(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)> EngineRequest;
  Hook<void()> ClearPendingScriptRequest;
  Hook<void()> TrimStringVariables;
  Hook<void()> CreateCommandWindow;
  Hook<void()> RefreshCommandWindow;

  // The main window ends: the recorder lets go of all it holds.
  Hook<void()> FreeRecorder;
  // The recorder is on and not paused.
  Hook<bool()> IsRecording;
  bool recordingSuppressed = false;
  Hook<void(SettingId)> RecordSetting;
  Hook<void(std::string_view statement)> RecordStatement;
  Hook<void(int commandId)> RecordCommand;
  Hook<void()> RecordConnectionSnapshot;
  Hook<void()> RecordConnectionSettings;
  // A connection was made: recorded while recording, else the start of a quiet recording of the log-in.
  Hook<void()> RecordConnect;

  Hook<void(TraceType, int value)> TraceEvent;
  Hook<void(TraceType, int value)> TraceWord;
  Hook<void(TraceType, int byte)> LogTrafficByte;
  Hook<void()> EndEventTrace;
};

inline ScriptHooks& Scripts() {
  static constinit ScriptHooks hooks;
  return hooks;
}

}  // namespace terminal
