#include "terminal/script/basic/script_files.h"

#include <cderr.h>
#include <commdlg.h>
#include <dlgs.h>

#include <array>
#include <new>

#include "base/path.h"
#include "base/text.h"
#include "base/win/module.h"
#include "base/win/window.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/engine/window/host_data.h"
#include "terminal/engine/window/selection.h"
#include "terminal/resources/connection_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/script/basic/basic_host.h"
#include "terminal/script/cmdwindow/command_window.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/file_dialog.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

constexpr size_t kLongestName = 159;
constexpr size_t kLongestCommandLine = 160;
constexpr size_t kLongestTitle = 80;
constexpr std::string_view kYclExtensions[] = {".YCL", ".YC1", ".YC2", ".YC4"};

std::optional<ScriptRequest> pending;

ScriptKind ValidKind(ScriptKind kind) {
  const bool basic = IsSettingOn(SettingId::EnableBasicLocal);
  const bool ycl = IsSettingOn(SettingId::EnableYclLocal);
  if (kind == ScriptKind::Basic) return basic ? ScriptKind::Basic : ycl ? ScriptKind::Ycl : ScriptKind::Unknown;
  if (kind == ScriptKind::Ycl) return ycl ? ScriptKind::Ycl : basic ? ScriptKind::Basic : ScriptKind::Unknown;
  return ScriptKind::Unknown;
}

ScriptKind DefaultKind() {
  const bool ycl = GetSettingAs<ScriptLanguage>(SettingId::DefaultScriptLanguage) == ScriptLanguage::Ycl;
  return ycl ? ScriptKind::Ycl : ScriptKind::Basic;
}

ScriptRequest DefaultRequest() {
  if (pending && ValidKind(pending->kind) == pending->kind) return *pending;
  return {.kind = ValidKind(DefaultKind())};
}

constexpr DWORD kRunScriptHelp = 361;
constexpr DWORD kEditScriptHelp = 360;

// The languages that may be chosen here decide the filter: both, or one of them.
UINT ScriptFilter() {
  if (!IsSettingOn(SettingId::EnableYclLocal)) return FilterForShell(IDS_SCRIPT_FILTER_BASIC);
  if (IsSettingOn(SettingId::EnableBasicLocal)) return FilterForShell(IDS_SCRIPT_FILTER_BOTH);
  return FilterForShell(IDS_SCRIPT_FILTER_YCL);
}

// The open dialog for a script: Run takes the script's arguments too, Edit offers a new script instead of a file.
class ScriptDialog final : public FileDialog {
 public:
  ScriptDialog(ScriptRequest& request, int templateId, UINT titleId, UINT buttonId, DWORD help)
      : request_(request), both_(IsSettingOn(SettingId::EnableYclLocal) && IsSettingOn(SettingId::EnableBasicLocal)) {
    name = request.file;
    title = LoadLangString(titleId).substr(0, kLongestTitle);
    button = LoadLangString(buttonId);
    filterId = ScriptFilter();
    // Each filter has its language's pattern at the place of the language's kind.
    filterIndex = static_cast<int>(request.kind);
    helpContext = help;
    explorerTemplate = templateId;
  }

  // False when the user cancels.
  bool Choose(HWND owner) {
    const bool chosen = Run(owner);
    if (!chosen && !newScript_) return false;
    request_.file = newScript_ ? std::string{} : name;
    request_.kind = KindOfChoice();
    if (chosen && !newScript_) request_.arguments = arguments_;
    return true;
  }

 protected:
  void OnReady() override {
    SetDlgItemTextA(Dialog(), stc2, LoadLangString(IDS_SCRIPT_TYPE_LABEL).c_str());
    StandButtonsAt(IDC_SCRIPT_BUTTONS_PLACE);
    LineUpNewButton();
    const win::Control field = Item(IDC_SCRIPT_ARGUMENTS);
    if (!field) return;
    field.LimitText(ScriptRequest::kLongestArguments);
    field.SetText(request_.arguments);
  }

  bool OnFileOk(const std::string&) override {
    if (const win::Control field = Item(IDC_SCRIPT_ARGUMENTS))
      arguments_ = field.Text().substr(0, ScriptRequest::kLongestArguments);
    return true;
  }

