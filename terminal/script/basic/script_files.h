// Running, editing and classifying scripts of both languages.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace terminal {

enum class ScriptKind { None = 0, Basic = 1, Ycl = 2, Unknown = 3 };

struct ScriptRequest {
  static constexpr size_t kLongestArguments = 128;

  std::string file;
  std::string arguments;
  ScriptKind kind = ScriptKind::None;
};

// The automation errors that running a script can give.
enum ScriptError : int { kScriptTooLong = 10040, kScriptsDisabled = 10048, kScriptsBusy = 10069 };

bool ScriptingAvailable();
void RunScriptDialog(HWND owner);
void EditScriptDialog(HWND owner);
bool ChooseScriptForSetting(HWND owner, ScriptRequest& request, DWORD helpContext);

// Gives 0, a ScriptError or the BASIC engine's error.
int RunScriptRequest(const ScriptRequest& request);
bool EditScriptRequest(const ScriptRequest& request);
// A BASIC text is a run of statements about the Application object.
bool RunScriptText(std::string_view text, ScriptKind kind);
ScriptKind GetScriptType(const std::string& file);
// What the Run and Edit dialogs propose next.
void SetPendingScriptRequest(const std::optional<ScriptRequest>& request);

// Stops the BASIC script and then the command-language script; 1 when the latter was stopped.
int StopAllScripts();
bool IsScriptIdle();
// The window of the default language: the BASIC engine's dialog or the command window.
bool IsScriptWindowVisible();
void ShowScriptWindow();
// The file version's most significant 32 bits (major in the high word), the least significant through low;
// 0 and 0 when the file has no version resource.
uint32_t GetFileVersionNumber(const std::string& moduleFile, uint32_t& low);

}  // namespace terminal
