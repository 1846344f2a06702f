// One source for every component library; COMPONENT_KIND says which one a library is. The display keeps an empty
// session window over the main window's client area, the status bar a status line below it, and the menus a menu
// bar whose items run the core's commands, and the BASIC server runs the session's scripts; the other components keep
// only their record.
#include "hostsession/companions/components/component.h"

#include <commctrl.h>

#include <cstring>
#include <string>
#include <utility>

#include "base/text.h"
#include "hostsession/companions/components/script_server.h"
#include "hostsession/companions/framework/core_ids.h"
#include "hostsession/companions/framework/q7rom.h"

namespace hostsession::components {

using Kind = ComponentKind;

struct Component {
  Kind kind;
  DWORD instance;
  HWND mainWindow;
  HWND window = nullptr;
  HMENU menu = nullptr;
  UINT startupMessage = 0;
  bool enabled = true;
  BYTE keys[256] = {};
  UINT_PTR statusToken = 0;  // the display's text on the core's status line
  // The BASIC server's automation object of the session, and the last error reported to the running script.
  IDispatch* automation = nullptr;
  int lastError = 0;
};

namespace {

constexpr Kind kKind = Kind::COMPONENT_KIND;
constexpr const char* kDisplayClass = "Q7DisplayWindow";
constexpr UINT kStatusLineId = 0x7E01;
// The smallest main window in which the display and the status line still fit.
constexpr POINT kSmallestWindow = {200, 120};
constexpr const char* kBasicMessageName = "NBLSRV_REQUEST";

// The BASIC server of this process, which its error object stands for.
Component* basicServer = nullptr;

// The menu bar: pop-ups of items that run the core command of their id, with their status-line help.
struct MenuItem {
  UINT command;
  const char* text;
  const char* help;
};
struct MenuPopup {
  const char* title;
  std::initializer_list<MenuItem> items;
};

const MenuPopup kMenuBar[] = {
    {"&File", {{UINT(q7::Command::Close), "E&xit", "Ends the host session"}}},
    {"&Edit", {{UINT(q7::Command::ViewSetupSettings), "&View Setup Settings...", "Shows the session's settings"}}},
    {"&Session",
     {{UINT(q7::Command::SetSettingsPassword), "Settings &Password...",
       "Changes the password that guards the settings"}}},
    {"&Help",
     {{UINT(q7::Command::Help), "&Contents", "Shows the help of the session"},
      {UINT(q7::Command::About), "&About Vantorel...", "Shows the program's version"}}},
};

const MenuItem* FindItem(UINT id) {
  for (const MenuPopup& popup : kMenuBar) {
    for (const MenuItem& item : popup.items) {
      if (item.command == id) return &item;
    }
  }
  return nullptr;
}

HMENU BuildMenuBar() {
  HMENU bar = CreateMenu();
  for (const MenuPopup& popup : kMenuBar) {
    HMENU items = CreatePopupMenu();
    for (const MenuItem& item : popup.items) AppendMenuA(items, MF_STRING, item.command, item.text);
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(items), popup.title);
  }
  return bar;
}

HINSTANCE ThisLibrary() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&ThisLibrary), &module);
  return module;
}