  // The controls of the template have topics of their own: those of the Run dialog, or of the Edit dialog.
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_HELP && message != WM_CONTEXTMENU) return false;
    const auto control = static_cast<HWND>(message == WM_HELP ? win::FromParam<HELPINFO>(lParam)->hItemHandle
                                                              : reinterpret_cast<HANDLE>(wParam));
    const int id = GetDlgCtrlID(control);
    if (id != IDC_SCRIPT_ARGUMENTS && id != IDC_SCRIPT_NEW) return false;
    return DialogContextHelp(message, wParam, lParam, Item(IDC_SCRIPT_ARGUMENTS) ? IDD_RUN_SCRIPT : IDD_EDIT_SCRIPT);
  }

  // The New button joins the column of buttons, below Help.
  void LineUpNewButton() const {
    const win::Control newButton = Item(IDC_SCRIPT_NEW);
    const HWND help = GetDlgItem(Dialog(), pshHelp);
    if (!Explorer() || !newButton || !help) return;
    const RECT below = win::WindowRect(help);
    POINT corner{below.left, below.bottom + (below.bottom - below.top) / 2};
    ScreenToClient(GetParent(newButton), &corner);
    SetWindowPos(newButton, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void OnCommand(int id, int) override {
    if (id != IDC_SCRIPT_NEW) return;
    // The system's dialog ends with OK only on a file; Cancel, with the flag set, says "new" here.
    newScript_ = true;
    PostMessageA(Dialog(), WM_COMMAND, IDCANCEL, 0);
  }

 private:
  // With one language the script is of that language; with both the type that was chosen says it, and a file
  // shown under "All files" is told by its name.
  ScriptKind KindOfChoice() const {
    if (!IsSettingOn(SettingId::EnableYclLocal)) return ScriptKind::Basic;
    if (!both_) return ScriptKind::Ycl;
    if (filterIndex == static_cast<int>(ScriptKind::Basic) || filterIndex == static_cast<int>(ScriptKind::Ycl))
      return static_cast<ScriptKind>(filterIndex);
    return newScript_ ? DefaultRequest().kind : GetScriptType(name);
  }

  ScriptRequest& request_;
  std::string arguments_;
  bool both_;
  bool newScript_ = false;
};

bool ScriptFileDialog(HWND owner, ScriptRequest& request, int templateId, UINT titleId, UINT buttonId, DWORD help) {
  if (request.kind != ScriptKind::Basic && request.kind != ScriptKind::Ycl) return false;
  ScriptDialog dialog{request, templateId, titleId, buttonId, help};
  return dialog.Choose(owner);
}

// A name in braces: a closing brace inside it is doubled, so that the name cannot end early.
std::string BracedName(const std::string& name) { return "{" + base::ReplaceAll(name, "}", "}}") + "}"; }

}  // namespace

bool ScriptingAvailable() { return IsSettingOn(SettingId::EnableYclLocal) || IsSettingOn(SettingId::EnableBasicLocal); }

void RunScriptDialog(HWND owner) {
  if (!ScriptingAvailable()) return;
  ScriptRequest request = DefaultRequest();
  if (!ScriptFileDialog(owner, request, IDD_RUN_SCRIPT, IDS_RUN_SCRIPT_TITLE, IDS_RUN_SCRIPT_BUTTON, kRunScriptHelp))
    return;
  pending = request;
  RunScriptRequest(request);
}

void EditScriptDialog(HWND owner) {
  if (!ScriptingAvailable()) return;
  ScriptRequest request = DefaultRequest();
  if (!ScriptFileDialog(owner, request, IDD_EDIT_SCRIPT, IDS_EDIT_SCRIPT_TITLE, IDS_EDIT_SCRIPT_BUTTON,
                        kEditScriptHelp))
    return;
  pending = request;
  EditScriptRequest(request);
}

bool ChooseScriptForSetting(HWND owner, ScriptRequest& request, DWORD helpContext) {
  if (request.kind == ScriptKind::None) request.kind = DefaultRequest().kind;
  return ScriptFileDialog(owner, request, IDD_CHOOSE_SCRIPT, IDS_CHOOSE_SCRIPT_TITLE, IDS_CHOOSE_SETTINGS_BUTTON,
                          helpContext);
}

int RunScriptRequest(const ScriptRequest& request) {
  if (request.kind == ScriptKind::Basic) {
    if (!IsSettingOn(SettingId::EnableBasic)) return kScriptsDisabled;
    return NbRunScriptFile(request.file, request.arguments, true);
  }
  if (request.kind != ScriptKind::Ycl) return 0;
  if (!IsSettingOn(SettingId::EnableYcl)) return kScriptsDisabled;
  if (request.file.size() >= kLongestName || request.arguments.size() >= kLongestName) return kScriptTooLong;
  // The limit holds for the line as it is written: the name in braces, a blank unless the arguments begin with "/",
  // and the arguments; what the doubled braces add does not count.
  const bool blank = !request.arguments.starts_with('/');
  if (request.file.size() + 2 + (blank ? 1 : 0) + request.arguments.size() > kLongestCommandLine) return kScriptTooLong;
  std::string line = BracedName(request.file);
  if (!request.arguments.empty() && blank) line += ' ';
  line += request.arguments;
  CancelSelection();
  SetScreenHold(false);
  // A first word that is no keyword names a script to call, with the rest as its arguments.
  switch (ycl::RunCommandLine(line)) {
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
    std::string source;
    try {
      source = "Sub Main\r\nWith Application\r\n" + std::string{text} + "\r\nEnd With\r\nEnd Sub\r\n";
    } catch (const std::bad_alloc&) {
      usek::ShowOutOfMemory(DialogOwner());
      return false;
    }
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
  if (!request) pending = ScriptRequest{.kind = DefaultKind()};
}

int StopAllScripts() {
  NbStopScript();
  return ycl::StopScript() ? 1 : 0;
}

bool IsScriptIdle() {
  if (NbIsScriptRunning()) return false;
  return !ycl::IsRunning() || ycl::Ycl().showMessages;
}

namespace {

HWND ScriptWindow() { return DefaultKind() == ScriptKind::Ycl ? CommandWindowHandle() : NbGetDialogWindow(); }

}  // namespace

bool IsScriptWindowVisible() {
  const HWND window = ScriptWindow();
  return window && IsWindowVisible(window);
}

uint32_t GetFileVersionNumber(const std::string& moduleFile, uint32_t& low) {
  const auto version = win::FileVersion(moduleFile);
  low = version ? version->dwFileVersionLS : 0;
  return version ? version->dwFileVersionMS : 0;
}

void ShowScriptWindow() {
  if (!IsScriptWindowVisible()) return;
  const HWND window = ScriptWindow();
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  BringWindowToTop(window);
}

}  // namespace terminal
