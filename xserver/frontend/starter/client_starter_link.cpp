#include "xserver/frontend/starter/client_starter_link.h"

#include <array>
#include <memory>
#include <thread>
#include <utility>

#include "base/com/object.h"
#include "base/enums.h"
#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/handles.h"
#include "base/win/module.h"
#include "base/win/unicode.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/companions/ztstart_link/client_starter_link.h"
#include "xserver/core/dispatch/client.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/xdmcp/xdmcp.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/frontend/about/about_box.h"
#include "xserver/frontend/command/command_window.h"
#include "xserver/frontend/program/performance_tuner.h"
#include "xserver/frontend/program/startup_options.h"
#include "xserver/frontend/program/text_editor.h"
#include "xserver/frontend/program/user_identity.h"
#include "xserver/frontend/reports/reporting.h"
#include "xserver/frontend/settings/settings_relay.h"
#include "xserver/frontend/starter/start_definition.h"

namespace xserver {
namespace {

using namespace ztstart;

constexpr HRESULT kServerUnavailable = static_cast<HRESULT>(0x800706BA);
constexpr long kSettingsAtLastPage = 19;
constexpr UINT kPostToCommandWindow = 1086;  // (code, value) for ClientStarterUpdateWindow, outside SendMessage
constexpr char kStarterObjectName[] = "ZtClientStarterUI Object";
constexpr size_t kSinkCount = 4;
// COM starts the client starter's process and waits for it, which takes many times as long as the server needs to
// answer its first client. The link is therefore made once the request loop has been running this long; the timer's
// message comes only when the queue is otherwise empty. Even then the wait happens on a thread of its own, which the
// main thread asks every kCreationPollMillis whether the object is there.
constexpr UINT kLinkDelayMillis = 500;
constexpr UINT kCreationPollMillis = 20;
// A request that needs the link at once waits this long for a creation under way, as long as a program's start.
constexpr DWORD kCreationPatienceMillis = 30000;
// How often and how far apart a creation is tried again while an earlier client starter goes away.
constexpr int kGoneAttempts = 150;
constexpr DWORD kGoneRetryMillis = 100;

// A client starter whose own server has just ended may still answer for the class while it goes away; its
// successor is started once it has gone.
bool WasGoingAway(HRESULT result) {
  return result == kServerUnavailable || result == CO_E_SERVER_STOPPING || result == RPC_E_DISCONNECTED;
}

struct Creation {
  HRESULT result;
  bool classFound;  // the failure, if any, came from the object, not from finding its class
};

// Makes the client starter's object in the calling thread's apartment, starting its program when none runs.
Creation CreateStarterObject(com::Ptr<IZtClientStarter>& starter) {
  for (int attempt = 0;; ++attempt) {
    com::Ptr<IClassFactory> factory;
    Creation made{
        CoGetClassObject(kClientStarterClass, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                         nullptr, IID_IClassFactory, factory.PutVoid()),
        false};
    if (SUCCEEDED(made.result)) {
      made.classFound = true;
      made.result = factory->CreateInstance(nullptr, __uuidof(IZtClientStarter), starter.PutVoid());
    }
    if (!WasGoingAway(made.result) || attempt == kGoneAttempts) return made;
    starter.Reset();
    Sleep(kGoneRetryMillis);
  }
}

// Creates the client starter's object in the multithreaded apartment and hands it to the main thread's apartment in a
// stream. The thread keeps its apartment until the object has been taken, so that the reference in the stream stays
// good.
class StarterCreation {
 public:
  StarterCreation() : worker_([this] { Create(); }) {}
  ~StarterCreation() {
    SetEvent(taken_);
    if (worker_.joinable()) worker_.join();
  }

  HANDLE Finished() const { return finished_; }

  // In the calling thread's apartment; the result of the creation when it failed.
  HRESULT Take(com::Ptr<IZtClientStarter>& starter) {
    HRESULT result = result_;
    if (SUCCEEDED(result))
      result = CoGetInterfaceAndReleaseStream(std::exchange(stream_, nullptr), __uuidof(IZtClientStarter),
                                              starter.PutVoid());
    SetEvent(taken_);
    return result;
  }

