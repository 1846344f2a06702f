// The client starter: it starts the remote X clients of definitions that the server hands it, and says in its window
// how each start went.
#include <windows.h>

#include <memory>
#include <optional>
#include <thread>

#include "base/com/object.h"
#include "base/com/registration.h"
#include "base/com/variant.h"
#include "base/command_line.h"
#include "base/text.h"
#include "base/win/controls.h"
#include "base/win/files.h"
#include "base/win/handles.h"
#include "base/win/module.h"
#include "base/win/registry.h"
#include "base/win/unicode.h"
#include "base/win/window.h"
#include "xserver/companions/definitions/definition_factory.h"
#include "xserver/companions/definitions/message_text.h"
#include "xserver/companions/definitions/password_scrambler.h"
#include "xserver/companions/definitions/serial_definition.h"
#include "xserver/companions/definitions/start_methods.h"
#include "xserver/companions/definitions/xdm_definition.h"
#include "xserver/companions/ztctrl/history_list.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/companions/ztstart/definition.h"
#include "xserver/companions/ztstart/definition_editor.h"
#include "xserver/companions/ztstart/remote_exec.h"
#include "xserver/companions/ztstart/starter_object.h"
#include "xserver/companions/ztstart/telnet_session.h"
#include "xserver/companions/ztstart/ztstart_ids.h"
#include "xserver/companions/ztstart_link/client_starter_link.h"

namespace ztstart {
namespace {

constexpr char kWindowClass[] = "ZTStartClass";
constexpr char kTitle[] = "Vantorel X Client Starter";
constexpr UINT kStartDefinitionMessage = WM_USER + 1;  // wParam: the atom of a definition file
constexpr UINT kNoteMessage = WM_USER + 2;             // lParam: a std::string* that the window deletes
constexpr UINT kEditMessage = WM_APP + 1;              // lParam: a std::string* path that the window deletes
constexpr UINT kTakenMessage = WM_APP + 2;             // a server has taken the object
constexpr int kLogList = 1;
constexpr int kWidth = 480;
constexpr long kSettingsAtLastPage = 19;
// The local servers of the terminal emulator's document class and of its sibling edition's.
constexpr const char* kTerminalEmulatorServers[] = {
    "CLSID\\{F29799A0-4B0C-101B-AC7B-04021C007002}\\LocalServer32",
    "CLSID\\{0290F4A0-4B0D-101B-AC7B-04021C007002}\\LocalServer32",
};

const com::ClassRegistration kStarterClass{kClientStarterClass, "Vantorel X Client Starter", com::ServerKind::Local};

constexpr char kUniversalMarshaller[] = "{00020424-0000-0000-C000-000000000046}";
constexpr char kTypeLibraryVersion[] = "1.0";
constexpr const char* kPlatform = sizeof(void*) == 8 ? "win64" : "win32";

constexpr const IID* kMarshalledInterfaces[] = {&__uuidof(IZtClientStarter), &__uuidof(IZtClientStarterNotify),
                                                &__uuidof(IZtToolbarNotify), &__uuidof(IZtViewNotify),
                                                &__uuidof(IZtToolsNotify)};

// The class, the type library in this program and the interfaces that it marshals, where this user may write them:
// no administrator is needed.
bool RegisterStarter() {
  if (!com::RegisterServerClass(kStarterClass)) return false;
  const std::string library = com::GuidText(kClientStarterTypeLibrary);
  const std::string libraryKey = "TypeLib\\" + library + "\\" + kTypeLibraryVersion;
  bool written = com::CreateClassesKey(libraryKey).WriteText("", "Vantorel X client starter") &&
                 com::CreateClassesKey(libraryKey + "\\0\\" + kPlatform).WriteText("", win::ModulePath(nullptr)) &&
                 com::CreateClassesKey(libraryKey + "\\FLAGS").WriteText("", "0");
  for (const IID* iid : kMarshalledInterfaces) {
    const std::string key = "Interface\\" + com::GuidText(*iid);
    written = written && com::CreateClassesKey(key + "\\ProxyStubClsid32").WriteText("", kUniversalMarshaller) &&
              com::CreateClassesKey(key + "\\TypeLib").WriteText("", library) &&
              com::CreateClassesKey(key + "\\TypeLib").WriteText("Version", kTypeLibraryVersion);
  }
  return written;
}

bool UnregisterStarter() {
  bool gone = com::UnregisterServerClass(kStarterClass);
  gone = com::DeleteClassesKey("TypeLib\\" + com::GuidText(kClientStarterTypeLibrary)) && gone;
  for (const IID* iid : kMarshalledInterfaces)
    gone = com::DeleteClassesKey("Interface\\" + com::GuidText(*iid)) && gone;
  return gone;
}
constexpr int kHeight = 240;

struct PasswordRequest {
  std::string forWhom;
  std::string password;
  bool remember = false;
};

INT_PTR CALLBACK PasswordProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* request = reinterpret_cast<PasswordRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    request = reinterpret_cast<PasswordRequest*>(lParam);
    SetDlgItemTextA(dialog, IDC_PASSWORD_FOR, request->forWhom.c_str());
    SendDlgItemMessageA(dialog, IDC_PASSWORD_TEXT, EM_LIMITTEXT, xserver::definitions::kLongestScrambledPassword, 0);
    win::CentreWindow(dialog);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    request->password = win::Control{GetDlgItem(dialog, IDC_PASSWORD_TEXT)}.Text();
    request->remember = IsDlgButtonChecked(dialog, IDC_PASSWORD_REMEMBER) == BST_CHECKED;
    EndDialog(dialog, IDOK);
  } else if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
  }
  return TRUE;
}

