#include "terminal/script/basic/script_files.h"

#include <cderr.h>
#include <commdlg.h>

#include <array>

#include "base/path.h"
#include "base/text.h"
#include "terminal/common/app_state.h"
#include "terminal/engine/window/host_data.h"
#include "terminal/engine/window/selection.h"
#include "terminal/script/basic/basic_host.h"
#include "terminal/script/cmdwindow/command_window.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/settings/store/settings.h"
#include "terminal/shell/services/app_windows.h"

namespace terminal {
namespace {

constexpr size_t kLongestName = 159;
constexpr size_t kLongestCommandLine = 160;
constexpr std::string_view kYclExtensions[] = {".YCL", ".YC1", ".YC2", ".YC4"};
// In the order of ScriptKind, from 1.
constexpr char kFilter[] = "BASIC scripts (*.nbs)\0*.nbs\0Command-language scripts (*.ycl)\0*.ycl\0All files\0*.*\0";

std::optional<ScriptRequest> pending;

ScriptKind ValidKind(ScriptKind kind) {
  const bool basic = IsSettingOn(SettingId::EnableBasicLocal);
  const bool ycl = IsSettingOn(SettingId::EnableYclLocal);
  if (kind == ScriptKind::Basic) return basic ? ScriptKind::Basic : ycl ? ScriptKind::Ycl : ScriptKind::Unknown;
  if (kind == ScriptKind::Ycl) return ycl ? ScriptKind::Ycl : basic ? ScriptKind::Basic : ScriptKind::Unknown;
  return ScriptKind::Unknown;
}

ScriptRequest DefaultRequest() {
  if (pending && ValidKind(pending->kind) == pending->kind) return *pending;
  const bool yclFirst = GetSetting(SettingId::DefaultScriptLanguage) == 1;
  return {.kind = ValidKind(yclFirst ? ScriptKind::Ycl : ScriptKind::Basic)};
}

bool ScriptFileDialog(HWND owner, ScriptRequest& request, const char* title) {
  if (request.kind != ScriptKind::Basic && request.kind != ScriptKind::Ycl) return false;
  std::array<char, MAX_PATH> name{};
  base::CopyText(name, request.file);
  OPENFILENAMEA dialog{.lStructSize = sizeof dialog};
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = kFilter;
  dialog.nFilterIndex = static_cast<DWORD>(request.kind);
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrTitle = title;
  dialog.lpstrDefExt = request.kind == ScriptKind::Basic ? "nbs" : "ycl";
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
  for (;;) {
    if (GetOpenFileNameA(&dialog)) break;
    if (CommDlgExtendedError() != FNERR_INVALIDFILENAME) return false;
    name[0] = '\0';
  }
  request.file = name.data();
  const auto chosen = static_cast<ScriptKind>(dialog.nFilterIndex);
  request.kind = chosen == ScriptKind::Basic || chosen == ScriptKind::Ycl ? chosen : GetScriptType(request.file);
  return true;
}

// A name in braces: a closing brace inside it is doubled, so that the name cannot end early.
std::string BracedName(const std::string& name) { return "{" + base::ReplaceAll(name, "}", "}}") + "}"; }

}  // namespace

bool ScriptingAvailable() { return IsSettingOn(SettingId::EnableYclLocal) || IsSettingOn(SettingId::EnableBasicLocal); }

void RunScriptDialog(HWND owner) {
  if (!ScriptingAvailable()) return;
  ScriptRequest request = DefaultRequest();
  if (!ScriptFileDialog(owner, request, "Run Script")) return;
  pending = request;
  RunScriptRequest(request);
}

void EditScriptDialog(HWND owner) {
  if (!ScriptingAvailable()) return;
  ScriptRequest request = DefaultRequest();
  if (!ScriptFileDialog(owner, request, "Edit Script")) return;
  pending = request;
  EditScriptRequest(request);
}

bool ChooseScriptForSetting(HWND owner, ScriptRequest& request, DWORD) {
  if (request.kind == ScriptKind::None) request.kind = DefaultRequest().kind;
  return ScriptFileDialog(owner, request, "Choose Script");
}

int RunScriptRequest(const ScriptRequest& request) {
  if (request.kind == ScriptKind::Basic) {
    if (!IsSettingOn(SettingId::EnableBasic)) return kScriptsDisabled;
    return NbRunScriptFile(request.file, request.arguments, true);
  }
  if (request.kind != ScriptKind::Ycl) return 0;
  if (!IsSettingOn(SettingId::EnableYcl)) return kScriptsDisabled;
  if (request.file.size() >= kLongestName || request.arguments.size() >= kLongestName) return kScriptTooLong;
  std::string line = BracedName(request.file);
  if (!request.arguments.empty() && !request.arguments.starts_with('/')) line += ' ';
  line += request.arguments;
  if (line.size() > kLongestCommandLine) return kScriptTooLong;
  CancelSelection();
  SetScreenHold(false);
  switch (ycl::RunCommandLine("CALL " + line)) {
    case ycl::RunOutcome::Refused:
      return kScriptsDisabled;
    case ycl::RunOutcome::Busy:
      return kScriptsBusy;
    default:
      return 0;
  }
}

bool EditScriptRequest(const ScriptRequest& request) {
  if (request.kind == ScriptKind::Basic) return !IsSettingOn(SettingId::EnableBasic) || NbEditScript(request.file);
  if (request.kind != ScriptKind::Ycl) return false;
  CreateCommandWindow();
  if (!CommandWindowQuerySave()) return false;
  if (request.file.empty()) {
    CommandWindowNew();
    return true;
  }
  return CommandWindowLoadFile(request.file);
}

bool RunScriptText(std::string_view text, ScriptKind kind) {
  if (text.empty()) return true;
  if (kind == ScriptKind::Basic && IsSettingOn(SettingId::EnableBasic)) {
    const std::string source = "Sub Main\r\nWith Application\r\n" + std::string{text} + "\r\nEnd With\r\nEnd Sub\r\n";
    return NbRunScriptText(source, true) == 0;
  }
  if (kind == ScriptKind::Ycl && IsSettingOn(SettingId::EnableYcl)) {
    CancelSelection();
    SetScreenHold(false);
    // A refused text has no result code of its own; the one left by an earlier statement says nothing about it.
    const ycl::RunOutcome outcome = ycl::RunCommandLine(text);
    return (outcome == ycl::RunOutcome::Finished || outcome == ycl::RunOutcome::Ended) &&
           ycl::Ycl().resultCode == ycl::kSuccess;
  }
  return false;
}

ScriptKind GetScriptType(const std::string& file) {
  if (NbIsEngineScript(file)) return ScriptKind::Basic;
  const std::string_view extension = base::ExtensionOf(file);
  for (const std::string_view ycl : kYclExtensions) {
    if (base::EqualsIgnoringCase(extension, ycl)) return ScriptKind::Ycl;
  }
  return ScriptKind::Unknown;
}

void SetPendingScriptRequest(const std::optional<ScriptRequest>& request) {
  pending = request;
  if (!request)
    pending =
        ScriptRequest{.kind = GetSetting(SettingId::DefaultScriptLanguage) == 1 ? ScriptKind::Ycl : ScriptKind::Basic};
}

void StopAllScripts() {
  NbStopScript();
  ycl::StopScript();
}

bool IsScriptIdle() {
  if (NbIsScriptRunning()) return false;
  return !ycl::IsRunning() || ycl::Ycl().showMessages;
}

void ShowScriptWindow() {
  const bool ycl = GetSetting(SettingId::DefaultScriptLanguage) == 1;
  const HWND window = ycl ? CommandWindowHandle() : NbGetDialogWindow();
  if (!window || !IsWindowVisible(window)) return;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  BringWindowToTop(window);
}

}  // namespace terminal