LRESULT CALLBACK DisplayProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) {
    RECT area{};
    GetClientRect(window, &area);
    FillRect(reinterpret_cast<HDC>(wParam), &area, GetSysColorBrush(COLOR_WINDOW));
    return 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateDisplayWindow(HWND parent) {
  WNDCLASSA windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &DisplayProcedure;
  windowClass.hInstance = ThisLibrary();
  windowClass.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
  windowClass.lpszClassName = kDisplayClass;
  RegisterClassA(&windowClass);
  RECT area{};
  GetClientRect(parent, &area);
  return CreateWindowExA(WS_EX_CLIENTEDGE, kDisplayClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, area.right,
                         area.bottom, parent, nullptr, ThisLibrary(), nullptr);
}

HWND StatusLineOf(HWND mainWindow) { return mainWindow ? GetDlgItem(mainWindow, kStatusLineId) : nullptr; }

// The display fills what the status line leaves of the main window.
void Layout(Component& display) {
  RECT area{};
  GetClientRect(display.mainWindow, &area);
  if (HWND status = StatusLineOf(display.mainWindow)) {
    SendMessageA(status, WM_SIZE, 0, 0);
    RECT line{};
    GetWindowRect(status, &line);
    area.bottom -= line.bottom - line.top;
  }
  if (display.window) MoveWindow(display.window, 0, 0, area.right, std::max<LONG>(area.bottom, 0), TRUE);
}

bool Is(Component* component, Kind kind) { return component && component->kind == kind; }

// The keys that open the menu by keyboard are let go inside the menu's own loop, whose key-up messages the session
// never sees: the keyboard forgets them, so that the session does not take them as held afterwards.
void WINAPI KeyMenuOpened(BYTE* keys, const q7::WindowMessage* message) {
  if (!keys || !message || message->message != WM_SYSCOMMAND) return;
  for (const int key : {VK_MENU, VK_LMENU, VK_RMENU, VK_F10}) keys[key] = 0;
}

// The menus of this library's session, whose bar the core's callback table hands out.
Component* menusComponent = nullptr;

HMENU WINAPI SessionMenuBar(DWORD instance) {
  return menusComponent && menusComponent->instance == instance ? menusComponent->menu : nullptr;
}

FARPROC AsCallback(auto routine) { return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(routine)); }

}  // namespace

