#include "hostsession/shell/app/shell_app.h"

#include <shellapi.h>

#include <cfloat>
#include <csignal>
#include <cstring>
#include <span>

#include "base/win/guards.h"
#include "hostsession/companions/framework/misc/q7misc.h"

namespace hostsession::shell {
namespace {

// Messages of the core's shell group.
constexpr int kShellGroup = Q7_GROUP_SHELL;
enum ShellMessage : int {
  kSessionNotCreated = 211,
  kProfileDamaged = 213,
  kAnotherInstance = 214,
  kWrongValue = 215,
  kFileUnreadable = 216,
};
// The parameters of messages 215 and 216: what was wrong.
constexpr UINT_PTR kPasswordWords = 207;
constexpr UINT_PTR kProfileWords = 252;
// CountInstances counts sessions of every kind for this number.
constexpr UINT kEveryKind = 100;
constexpr size_t kCommandLineCopy = 260;
constexpr size_t kPasswordSize = 256;
// The smallest screen that gets the splash, in pixels.
constexpr int kSplashWidth = 640;
constexpr int kSplashHeight = 480;
// Settings that start-up sets.
constexpr int kSessionStarted = 334;
constexpr int kStartupDone = 351;
constexpr int kModified = 352;
// Window states of setting 29.
enum class WindowState { Normal = 0, Minimised = 1, Maximised = 2 };
constexpr int kSessionKindShell = 1;

// The profile object's interface and its items.
constexpr IID kProfileObject = {0xB6C2FC63, 0xC799, 0x11D0, {0xBD, 0x70, 0x00, 0xC0, 0x4F, 0xD9, 0x08, 0x6D}};

ShellApp* theApp = nullptr;

LRESULT CALLBACK MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return theApp ? theApp->WindowProcedure(window, message, wParam, lParam)
                : DefWindowProcA(window, message, wParam, lParam);
}

// The runtime calls a handler of SIGFPE with a second argument, the kind of floating-point fault (_FPE_...).
void __cdecl OnFloatingPointSignal(int signal, int code);
using SignalHandler = void(__cdecl*)(int);
SignalHandler FloatingPointHandler() {
  return reinterpret_cast<SignalHandler>(reinterpret_cast<void (*)()>(&OnFloatingPointSignal));
}

void __cdecl OnFloatingPointSignal(int signal, int code) {
  std::signal(SIGFPE, FloatingPointHandler());
  if (theApp) theApp->OnSignal(signal, code);
  _fpreset();
}

bool IsMinimisedShow(int show) { return show == SW_MINIMIZE || show == SW_SHOWMINNOACTIVE || show == SW_SHOWMINIMIZED; }

}  // namespace

// The BASIC engine as the internal automation object sees it.
class ShellBasicEngine : public BasicEngine {
 public:
  ShellBasicEngine(const BasicServer& server, DWORD instance) : server_(server), instance_(instance) {}
  void ReportError(int error) override { server_.ReportError(instance_, error); }
  void AbortScript() override { server_.AbortScript(instance_); }

 private:
  const BasicServer& server_;
  DWORD instance_;
};

void SetTheApp(ShellApp* app) { theApp = app; }

ShellAppBase::ShellAppBase(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show)
    : module_(instance),
      previous_(previous),
      commandLine_(commandLine ? commandLine : ""),
      commandLineCopy_(commandLine_.substr(0, kCommandLineCopy)),
      show_(show),
      instance_(GetCurrentProcessId()),
      core_(instance_, dialogs_) {}

ShellAppBase::~ShellAppBase() {
  if (instances_) q7::FreeInstanceList(instances_);
  if (ctl3d_) dialogs_.Ctl3dUnregister(module_);
  q7::CloseSessionRecord(instance_);
}

ShellApp::~ShellApp() {
  if (fonts_) dialogs_.UninitFonts();
}

bool ShellApp::InitFonts() {
  fonts_ = dialogs_.InitFonts(instance_, nullptr);
  return fonts_;
}

void ShellAppBase::RunCommand(int command, CommandOrigin origin, CommandMode mode,
                              std::initializer_list<intptr_t> words) {
  intptr_t all[q7::kCommandWords] = {};
  std::copy(words.begin(), words.end(), all);
  core_.RunCommand(command, origin, mode, all);
}

void ShellAppBase::ShowShellMessage(int id, UINT style, HWND owner) {
  const std::string text = core_.CoreString(kShellGroup, id);
  MessageBeep(style);
  MessageBoxA(owner, text.c_str(), GetTitle(), style);
}