 private:
  void Create() {
    const HRESULT apartment = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
      com::Ptr<IZtClientStarter> starter;
      result_ = CreateStarterObject(starter).result;
      if (SUCCEEDED(result_))
        result_ = CoMarshalInterThreadInterfaceInStream(__uuidof(IZtClientStarter), starter.Get(), &stream_);
      SetEvent(finished_);
      WaitForSingleObject(taken_, INFINITE);
      if (stream_) {
        CoReleaseMarshalData(stream_);
        stream_->Release();
      }
    }
    if (SUCCEEDED(apartment)) CoUninitialize();
  }

  win::Handle finished_{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  win::Handle taken_{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  HRESULT result_ = E_FAIL;
  IStream* stream_ = nullptr;
  std::thread worker_;  // last, so that it starts once the rest is made
};

struct Link {
  com::Ptr<IZtClientStarter> starter;
  HWND window = nullptr;
  std::array<DWORD, kSinkCount> cookies{};
  bool wanted = false;  // made at start, but not yet
  UINT_PTR timer = 0;
  std::unique_ptr<StarterCreation> creation;  // under way
  UINT_PTR creationTimer = 0;
};

Link link;

void LogFailure(const char* operation, HRESULT result) {
  LogInformationMessage(Message::ClientStarterCallFailed, operation, static_cast<unsigned>(result));
}

HRESULT Posted(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return PostCommandWindowMessage(message, wParam, lParam) ? S_OK : E_FAIL;
}

HRESULT PostedSystemCommand(ServerCommand command) { return Posted(WM_SYSCOMMAND, base::ToNumber(command)); }

HWND StarterWindow(bool start) {
  HWND window = FindStarterProgramWindow();
  if (!window && start && StartClientStarterProgram("")) window = FindStarterProgramWindow();
  return window;
}

std::string Ansi(BSTR text) { return text ? win::ToAnsi(text) : std::string(); }

// The object that the client starter calls back. Several of the four interfaces have the same methods, which one
// implementation serves.
class ClientStarterSink final
    : public com::Object<IZtClientStarterNotify, IZtViewNotify, IZtToolbarNotify, IZtToolsNotify> {
 public:
  STDMETHODIMP StartDefinition(BSTR path) override { return StartDefinitionFile(Ansi(path)) ? S_OK : E_FAIL; }
  STDMETHODIMP ToggleScreenWindowShown() override { return PostedSystemCommand(ServerCommand::ToggleScreenWindow); }
  STDMETHODIMP CloseServer() override { return Posted(WM_CLOSE); }
  STDMETHODIMP OpenCaptureDialog() override { return PostedSystemCommand(ServerCommand::Export); }
  STDMETHODIMP CopyGraphics() override { return PostedSystemCommand(ServerCommand::CopyGraphics); }
  STDMETHODIMP ResetServer() override { return PostedSystemCommand(ServerCommand::Reset); }
  STDMETHODIMP ToggleDialogsShown() override {
    SetDialogsShown(!xserver::GetDialogsShown());
    return S_OK;
  }
  STDMETHODIMP ShowSettings(long page) override {
    if (page == kSettingsAtLastPage) return PostedSystemCommand(ServerCommand::Settings);
    OpenSettingsDialog(SettingsPage{static_cast<int>(page)});
    return S_OK;
  }
  STDMETHODIMP ToggleSetting1125() override {
    StoreSetting(Setting::ShowClientStarter, StoredSetting(Setting::ShowClientStarter) == 0 ? 1 : 0);
    const HWND window = StarterWindow(/*start=*/true);
    return window && PostMessageA(window, kStarterSettingChanged, 0, 0) ? S_OK : E_FAIL;
  }
  STDMETHODIMP ShowAbout() override {
    ShowAboutBox(nullptr);
    return S_OK;
  }
  STDMETHODIMP HasClients(VARIANT_BOOL* has) override {
    if (!has) return E_POINTER;
    *has = clientTable.nClients > 0 && !(frontendLink.ExportDialogOpen && frontendLink.ExportDialogOpen())
               ? VARIANT_TRUE
               : VARIANT_FALSE;
    return S_OK;
  }
  STDMETHODIMP IsScreenWindowShown(VARIANT_BOOL* shown) override {
    if (!shown) return E_POINTER;
    const HWND screen = ScreenWindow();
    const bool capturing = frontendLink.OutputDialogOpen && frontendLink.OutputDialogOpen();
    *shown = screen && !IsIconic(screen) && !capturing ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  STDMETHODIMP GetDialogsShown(VARIANT_BOOL* shown) override {
    if (!shown) return E_POINTER;
    *shown = xserver::GetDialogsShown() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  STDMETHODIMP GetKeepSession(VARIANT_BOOL* keep) override {
    if (!keep) return E_POINTER;
    *keep = XdmcpRestartsSessions() ? VARIANT_TRUE : VARIANT_FALSE;
    return XdmcpIsOff() ? E_FAIL : S_OK;
  }
  STDMETHODIMP ToggleKeepSession() override {
    XdmcpSetConnected(!XdmcpRestartsSessions());
    return S_OK;
  }
  STDMETHODIMP PostToStarter(long value) override {
    if (const HWND window = StarterWindow(/*start=*/true)) PostMessageA(window, kStarterViewRequest, 0, value);
    return S_OK;
  }

  STDMETHODIMP ShowLogFile(long force) override {
    const std::string log = StoredSetting(StringSetting::LogDestination);
    LogAllSettings(force != 0 || frontendState.logAllSettings);
    OpenTextFileInEditor(link.window, log);
    return S_OK;
  }
  STDMETHODIMP ShowTraceDialog() override { return PostedSystemCommand(ServerCommand::Trace); }
  STDMETHODIMP StartTuner() override {
    if (link.window) ShowWindow(link.window, SW_MINIMIZE);
    StoreSetting(Setting::TuneAtNextStart, 0);
    StartPerformanceTuner(false);
    return S_OK;
  }
};

template <class Interface>
HRESULT Connect(IConnectionPointContainer& container, ClientStarterSink& sink, DWORD& cookie) {
  com::Ptr<IConnectionPoint> point;
  HRESULT result = container.FindConnectionPoint(__uuidof(Interface), point.Put());
  if (SUCCEEDED(result)) result = point->Advise(static_cast<Interface*>(&sink), &cookie);
  return result;
}

HRESULT CreateAndConnectSink(IZtClientStarter& starter) {
  com::Ptr<IConnectionPointContainer> container;
  HRESULT result = starter.QueryInterface(IID_IConnectionPointContainer, container.PutVoid());
  if (FAILED(result)) {
    LogFailure("createAndConnectSink", result);
    return result;
  }
  const com::Ptr<ClientStarterSink> sink = com::Make<ClientStarterSink>();
  Connect<IZtClientStarterNotify>(*container, *sink, link.cookies[0]);
  Connect<IZtViewNotify>(*container, *sink, link.cookies[1]);
  Connect<IZtToolbarNotify>(*container, *sink, link.cookies[2]);
  result = Connect<IZtToolsNotify>(*container, *sink, link.cookies[3]);
  if (FAILED(result)) LogFailure("createAndConnectSink", result);
  return result;
}

template <class Interface>
void Disconnect(IConnectionPointContainer& container, DWORD& cookie) {
  com::Ptr<IConnectionPoint> point;
  if (SUCCEEDED(container.FindConnectionPoint(__uuidof(Interface), point.Put())) && cookie) point->Unadvise(cookie);
  cookie = 0;
}

void DisconnectClientStarterSink(IZtClientStarter& starter) {
  com::Ptr<IConnectionPointContainer> container;
  if (FAILED(starter.QueryInterface(IID_IConnectionPointContainer, container.PutVoid()))) return;
  Disconnect<IZtClientStarterNotify>(*container, link.cookies[0]);
  Disconnect<IZtViewNotify>(*container, link.cookies[1]);
  Disconnect<IZtToolbarNotify>(*container, link.cookies[2]);
  Disconnect<IZtToolsNotify>(*container, link.cookies[3]);
}

// Without the program there is nothing to tell the user; a program that COM cannot start is a broken installation.
void ReportCreationFailure(HRESULT result) {
  const std::string program = base::JoinPath(win::ProgramFolder(), "ztstart.exe");
  if (!win::FileExists(program)) return LogFailure(kStarterObjectName, result);
  const std::string text = base::Format("Error: NOT FOUND %s", kStarterObjectName);
  const std::string caption =
      base::Format("%s Error Code: %x", win::ModulePath(nullptr).c_str(), static_cast<unsigned>(result));
  MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_ICONERROR);
}

void UpdateScreenWindow(bool) { ClientStarterUpdateWindow(16, reinterpret_cast<LONG_PTR>(ScreenWindow())); }

void StopLinkTimer() {
  if (link.timer) KillTimer(nullptr, std::exchange(link.timer, 0));
}

void StopCreationTimer() {
  if (link.creationTimer) KillTimer(nullptr, std::exchange(link.creationTimer, 0));
}

// The object of a creation that has finished, in the main thread's apartment; a failure is reported unless quiet.
bool TakeCreatedStarter(bool quiet) {
  StopCreationTimer();
  CoInitialize(nullptr);
  const HRESULT result = link.creation->Take(link.starter);
  link.creation.reset();
  if (SUCCEEDED(result) && link.starter) return true;
  link.starter.Reset();
  CoUninitialize();
  if (!quiet) ReportCreationFailure(result);
  return false;
}

bool CreationFinishedWithin(DWORD millis) {
  return link.creation && WaitForSingleObject(link.creation->Finished(), millis) == WAIT_OBJECT_0;
}

// The client starter then learns what it missed in the meantime. A creation that failed on its thread is tried once
// more here, which reports what fails then.
bool CompleteStartupLink() {
  link.wanted = false;
  if (!TakeCreatedStarter(/*quiet=*/true) && !ConnectClientStarter(GetModuleHandleA(nullptr))) return false;
  RegisterWithClientStarter();
  if (ScreenWindow()) UpdateScreenWindow(true);
  return true;
}

void CALLBACK CreationPoll(HWND, UINT, UINT_PTR, DWORD) {
  if (CreationFinishedWithin(0)) CompleteStartupLink();
}

void CALLBACK LinkTimerExpired(HWND, UINT, UINT_PTR, DWORD) {
  StopLinkTimer();
  if (!link.wanted || link.starter || link.creation) return;
  link.creation = std::make_unique<StarterCreation>();
  link.creationTimer = SetTimer(nullptr, 0, kCreationPollMillis, &CreationPoll);
}

// Armed when the request loop starts; later generations find the link made.
void StartLinkTimer() {
  if (link.wanted && !link.timer) link.timer = SetTimer(nullptr, 0, kLinkDelayMillis, &LinkTimerExpired);
}

}  // namespace

bool ConnectClientStarter(HINSTANCE) {
  if (link.creation) return LinkClientStarterIfWanted();
  bool recreated = false;
  if (link.starter) {
    LONGLONG window = 0;
    const HRESULT alive = link.starter->GetWindow(&window);
    if (alive != kServerUnavailable) return true;
    LogFailure("Client Starter Object Dead", alive);
    ReleaseClientStarter();
    recreated = true;
  }
  CoInitialize(nullptr);
  const Creation made = CreateStarterObject(link.starter);
  if (FAILED(made.result) || !link.starter) {
    link.starter.Reset();
    CoUninitialize();
    if (!made.classFound) ReportCreationFailure(made.result);
    return false;
  }
  if (recreated) RegisterWithClientStarter();
  return true;
}

void ConnectClientStarterWhenServing() { link.wanted = true; }

bool LinkClientStarterIfWanted() {
  StopLinkTimer();
  if (link.creation) return CreationFinishedWithin(kCreationPatienceMillis) && CompleteStartupLink();
  if (!std::exchange(link.wanted, false)) return static_cast<bool>(link.starter);
  if (!ConnectClientStarter(GetModuleHandleA(nullptr))) return false;
  RegisterWithClientStarter();
  if (ScreenWindow()) UpdateScreenWindow(true);
  return true;
}

bool RegisterWithClientStarter() {
  if (!link.starter) return false;
  const std::wstring program = win::ToWide(win::ModulePath(nullptr));
  const std::wstring commandLine = win::ToWide(GetCommandLineA());
  BSTR programText = SysAllocString(program.c_str());
  BSTR commandText = SysAllocString(commandLine.c_str());
  BSTR profileFile = SysAllocString(win::ToWide(UserProfileFile()).c_str());
  BSTR profileText = SysAllocString(win::ToWide(UserProfileText()).c_str());
  const HRESULT registered =
      link.starter->Register(static_cast<long>(GetCurrentProcessId()),
                             static_cast<LONGLONG>(reinterpret_cast<INT_PTR>(GetModuleHandleA(nullptr))), programText,
                             commandText, profileFile, profileText, kLinkVersion);
  SysFreeString(programText);
  SysFreeString(commandText);
  SysFreeString(profileFile);
  SysFreeString(profileText);
  if (FAILED(registered)) return false;
  LONGLONG window = 0;
  link.window =
      SUCCEEDED(link.starter->GetWindow(&window)) ? reinterpret_cast<HWND>(static_cast<INT_PTR>(window)) : nullptr;
  return SUCCEEDED(CreateAndConnectSink(*link.starter));
}

HWND GetClientStarterHandle() { return link.window; }

void ReleaseClientStarter() {
  StopLinkTimer();
  link.wanted = false;
  if (link.creation) {
    // A creation that does not finish is left to the process's end.
    if (CreationFinishedWithin(kCreationPatienceMillis))
      TakeCreatedStarter(/*quiet=*/true);
    else
      static_cast<void>(link.creation.release());
    StopCreationTimer();
  }
  if (!link.starter) return;
  DisconnectClientStarterSink(*link.starter);
  link.starter.Reset();
  link.window = nullptr;
  CoFreeUnusedLibraries();
  CoUninitialize();
}

void OpenInClientStarter(const std::string& path) {
  if (!win::FileExists(path)) return ReportErrorMessage(nullptr, Message::DefinitionToEditMissing, path);
  if (!LinkClientStarterIfWanted()) return;
  BSTR text = SysAllocString(win::ToWide(path).c_str());
  link.starter->OpenDefinition(text);
  SysFreeString(text);
}

void ClientStarterUpdateWindow(long code, LONG_PTR value) {
  if (!link.starter) return;
  // No COM call while another process waits for one of the server's windows.
  if (InSendMessage()) {
    PostCommandWindowMessage(kPostToCommandWindow, static_cast<WPARAM>(code), value);
    return;
  }
  const HRESULT result = link.starter->UpdateWindow(code, value);
  if (FAILED(result)) LogFailure("UpdateWindow", result);
}

void ClientStarterUpdateState(long code, LONG_PTR value) {
  if (!link.starter) return;
  const HRESULT result = link.starter->UpdateState(code, value);
  if (FAILED(result)) LogFailure("UpdateState", result);
}

void RequestClientStarterTerminalSession() {
  if (LinkClientStarterIfWanted()) link.starter->RequestTerminalSession();
}

void InstallClientStarterLink() {
  frontendLink.GetClientStarterHandle = &GetClientStarterHandle;
  frontendLink.ReleaseClientStarter = &ReleaseClientStarter;
  frontendLink.ScreenWindowShown = &UpdateScreenWindow;
}

void ClientStarterRequestLoopStarted() { StartLinkTimer(); }

}  // namespace xserver