extern "C" {

Component* WINAPI CreateComponent(DWORD instance, HWND mainWindow, UINT startupMessage) {
  if (!instance) return nullptr;
  auto* component = new Component{kKind, instance, mainWindow};
  switch (kKind) {
    case Kind::Display:
      if (!mainWindow || !(component->window = CreateDisplayWindow(mainWindow))) break;
      return component;
    case Kind::StatusBar:
      InitCommonControls();
      if (!mainWindow || !(component->window = CreateStatusWindowA(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, "",
                                                                   mainWindow, kStatusLineId))) {
        break;
      }
      return component;
    case Kind::Keyboard:
      q7::InstallCallback(instance, UINT(q7::CallbackSlot::KeyMenu), AsCallback(&KeyMenuOpened));
      return component;
    case Kind::Menus:
      if (!mainWindow) break;
      component->startupMessage = startupMessage;
      component->menu = BuildMenuBar();
      SetMenu(mainWindow, component->menu);
      menusComponent = component;
      q7::InstallCallback(instance, UINT(q7::CallbackSlot::MenuBar), AsCallback(&SessionMenuBar));
      return component;
    default:
      return component;
  }
  delete component;
  return nullptr;
}

void WINAPI DeleteComponent(Component* component) {
  if (!component || component->kind != kKind) return;
  if (kKind == Kind::Keyboard) q7::InstallCallback(component->instance, UINT(q7::CallbackSlot::KeyMenu), nullptr);
  if (component == menusComponent) {
    q7::InstallCallback(component->instance, UINT(q7::CallbackSlot::MenuBar), nullptr);
    menusComponent = nullptr;
  }
  if (component->window && IsWindow(component->window)) DestroyWindow(component->window);
  if (component->menu) {
    if (IsWindow(component->mainWindow) && GetMenu(component->mainWindow) == component->menu) {
      SetMenu(component->mainWindow, nullptr);
    }
    DestroyMenu(component->menu);
  }
  delete component;
}

void WINAPI DisplayWindowMoved(Component*) {}

void WINAPI DisplayResize(Component* display, UINT kind, int, int) {
  if (Is(display, Kind::Display) && kind != SIZE_MINIMIZED) Layout(*display);
}

void WINAPI DisplayFocus(Component* display, BOOL focused) {
  if (Is(display, Kind::Display) && focused && display->window) SetFocus(display->window);
}

void WINAPI DisplayPaint(Component* display) {
  if (!Is(display, Kind::Display)) return;
  PAINTSTRUCT paint;
  BeginPaint(display->mainWindow, &paint);
  EndPaint(display->mainWindow, &paint);
}

void WINAPI DisplayMouse(Component*, UINT, WPARAM, LPARAM) {}

void WINAPI DisplayLimits(Component*, MINMAXINFO* limits) {
  if (limits) limits->ptMinTrackSize = kSmallestWindow;
}

BOOL WINAPI DisplaySetCursor(Component*, UINT, UINT) { return FALSE; }

// The user clicked a window that a dialog of the session keeps disabled: the dialog comes to the front and flashes,
// so that the user sees what waits for an answer.
BOOL WINAPI DisplayErrorClick(Component* display) {
  if (!Is(display, Kind::Display) || !display->mainWindow) return FALSE;
  HWND dialog = GetLastActivePopup(display->mainWindow);
  if (!dialog || dialog == display->mainWindow || !IsWindowVisible(dialog)) return FALSE;
  SetForegroundWindow(dialog);
  FlashWindow(dialog, TRUE);
  MessageBeep(MB_OK);
  return TRUE;
}

void WINAPI DisplayColoursChanged(Component* display) {
  if (Is(display, Kind::Display) && display->window) InvalidateRect(display->window, nullptr, TRUE);
}

void WINAPI DisplaySettingsChanged(Component* display, BOOL) {
  if (Is(display, Kind::Display)) Layout(*display);
}

HWND WINAPI DisplayWindow(Component* display) { return Is(display, Kind::Display) ? display->window : nullptr; }

void WINAPI DisplayTakeFocus(Component* display) { DisplayFocus(display, TRUE); }

// The core learns what the display's status line shows, so that a container that shows the session hears of it: the
// display's text is one entry of the core's status line, replaced with each new text.
void TellCoreStatus(Component& display, const std::string& text) {
  const q7::SessionServices* services = q7::GetSessionServices(display.instance);
  if (!services) return;
  if (display.statusToken) q7::PopStatusText(services, display.instance, std::exchange(display.statusToken, 0));
  if (!text.empty()) display.statusToken = q7::PushStatusText(services, display.instance, text.c_str());
}

UINT_PTR WINAPI DisplayStatusText(Component* display, const char* text) {
  if (!Is(display, Kind::Display)) return 0;
  HWND status = StatusLineOf(display->mainWindow);
  if (!status) return 0;
  const int length = int(SendMessageA(status, SB_GETTEXTLENGTHA, 0, 0) & 0xFFFF);
  auto* earlier = new std::string(size_t(length) + 1, '\0');
  SendMessageA(status, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(earlier->data()));
  earlier->resize(std::strlen(earlier->c_str()));
  SendMessageA(status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text ? text : ""));
  TellCoreStatus(*display, text ? text : "");
  return reinterpret_cast<UINT_PTR>(earlier);
}

void WINAPI DisplayRestoreStatus(Component* display, UINT_PTR token) {
  auto* earlier = reinterpret_cast<std::string*>(token);
  if (!earlier) return;
  if (Is(display, Kind::Display)) {
    if (HWND status = StatusLineOf(display->mainWindow)) {
      SendMessageA(status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(earlier->c_str()));
      TellCoreStatus(*display, *earlier);
    }
  }
  delete earlier;
}

// The empty session window has only its layout to make again.
void WINAPI DisplayCaptionDoubleClick(Component* display) {
  if (!Is(display, Kind::Display)) return;
  Layout(*display);
  if (display->window) InvalidateRect(display->window, nullptr, TRUE);
}

// The empty session window keeps no hover state on the frame's buttons, so the cursor stays where it is.
int WINAPI DisplayButtonShift(Component*, UINT) { return 0; }

void WINAPI KeyboardFocusLost(Component* keyboard) {
  if (Is(keyboard, Kind::Keyboard)) std::memset(keyboard->keys, 0, sizeof keyboard->keys);
}