std::string UserOf(const RemoteClientDefinition& definition) {
  for (const ScriptLine& line : definition.script)
    if (line.type == LineType::UserName) return line.response;
  return "";
}

const ScriptLine* PasswordLine(const RemoteClientDefinition& definition) {
  for (const ScriptLine& line : definition.script)
    if (line.type == LineType::Password) return &line;
  return nullptr;
}

class StarterWindow final : public win::Window {
 public:
  bool Open() {
    if (!Register({.lpszClassName = kWindowClass})) return false;
    if (!Create({.className = kWindowClass,
                 .title = kTitle,
                 .style = WS_OVERLAPPEDWINDOW,
                 .width = kWidth,
                 .height = kHeight,
                 .menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDM_ZTSTART_MENU))}))
      return false;
    log_ = CreateWindowExA(WS_EX_CLIENTEDGE, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT,
                           0, 0, 0, 0, Hwnd(), reinterpret_cast<HMENU>(kLogList), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(log_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    Fit();
    Note("Ready: the server hands the client definitions that it is asked to start to this window.");
    return true;
  }

  void Note(const std::string& text) { win::ListControl{log_}.Add(text); }

  // The object that the server finds through COM; it lives as long as the window. One server takes it, after which
  // the class is no longer offered: a server started later must not find this client starter, which goes when its
  // own server does. The class is withdrawn outside the call that takes the object.
  bool Serve() {
    object_ = com::Make<StarterObject>(
        StarterEvents{[this](const std::string& text) { Note(text); }, [this] { return Hwnd(); },
                      [this](DWORD processId) { WatchServer(processId); }, [this] { StartTerminalEmulator(); },
                      [this](const std::string& path) {
                        // Not inside the server's call: the dialog would hold the server until it closes.
                        PostMessageA(Hwnd(), kEditMessage, 0, reinterpret_cast<LPARAM>(new std::string(path)));
                      }});
    const auto factory = com::Make<com::ClassFactory>([this](REFIID iid, void** out) {
      if (taken_) return CO_E_SERVER_STOPPING;
      const HRESULT result = object_->QueryInterface(iid, out);
      if (SUCCEEDED(result)) {
        taken_ = true;
        PostMessageA(Hwnd(), kTakenMessage, 0, 0);
      }
      return result;
    });
    return SUCCEEDED(CoRegisterClassObject(kClientStarterClass, factory->Unknown(), CLSCTX_LOCAL_SERVER,
                                           REGCLS_SINGLEUSE, &classCookie_));
  }

  // Signalled when the server that registered has ended; null before.
  HANDLE ServerProcess() const { return serverProcess_; }

  // The server says so when it ends in order (with a command), but not when it is killed or crashes.
  void ServerEnded() {
    serverProcess_.Reset();
    // A server started next gets a client starter of its own, not this one on its way out.
    if (classCookie_) CoRevokeClassObject(std::exchange(classCookie_, 0));
    Note("The server has ended.");
    PostMessageA(Hwnd(), WM_CLOSE, 0, 0);
  }

 private:
  // The terminal emulator is found through the document classes that it registers, of either edition.
  void StartTerminalEmulator() {
    ShowWindow(Hwnd(), SW_SHOWNORMAL);
    SetForegroundWindow(Hwnd());
    std::optional<std::string> program;
    for (const char* key : kTerminalEmulatorServers)
      if (!program) program = win::RegistryKey::Open(HKEY_CLASSES_ROOT, key).ReadText("");
    if (!program || base::Trim(*program).empty())
      return Note("No display manager has answered, and no terminal emulator is installed.");
    std::string commandLine{base::Trim(*program)};
    STARTUPINFOA startup{sizeof startup};
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
      return Note(
          base::Format("The terminal emulator %s cannot be started (error %lu).", commandLine.c_str(), GetLastError()));
    const win::Handle process{started.hProcess};
    const win::Handle thread{started.hThread};
    Note("No display manager has answered; the terminal emulator " + commandLine + " has been started.");
  }

  void WatchServer(DWORD processId) { serverProcess_.Reset(OpenProcess(SYNCHRONIZE, FALSE, processId)); }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case kStartDefinitionMessage:
        Start(TakeAtom(static_cast<ATOM>(wParam)));
        return 0;
      case kTakenMessage:
        if (classCookie_) CoRevokeClassObject(std::exchange(classCookie_, 0));
        return 0;
      case kNoteMessage: {
        const std::unique_ptr<std::string> text{reinterpret_cast<std::string*>(lParam)};
        Note(*text);
        return 0;
      }
      case kEditMessage: {
        const std::unique_ptr<std::string> path{reinterpret_cast<std::string*>(lParam)};
        OpenForEditing(*path);
        return 0;
      }
      case WM_COMMAND:
        if (wParam == kServerEndingCommand) PostMessageA(Hwnd(), WM_CLOSE, 0, 0);
        if (wParam == kServerResetCommand) {
          Note("The server has been reset.");
          return 0;
        }
        if (!EditFromMenu(LOWORD(wParam))) AskServer(LOWORD(wParam));
        return 0;
      case kStarterSettingChanged:
        Note("The server has switched its start-up client starter setting.");
        return 0;
      case kStarterViewRequest:
        Note(base::Format("The server passes on the request %ld.", static_cast<long>(lParam)));
        return 0;
      case WM_SIZE:
        Fit();
        return 0;
      case WM_DESTROY:
        if (classCookie_) CoRevokeClassObject(std::exchange(classCookie_, 0));
        if (object_) object_->DisconnectAll();
        PostQuitMessage(0);
        return 0;
      default:
        return Window::OnMessage(message, wParam, lParam);
    }
  }

  static std::string TakeAtom(ATOM atom) {
    char text[MAX_PATH + 1] = "";
    GlobalGetAtomNameA(atom, text, sizeof text);
    GlobalDeleteAtom(atom);
    return text;
  }

  void Fit() const {
    RECT client;
    GetClientRect(Hwnd(), &client);
    MoveWindow(log_, 0, 0, client.right, client.bottom, TRUE);
  }

  // The password comes from the credential store, or from the user, who may have it kept there.
  std::optional<std::string> PasswordFor(const RemoteClientDefinition& definition) {
    const ScriptLine* line = PasswordLine(definition);
    if (!line) return std::string();
    // The definition has taken a kept password from the credential store already.
    if (!line->response.empty()) return line->response;
    const std::string user = UserOf(definition);
    PasswordRequest request{base::Format("The password of %s on %s:", user.c_str(), definition.host.c_str())};
    if (DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ZTSTART_PASSWORD), Hwnd(), &PasswordProcedure,
                        reinterpret_cast<LPARAM>(&request)) != IDOK)
      return std::nullopt;
    if (request.remember && !xserver::definitions::RememberPassword(definition.host, user, request.password))
      Note("The password could not be kept.");
    return request.password;
  }

  void Start(const std::string& path) {
    std::optional<RemoteClientDefinition> definition = ReadRemoteClientDefinition(path);
    if (!definition) return Note("The file " + path + " holds no remote X client definition that can be read.");
    if (definition->temporary && base::EndsWithIgnoringCase(path, ".ztt"))
      DeleteFileA(path.c_str());
    else
      ztctrl::HistoryList{ztctrl::kFileHistory, ztctrl::kFileHistoryLength}.Add(win::FullPath(path));
    const StartMethod method = definition->method;
    if (method != StartMethod::Telnet && method != StartMethod::Rexec && method != StartMethod::Rsh &&
        method != StartMethod::Rlogin)
      return Note(std::string("The start method ") + MethodName(method) + " is not available.");
    // A host that trusts RSH callers asks for no password.
    const std::optional<std::string> password =
        method == StartMethod::Rsh ? std::optional<std::string>{""} : PasswordFor(*definition);
    if (!password) return Note("The start of " + path + " has been cancelled.");
    Note("Starting " + (definition->description.empty() ? path : definition->description) + " on " + definition->host +
         "...");
    const HWND window = Hwnd();
    const int display = ztctrl::GetNumeric(xserver::Setting::DisplayNumber);
    std::thread{[window, definition = std::move(*definition), password = *password, display] {
      const ztstart::Note note = [window](const std::string& text) {
        PostMessageA(window, kNoteMessage, 0, reinterpret_cast<LPARAM>(new std::string(text)));
      };
      if (definition.method == StartMethod::Telnet)
        RunTelnetSession(definition, password, display, note);
      else
        RunRemoteExecution(definition, password, display, note);
    }}.detach();
  }

  // The definition is edited in its dialog; one to be started goes to the server, which starts it.
  void Edit(xserver::definitions::DefinitionBase& definition) {
    const EditOutcome outcome = EditDefinition(Hwnd(), definition);
    if (outcome.saved)
      ztctrl::HistoryList{ztctrl::kFileHistory, ztctrl::kFileHistoryLength}.Add(definition.GetFileName());
    if (!outcome.start) return;
    const std::string& path = *outcome.start;
    const com::Ptr<IZtClientStarterNotify> notify = object_ ? object_->Notify() : nullptr;
    if (!notify) return Note("No server has connected to start " + path + ".");
    const HRESULT started = notify->StartDefinition(com::MakeBstr(path));
    if (FAILED(started)) Note("The server did not start " + path + ".");
  }

  void OpenForEditing(const std::string& path) {
    const std::unique_ptr<xserver::definitions::DefinitionBase> definition =
        xserver::definitions::ReadDefinitionFile(path);
    if (!definition)
      return static_cast<void>(
          xserver::definitions::DefinitionTexts().ShowError(Hwnd(), xserver::Message::DefinitionUnreadable, path));
    Edit(*definition);
  }

  bool EditFromMenu(int command) {
    using namespace xserver::definitions;
    std::unique_ptr<DefinitionBase> definition;
    switch (command) {
      case IDM_DEFINITION_NEW_CLIENT:
        definition = std::make_unique<ClientDefinition>();
        break;
      case IDM_DEFINITION_NEW_XDMCP:
        definition = std::make_unique<XdmDefinition>();
        break;
      case IDM_DEFINITION_NEW_TERMINAL:
        definition = std::make_unique<SerialDefinition>();
        break;
      case IDM_DEFINITION_OPEN:
        if (const auto path = ChooseDefinitionFile(Hwnd())) OpenForEditing(*path);
        return true;
      default:
        return false;
    }
    Edit(*definition);
    return true;
  }

  // The menu's requests go to the server through the sinks it has connected.
  void AskServer(int command) {
    if (!object_) return;
    HRESULT result = S_OK;
    const com::Ptr<IZtClientStarterNotify> notify = object_->Notify();
    const com::Ptr<IZtToolsNotify> tools = object_->Tools();
    switch (command) {
      case IDM_SERVER_ABOUT:
        result = notify ? notify->ShowAbout() : E_FAIL;
        break;
      case IDM_SERVER_SETTINGS:
        result = notify ? notify->ShowSettings(kSettingsAtLastPage) : E_FAIL;
        break;
      case IDM_SERVER_SCREEN:
        result = notify ? notify->ToggleScreenWindowShown() : E_FAIL;
        break;
      case IDM_SERVER_RESET:
        result = notify ? notify->ResetServer() : E_FAIL;
        break;
      case IDM_SERVER_DIALOGS:
        result = notify ? notify->ToggleDialogsShown() : E_FAIL;
        break;
      case IDM_SERVER_CLOSE:
        result = notify ? notify->CloseServer() : E_FAIL;
        break;
      case IDM_SERVER_LOG:
        result = tools ? tools->ShowLogFile(0) : E_FAIL;
        break;
      case IDM_SERVER_TRACE:
        result = tools ? tools->ShowTraceDialog() : E_FAIL;
        break;
      default:
        return;
    }
    if (FAILED(result))
      Note(base::Format("The server did not take the request (%08lX).", static_cast<unsigned long>(result)));
  }

  HWND log_ = nullptr;
  com::Ptr<StarterObject> object_;
  DWORD classCookie_ = 0;
  bool taken_ = false;
  win::Handle serverProcess_;
};