void ShellAppBase::ShowFormattedMessage(int id, UINT style, UINT_PTR parameter) {
  if (q7::CoreMessage* message = q7::FormatCoreMessage(kShellGroup, UINT(id), style, 1, parameter, 0)) {
    q7::ShowCoreMessage(instance_, mainWindow_, message);
  }
}

int ShellAppBase::Run() {
  std::string profile = GetDefaultProfile();
  std::string value;
  if (!commandLine_.empty() && GetSwitchValue(commandLine_, value, "/profile", " =", true)) profile = value;
  record_ = q7::OpenSessionRecord(profile.c_str(), instance_);
  if (!record_) return 1;
  core_.Bind();
  ParseStartSwitches();

  if (q7::CountInstances(kEveryKind) != 0) {
    ShowShellMessage(kAnotherInstance, MB_ICONERROR, nullptr);
    if (HWND other = q7::GetInstanceWindow(kEveryKind)) SetForegroundWindow(GetLastActivePopup(other));
    return 1;
  }
  {
    win::WaitCursor wait;
    instances_ = q7::ListInstances(0, nullptr, nullptr);
  }
  dialogs_.Ctl3dRegister(module_);
  dialogs_.Ctl3dAutoSubclass(module_);
  ctl3d_ = true;
  if (record_->format != q7::SessionRecord::kFormat || record_->ready == 0) {
    ShowShellMessage(kProfileDamaged, MB_ICONERROR, nullptr);
    return 1;
  }
  if (!InstallSignalHandler()) return 1;
  if (!InitFonts()) return 1;
  if (!previous_ && !RegisterWindowClass()) return 1;
  requestA_ = q7::GetRequestMessageA();
  requestB_ = q7::GetRequestMessageB();
  RefusePostedRequests();

  const bool created = CreateMainWindow(q7::CountInstances(record_->sessionKind) == 0);
  if (created) {
    core_.SetNumber(kSessionStarted, 0);
    core_.SetNumber(kStartupDone, 0);
    while (core_.GetNumber(int(Setting::Closing)) == 0) core_.ProcessCommands(ProcessMode::Running);
    if (q7::HasPendingCommands(core_.Processor())) {
      q7::FlushCommands(core_.Processor());
      while (q7::HasPendingCommands(core_.Processor())) core_.ProcessCommands(ProcessMode::Drain);
    }
    q7::NotifySessionEnd(instance_);
    if (FileServicesEnabled()) q7::DetachFileServices(q7::GetFileServices(instance_), fileWords_[0], fileWords_[1]);
    if (IsWindow(mainWindow_)) DestroyWindow(mainWindow_);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  if (storedVisible_) core_.SetNumber(int(Setting::WindowVisible), *storedVisible_);
  DeleteComponents();
  StopOleLayer();
  // A session whose window never ran is a failure too.
  return created ? 0 : 1;
}

void ShellAppBase::ParseStartSwitches() {
  switches_ = ParseSwitches(commandLine_);
  if (switches_.userFolder) {
    char folder[MAX_PATH + 1] = {};
    if (q7::GetUserDirectory(folder, sizeof folder)) SetCurrentDirectoryA(folder);
  }
}

bool ShellAppBase::RegisterWindowClass() {
  WNDCLASSA windowClass{};
  windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &MainWindowProcedure;
  windowClass.hInstance = module_;
  windowClass.hIcon = LoadIconA(module_, MAKEINTRESOURCEA(GetClassIcon()));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = GetClassName();
  return RegisterClassA(&windowClass) != 0;
}

bool ShellAppBase::CreateMainWindow(bool firstOfKind) {
  const bool previousWindow = FindWindowA(GetClassName(), nullptr) != nullptr;
  CreateWindowExA(0, GetClassName(), GetTitle(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, 0, CW_USEDEFAULT,
                  0, nullptr, nullptr, module_, nullptr);
  if (!mainWindow_) return false;

  win::OwnedWindow splash;
  if (firstOfKind && switches_.splash && record_->splash && !IsMinimisedShow(show_) && GetSplashBitmap16()) {
    win::WindowDc screen;
    const int bits = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
    const char* bitmap = bits < 8 ? GetSplashBitmap16() : GetSplashBitmap256();
    if (GetSystemMetrics(SM_CXSCREEN) >= kSplashWidth && GetSystemMetrics(SM_CYSCREEN) >= kSplashHeight && bits > 1) {
      splash.Reset(dialogs_.CreateStartScreen(bitmap, nullptr));
      MSG paint;
      while (splash && PeekMessageA(&paint, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&paint);
    }
  }
  auto fail = [&] {
    DestroyWindow(mainWindow_);
    mainWindow_ = nullptr;
    return false;
  };
  CreateOleState();
  if (!CreateComponents()) return fail();
  core_.SetNumber(kStartupDone, 1);
  if (!previousWindow && FileServicesEnabled() &&
      !q7::AttachFileServices(q7::GetFileServices(instance_), &fileWords_[0], &fileWords_[1])) {
    return fail();
  }
  if ((record_->automationPermitted || record_->basicEngine || record_->documentServer || record_->dropServer ||
       switches_.automation) &&
      !StartOleLayer(switches_.automation)) {
    return fail();
  }
  DisableFeatureCommands();
  q7::PrepareSettings1(core_.Application());
  q7::PrepareSettings2(core_.Application());
  // Hidden for this session only: the profile keeps the visibility it had.
  if (switches_.automation) storedVisible_ = core_.SetNumber(int(Setting::WindowVisible), 0);
  if (!q7::IsProcessorReady(core_.Processor())) return fail();
  core_.SetNumber(kModified, 0);
  if (const q7::ApplicationRecord* application = q7::GetApplicationRecord(instance_)) {
    core_.SetString(int(Setting::ApplicationName), application->name);
    if (application->extension && application->extension->present) {
      core_.SetString(int(Setting::ExtensionName), application->extension->text);
    }
  }
  if (record_->sessionKind == kSessionKindShell) {
    core_.SetString(int(Setting::CommandLine), commandLineCopy_.c_str());
  }
  IUnknown* profileObject = nullptr;
  if (SUCCEEDED(q7::QueryInstanceObject(instance_, kProfileObject, reinterpret_cast<void**>(&profileObject))) &&
      profileObject) {
    // The core hands out no profile object of its own; one that it did would be asked here.
    profileObject->Release();
  }
  ProcessCommandLine();
  core_.SetNumber(int(Setting::StartupComplete), 1);
  if (!OleRegistrationEnabled()) return fail();
  if (ole_) ole_->RegisterServer();
  ShowMainWindow();
  return true;
}

bool ShellAppBase::CreateComponents() {
  session_ = q7::CreateSession(instance_, mainWindow_);
  if (!session_) {
    ShowShellMessage(kSessionNotCreated, MB_ICONERROR, mainWindow_);
    return false;
  }
  q7::GetApplicationRecord(instance_);
  if (instances_) q7::FreeInstanceList(std::exchange(instances_, nullptr));
  core_.Bind();
  q7::StartSession(session_);
  dialogClient_ = dialogs_.NewClient(instance_, mainWindow_);
  if (!dialogClient_) return false;
  if (record_->basicEngine) {
    basicEngine_ = std::make_unique<ShellBasicEngine>(basic_, instance_);
    IDispatch* automation = ole_ ? ole_->GetInternalDocument(basicEngine_.get()) : nullptr;
    if (!basic_.Create(instance_, mainWindow_, automation)) return false;
  }
  return true;
}

void ShellAppBase::DeleteComponents() {
  basic_.Delete();
  dialogs_.DeleteClient(std::exchange(dialogClient_, nullptr));
  if (session_) q7::DeleteSession(std::exchange(session_, nullptr));
}

bool ShellApp::CreateComponents() {
  if (!ShellAppBase::CreateComponents()) return false;
  if (!components_.Create(instance_, mainWindow_, startupMessage_, record_->dde)) return false;
  return CheckFileAccess() && CheckPassword();
}

void ShellApp::DeleteComponents() {
  components_.Delete();
  ShellAppBase::DeleteComponents();
  if (!FindWindowA(GetClassName(), nullptr)) {
    if (HWND other = FindWindowA("nof", "Ruro Zuduvevu Revavira")) SendMessageA(other, WM_CLOSE, 0, 0);
  }
}

bool ShellAppBase::CheckFileAccess() {
  const char* name = record_->requiredFile;
  // A profile that names no file needs none.
  if (!name[0]) return true;
  if (HANDLE file = q7::MiscOpenFile(name, 1)) {
    q7::MiscCloseFile(file);
    return true;
  }
  ShowFormattedMessage(kFileUnreadable, MB_ICONEXCLAMATION, kProfileWords);
  return false;
}

bool ShellAppBase::CheckPassword() {
  std::string given;
  GetSwitchValue(commandLine_, given, "/password", " =", false);
  // The copy that automation can read loses the password too.
  std::string copied;
  GetSwitchValue(commandLineCopy_, copied, "/password", " =", false);
  if (given.size() >= kPasswordSize) given.resize(kPasswordSize - 1);
  if (!record_->passwordRequired || !record_->password[0]) return true;
  if (!given.empty()) {
    if (lstrcmpiA(given.c_str(), record_->password) == 0) return true;
    ShowFormattedMessage(kWrongValue, MB_ICONEXCLAMATION, kPasswordWords);
    return false;
  }
  // The dialog answers 1 for the right password only; a cancelled dialog is refused as a wrong one.
  if (dialogs_.CheckUserPassword(instance_) == 1) return true;
  ShowFormattedMessage(kWrongValue, MB_ICONEXCLAMATION, kPasswordWords);
  return false;
}

void ShellAppBase::ShowMainWindow() {
  const auto state = WindowState(core_.GetNumber(int(Setting::WindowState)));
  LONG rectangle[4] = {};
  const bool stored =
      core_.GetBinary(int(Setting::WindowRectangle), {reinterpret_cast<uint8_t*>(rectangle), sizeof rectangle});
  WINDOWPLACEMENT placement{sizeof placement};
  GetWindowPlacement(mainWindow_, &placement);
  // A rectangle never stored leaves the window where Windows put it.
  if (stored && rectangle[2] > rectangle[0] && rectangle[3] > rectangle[1]) {
    placement.rcNormalPosition = {rectangle[0], rectangle[1], rectangle[2], rectangle[3]};
  }
  int show = show_;
  switch (show_) {
    case SW_SHOWNORMAL:
    case SW_SHOW:
    case SW_SHOWNA:
    case SW_SHOWDEFAULT:
      show = state == WindowState::Normal      ? SW_SHOWNORMAL
             : state == WindowState::Minimised ? SW_SHOWMINNOACTIVE
             : state == WindowState::Maximised ? SW_SHOWMAXIMIZED
                                               : int(placement.showCmd);
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      if (state == WindowState::Maximised) placement.flags |= WPF_RESTORETOMAXIMIZED;
      core_.SetNumber(int(Setting::WindowState), int(WindowState::Minimised));
      break;
    case SW_SHOWMAXIMIZED:
      core_.SetNumber(int(Setting::WindowState), int(WindowState::Maximised));
      break;
    default:
      break;
  }
  if (core_.GetNumber(int(Setting::WindowVisible)) == 0) show = SW_HIDE;
  // From screen to work-area coordinates.
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  OffsetRect(&placement.rcNormalPosition, -work.left, -work.top);
  placement.showCmd = UINT(show);
  SetWindowPlacement(mainWindow_, &placement);
  if (core_.PlatformKind() == int(q7::PlatformKind::WindowsNt) && show == SW_SHOWNORMAL) {
    SetForegroundWindow(mainWindow_);
  }
}

bool ShellApp::InstallSignalHandler() { return std::signal(SIGFPE, FloatingPointHandler()) != SIG_ERR; }

void ShellApp::OnSignal(int signal, int code) { basic_.Signal(instance_, signal, code); }

void ShellApp::CreateOleState() {
  ole_ = std::make_unique<ole::OleState>(core_, ole::OleState::Identity{instance_, mainWindow_, module_});
}

bool ShellApp::StartOleLayer(bool automation) {
  if (!ole_) return false;
  if (ole_->Start(automation)) return true;
  ole_.reset();
  return false;
}

void ShellApp::StopOleLayer() { ole_.reset(); }

void ShellApp::DisableFeatureCommands() {
  // What a session record turns off: its commands are disabled and its settings made unavailable.
  struct Feature {
    bool on;
    std::span<const int> commands;
    std::span<const int> settings;
  };
  static constexpr int kDdeCommands[] = {22};
  static constexpr int kDdeSettings[] = {1, 12};
  static constexpr int kGroupCommands[] = {31, 47, 69, 70, 71, 123, 125, 126, 127, 131, 78, 124, 128, 129};
  static constexpr int kGroupSettings[] = {427};
  static constexpr int kBasicCommands[] = {29, 30, 85, 86, 152, 130};
  static constexpr int kDropServerSettings[] = {77, 188, 78};
  const Feature features[] = {
      {record_->dde != 0, kDdeCommands, kDdeSettings},
      {record_->commandGroups != 0, kGroupCommands, kGroupSettings},
      {record_->basicEngine != 0, kBasicCommands, {}},
      {record_->dropServer != 0, {}, kDropServerSettings},
  };
  for (const Feature& feature : features) {
    if (feature.on) continue;
    for (const int command : feature.commands) core_.EnableCommand(command, false);
    for (const int setting : feature.settings) core_.DisableSetting(setting);
  }
}

}  // namespace hostsession::shell