void* WINAPI KeyboardState(Component* keyboard) {
  if (!Is(keyboard, Kind::Keyboard)) return nullptr;
  GetKeyboardState(keyboard->keys);
  return keyboard->keys;
}

void WINAPI PaletteEnable(Component* palette, BOOL enabled) {
  if (palette) palette->enabled = enabled != FALSE;
}

void WINAPI PaletteColoursChanged(Component*) {}

HMENU WINAPI MenuBar(Component* menus) { return Is(menus, Kind::Menus) ? menus->menu : nullptr; }

BOOL WINAPI MenuCommand(Component* menus, UINT id) {
  if (!Is(menus, Kind::Menus) || !FindItem(id)) return FALSE;
  q7::RunCommand(q7::GetCommandProcessor(menus->instance), id, q7::kOriginOther, UINT(q7::CommandMode::NowOrQueued),
                 nullptr);
  return TRUE;
}

void WINAPI MenuPopupOpening(Component* menus, HMENU popup) {
  if (!Is(menus, Kind::Menus) || !popup) return;
  q7::Processor* processor = q7::GetCommandProcessor(menus->instance);
  for (int i = 0; i < GetMenuItemCount(popup); ++i) {
    const UINT id = GetMenuItemID(popup, i);
    if (!FindItem(id)) continue;
    EnableMenuItem(popup, id, MF_BYCOMMAND | (q7::IsCommandEnabled(processor, id) ? MF_ENABLED : MF_GRAYED));
  }
}

BOOL WINAPI MenuHelpText(Component* menus, UINT id, UINT flags, char* buffer, UINT size) {
  if (!Is(menus, Kind::Menus) || !buffer || size == 0 || (flags & MF_POPUP)) return FALSE;
  const MenuItem* item = FindItem(id);
  if (!item) return FALSE;
  base::CopyText({buffer, size}, item->help);
  return TRUE;
}

LRESULT WINAPI WidgetsHitTest(Component*, HWND window, LPARAM point) {
  return DefWindowProcA(window, WM_NCHITTEST, 0, point);
}

void WINAPI WidgetsClosePopups(Component*) {}

BOOL WINAPI WidgetsTakeFocus(Component*) { return FALSE; }

void WINAPI WidgetsColoursChanged(Component*) {}

Component* WINAPI BasicCreate(DWORD instance, HWND mainWindow, IDispatch* automation) {
  if (!instance || basicServer) return nullptr;
  basicServer = new Component{Kind::BasicServer, instance, mainWindow};
  basicServer->automation = automation;
  if (automation) automation->AddRef();
  StartScriptService(instance, mainWindow, automation);
  return basicServer;
}

void WINAPI BasicDelete(Component* server, UINT) {
  if (!server || server != basicServer) return;
  EndScriptService();
  if (server->automation) server->automation->Release();
  basicServer = nullptr;
  delete server;
}

UINT WINAPI BasicMessage(Component* server) {
  return server == basicServer && server ? RegisterWindowMessageA(kBasicMessageName) : 0;
}

// Scripts ask nothing of the shell through this message.
LRESULT WINAPI BasicDispatch(Component*, WPARAM, LPARAM) { return 0; }

void WINAPI BasicActivated(Component*, HWND) {}

Component* WINAPI BasicErrorObject(DWORD instance) {
  return basicServer && basicServer->instance == instance ? basicServer : nullptr;
}

void WINAPI BasicReportError(Component* errors, int error) {
  if (errors && errors == basicServer) errors->lastError = error;
}

int WINAPI BasicLastError(Component* errors) { return errors && errors == basicServer ? errors->lastError : 0; }

void WINAPI BasicAbortScript(DWORD instance) {
  if (BasicErrorObject(instance)) StopRunningScript();
}

void WINAPI BasicSignal(DWORD, int, int) {}

}  // extern "C"

}  // namespace hostsession::components