// Runs the window until it has gone, and ends it when its server has.
void RunMessageLoop(StarterWindow& window) {
  for (;;) {
    const HANDLE server = window.ServerProcess();
    const DWORD woken = MsgWaitForMultipleObjects(server ? 1 : 0, &server, FALSE, INFINITE, QS_ALLINPUT);
    if (server && woken == WAIT_OBJECT_0) window.ServerEnded();
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

}  // namespace
}  // namespace ztstart

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int showCommand) {
  const std::vector<std::string> arguments = base::SplitCommandLine(commandLine);
  bool embedded = false;
  for (size_t index = 0; index < arguments.size(); ++index) {
    const std::string_view word = base::TrimLeft(arguments[index], "-/");
    if (base::EqualsIgnoringCase(word, "regserver")) return ztstart::RegisterStarter() ? 0 : 1;
    if (base::EqualsIgnoringCase(word, "unregserver")) return ztstart::UnregisterStarter() ? 0 : 1;
    if (base::EqualsIgnoringCase(word, "embedding")) embedded = true;
    if (arguments[index] == "-s" && index + 1 < arguments.size() && !arguments[index + 1].empty())
      ztctrl::UseConfiguration(arguments[index + 1]);
  }
  const HRESULT com = CoInitialize(nullptr);
  // This program runs the start methods over TCP/IP.
  xserver::definitions::BuildStartMethodTable({.tcp = true}, xserver::definitions::ProbeKerberos());
  ztstart::StarterWindow window;
  if (!window.Open()) return 1;
  window.Serve();
  // Started by COM for the server, it stays out of sight until it is asked to show itself.
  ShowWindow(window.Hwnd(), embedded ? SW_HIDE : showCommand);
  ztstart::RunMessageLoop(window);
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}
