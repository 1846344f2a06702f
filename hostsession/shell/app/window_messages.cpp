// The main window's messages: each goes to the component that owns its concern, or runs a command of the core.
#include <windows.h>

#include <shellapi.h>

#include "base/text.h"
#include "hostsession/companions/framework/shell_services.h"
#include "hostsession/shell/app/shell_app.h"

namespace hostsession::shell {
namespace {

// Messages by which the core's processor asks the shell to run its queue.
constexpr UINT kRunQueueAndTimers = 1124;
constexpr UINT kRunQueue = 1125;
// A browser that showed sessions has ended; lParam is its window.
constexpr UINT kBrowserQuitMessage = 1824;
// Request message A's kinds.
enum RequestA : WPARAM { kSessionUpdate = 21, kCountInstances = 22, kSessionNotice = 23 };
constexpr int kInstanceCount = 418;
// Settings that the handlers read.
constexpr int kProcessorBusy = 36;
constexpr int kSizeLocked = 321;
constexpr int kPopupsCloseOnMenus = 326;
constexpr int kContextHelp = 344;
constexpr int kEndingSession = 346;
constexpr int kInputLocked = 348;
constexpr int kFocusWindow = 357;
constexpr int kPrintOnStart = 359;
// Commands that the handlers run.
constexpr int kTypeCharacter = 139;
constexpr int kCut = 21;
constexpr int kCopy = 19;
constexpr int kPaste = 63;
constexpr int kClear = 15;
constexpr UINT kKeyboardTimer = 401;
// Help topics of the window's parts in context-help mode.
struct HelpTopic {
  UINT hitTest;
  int topic;
};
constexpr HelpTopic kHelpTopics[] = {
    {HTCAPTION, 81}, {HTLEFT, 82},     {HTRIGHT, 82},      {HTTOP, 82},         {HTBOTTOM, 82},
    {HTTOPLEFT, 82}, {HTTOPRIGHT, 82}, {HTBOTTOMLEFT, 82}, {HTBOTTOMRIGHT, 82}, {HTGROWBOX, 82},
    {HTREDUCE, 84},  {HTZOOM, 85},     {HTSYSMENU, 86},    {HTCLOSE, 91},
};
struct SystemHelp {
  WPARAM command;
  int topic;
};
constexpr SystemHelp kSystemHelp[] = {
    {SC_SIZE, 82}, {SC_MOVE, 93}, {SC_MINIMIZE, 84}, {SC_MAXIMIZE, 85}, {SC_RESTORE, 92}, {SC_CLOSE, 91},
};
constexpr UINT kMenuClosed = 0xFFFF;
// The low four bits of a system command are the system's own.
constexpr WPARAM kSystemCommandMask = 0xFFF0;
constexpr size_t kDroppedNameRoom = MAX_PATH;

// The kinds of files that the command line and a drop open.
struct FileKind {
  const char* extension;
  int kind;
};
constexpr FileKind kFileKinds[] = {{"MAP", 2}, {"BTP", 3}, {"CLR", 4}, {"HSP", 5}};
constexpr int kPlainFile = 1;
constexpr size_t kKindCharacters = 3;
constexpr const char* kScriptExtension = ".NBS";
// The core's text for a switch that the command line does not know.
constexpr UINT kUnknownSwitchError = 4095;

}  // namespace

LRESULT ShellAppBase::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  window_ = window;
  message_ = message;
  wParam_ = wParam;
  lParam_ = lParam;
  return Dispatch();
}

LRESULT ShellAppBase::Default() { return DefWindowProcA(window_, message_, wParam_, lParam_); }

LRESULT ShellAppBase::Dispatch() {
  switch (message_) {
    case kRunQueueAndTimers:
      return OnRunQueueAndTimers();
    case kRunQueue:
      return OnRunQueue();
    case WM_CHAR:
      return OnChar();
    case WM_QUERYENDSESSION:
      return OnQueryEndSession();
    case WM_ENDSESSION:
      return OnEndSession();
    case WM_CLEAR:
      return OnClear();
    case WM_CLOSE:
      return OnClose();
    case WM_COMMAND:
      return OnCommand();
    case WM_COPY:
      return OnCopy();
    case WM_CREATE:
      return OnCreate();
    case WM_CUT:
      return OnCut();
    case WM_DESTROY:
      return OnDestroy();
    case WM_DROPFILES:
      return OnDropFiles();
    case WM_ENABLE:
      return OnEnable();
    case WM_ERASEBKGND:
      return OnEraseBackground();
    case WM_GETMINMAXINFO:
      return OnGetMinMaxInfo();
    case WM_HSCROLL:
      return OnHorizontalScroll();
    case WM_INITMENUPOPUP:
      return OnInitMenuPopup();
    case WM_KILLFOCUS:
      return OnKillFocus();
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      return OnMouse();
    case WM_MOUSEACTIVATE:
      return OnMouseActivate();
    case WM_MENUSELECT:
      return OnMenuSelect();
    case WM_MOVE:
      return OnMove();
    case WM_NCHITTEST:
      return OnNcHitTest();
    case WM_NCLBUTTONDOWN:
      return OnNcLButtonDown();
    case WM_NCRBUTTONDBLCLK:
      return OnNcRButtonDoubleClick();
    case WM_NCRBUTTONDOWN:
      return OnNcRButtonDown();
    case WM_PAINT:
      return OnPaint();
    case WM_PASTE:
      return OnPaste();
    case WM_SETCURSOR:
      return OnSetCursor();
    case WM_ACTIVATE:
      return OnActivate();
    case WM_ACTIVATEAPP:
      return OnActivateApp();
    case WM_SETFOCUS:
      return OnSetFocus();
    case WM_SIZE:
      return OnSize();
    case WM_SYSCOLORCHANGE:
      return OnSysColorChange();
    case WM_SYSCOMMAND:
      return OnSysCommand();
    case WM_WININICHANGE:
      return OnWinIniChange();
    case WM_TIMER:
      return OnTimer();
    default:
      return HandleRequestMessage();
  }
}

LRESULT ShellAppBase::OnRunQueueAndTimers() {
  core_.ProcessCommands(ProcessMode::Timers);
  core_.ProcessCommands(ProcessMode::Pending);
  return 1;
}

LRESULT ShellAppBase::OnRunQueue() {
  core_.ProcessCommands(ProcessMode::Pending);
  return 1;
}

LRESULT ShellAppBase::OnCreate() {
  mainWindow_ = window_;
  startupMessage_ = RegisterWindowMessageA(GetStartupMessageName());
  startupTicks_ = GetTickCount();
  DragAcceptFiles(window_, TRUE);
  return 1;
}

LRESULT ShellAppBase::OnDestroy() {
  DragAcceptFiles(window_, FALSE);
  PostQuitMessage(0);
  return 1;
}

LRESULT ShellAppBase::OnGetMinMaxInfo() {
  mainWindow_ = window_;
  return Default();
}

// A plain shell only tells the core.
LRESULT ShellAppBase::OnActivate() {
  q7::NoteSessionActivation(instance_, window_, LOWORD(wParam_));
  return Default();
}

// A plain shell's cursor is the core's, or the class cursor.
LRESULT ShellAppBase::OnSetCursor() {
  if (q7::SetSessionCursor(instance_, LOWORD(lParam_), HIWORD(lParam_))) return 1;
  return Default();
}

// Context help, and no dragging of the caption or the borders while the core does not let the window move.
LRESULT ShellAppBase::OnNcLButtonDown() {
  const UINT hitTest = UINT(wParam_);
  if (ContextHelp(hitTest)) return 0;
  const bool border = hitTest >= HTLEFT && hitTest <= HTBOTTOMRIGHT;
  const int move = core_.Commands().move;
  if ((border || hitTest == HTCAPTION) && move && !core_.CommandEnabled(move) && !IsIconic(window_)) return 0;
  return Default();
}

LRESULT ShellAppBase::OnNcRButtonDown() { return ContextHelp(UINT(wParam_)) ? 0 : Default(); }

LRESULT ShellApp::OnCommand() {
  if (auto command =
          components_.Operation<decltype(components::MenuCommand)>(ComponentId::Menus, ComponentOrdinal::MenuCommand)) {
    command(components_.Handle(ComponentId::Menus), LOWORD(wParam_));
  }
  return 1;
}

LRESULT ShellApp::OnEnable() {
  if (auto enable = components_.Operation<decltype(components::PaletteEnable)>(ComponentId::ButtonPalette,
                                                                               ComponentOrdinal::PaletteEnable)) {
    enable(components_.Handle(ComponentId::ButtonPalette), BOOL(wParam_));
  }
  if (auto enable = components_.Operation<decltype(components::PaletteEnable)>(ComponentId::KeyboardPalette,
                                                                               ComponentOrdinal::PaletteEnable)) {
    enable(components_.Handle(ComponentId::KeyboardPalette), BOOL(wParam_));
  }
  return 0;
}

LRESULT ShellApp::OnGetMinMaxInfo() {
  mainWindow_ = window_;
  if (auto limits = components_.Operation<decltype(components::DisplayLimits)>(ComponentId::Display,
                                                                               ComponentOrdinal::DisplayLimits)) {
    limits(components_.Handle(ComponentId::Display), reinterpret_cast<MINMAXINFO*>(lParam_));
  }
  return 1;
}

LRESULT ShellApp::OnMouse() {
  if (auto mouse = components_.Operation<decltype(components::DisplayMouse)>(ComponentId::Display,
                                                                             ComponentOrdinal::DisplayMouse)) {
    mouse(components_.Handle(ComponentId::Display), message_, wParam_, lParam_);
  }
  return 0;
}

LRESULT ShellApp::OnMove() {
  if (auto moved = components_.Operation<decltype(components::DisplayWindowMoved)>(
          ComponentId::Display, ComponentOrdinal::DisplayWindowMoved)) {
    moved(components_.Handle(ComponentId::Display));
  }
  return 0;
}

LRESULT ShellApp::OnNcHitTest() {
  if (auto hit = components_.Operation<decltype(components::WidgetsHitTest)>(ComponentId::Widgets,
                                                                             ComponentOrdinal::WidgetsHitTest)) {
    return hit(components_.Handle(ComponentId::Widgets), window_, lParam_);
  }
  return Default();
}

LRESULT ShellApp::OnSize() {
  if (auto resize = components_.Operation<decltype(components::DisplayResize)>(ComponentId::Display,
                                                                               ComponentOrdinal::DisplayResize)) {
    resize(components_.Handle(ComponentId::Display), UINT(wParam_), LOWORD(lParam_), HIWORD(lParam_));
  }
  return 0;
}

LRESULT ShellApp::OnActivate() {
  if (LOWORD(wParam_) == WA_INACTIVE) {
    if (auto lost = components_.Operation<decltype(components::KeyboardFocusLost)>(
            ComponentId::Keyboard, ComponentOrdinal::KeyboardFocusLost)) {
      lost(components_.Handle(ComponentId::Keyboard));
    }
    if (auto focus = components_.Operation<decltype(components::DisplayFocus)>(ComponentId::Display,
                                                                               ComponentOrdinal::DisplayFocus)) {
      focus(components_.Handle(ComponentId::Display), FALSE);
    }
  }
  return ShellAppBase::OnActivate();
}

LRESULT ShellApp::OnTimer() {
  if (wParam_ != kKeyboardTimer) return 1;
  KillTimer(window_, kKeyboardTimer);
  const BYTE* keys = nullptr;
  if (auto state = components_.Operation<decltype(components::KeyboardState)>(ComponentId::Keyboard,
                                                                              ComponentOrdinal::KeyboardState)) {
    keys = static_cast<const BYTE*>(state(components_.Handle(ComponentId::Keyboard)));
  }
  q7::SessionTimer(instance_, keys);
  return 0;
}

LRESULT ShellApp::OnSetFocus() {
  if (HWND kept = reinterpret_cast<HWND>(INT_PTR(core_.GetNumber(kFocusWindow))); kept && IsWindow(kept)) {
    SetFocus(kept);
    return 1;
  }
  auto widgets = components_.Operation<decltype(components::WidgetsTakeFocus)>(ComponentId::Widgets,
                                                                               ComponentOrdinal::WidgetsTakeFocus);
  if (widgets && widgets(components_.Handle(ComponentId::Widgets))) return 1;
  auto window =
      components_.Operation<decltype(components::DisplayWindow)>(ComponentId::Display, ComponentOrdinal::DisplayWindow);
  if (HWND display = window ? window(components_.Handle(ComponentId::Display)) : nullptr) {
    SetFocus(display);
  } else if (auto take = components_.Operation<decltype(components::DisplayTakeFocus)>(
                 ComponentId::Display, ComponentOrdinal::DisplayTakeFocus)) {
    take(components_.Handle(ComponentId::Display));
  }
  return 1;
}

LRESULT ShellApp::OnKillFocus() {
  if (core_.GetNumber(int(Setting::DocumentState))) {
    if (auto lost = components_.Operation<decltype(components::KeyboardFocusLost)>(
            ComponentId::Keyboard, ComponentOrdinal::KeyboardFocusLost)) {
      lost(components_.Handle(ComponentId::Keyboard));
    }
  }
  if (auto focus = components_.Operation<decltype(components::DisplayFocus)>(ComponentId::Display,
                                                                             ComponentOrdinal::DisplayFocus)) {
    focus(components_.Handle(ComponentId::Display), FALSE);
  }
  return 1;
}

LRESULT ShellApp::OnPaint() {
  if (IsIconic(window_)) return Default();
  auto paint =
      components_.Operation<decltype(components::DisplayPaint)>(ComponentId::Display, ComponentOrdinal::DisplayPaint);
  if (!paint) return Default();
  paint(components_.Handle(ComponentId::Display));
  return 1;
}

LRESULT ShellAppBase::OnClose() {
  if (core_.GetNumber(int(Setting::DocumentState)) == 1 && ole_ && !ole_->CanCloseDocument()) return 0;
  RunCommand(core_.Commands().close, CommandOrigin::Shell, CommandMode::Queued);
  return 0;
}

LRESULT ShellAppBase::OnQueryEndSession() {
  HWND popup = GetLastActivePopup(window_);
  if (popup && popup != window_) {
    SetFocus(popup);
    MessageBeep(MB_ICONINFORMATION);
    for (int flash = 0; flash < 4; ++flash) {
      FlashWindow(popup, TRUE);
      if (flash < 3) Sleep(250);
    }
    return FALSE;
  }
  // A command that is running holds the session until it ends.
  if (!q7::MayEndSession(core_.Processor())) return FALSE;
  core_.SetNumber(kEndingSession, 1);
  return TRUE;
}

LRESULT ShellAppBase::OnEndSession() {
  if (wParam_) {
    q7::NotifySessionEnd(instance_);
  } else {
    core_.SetNumber(kEndingSession, 0);
  }
  return 0;
}

LRESULT ShellApp::OnSysColorChange() {
  dialogs_.Ctl3dColorChange();
  dialogs_.SysColorChange(dialogClient_);
  if (auto changed = components_.Operation<decltype(components::DisplayColoursChanged)>(
          ComponentId::Display, ComponentOrdinal::DisplayColoursChanged)) {
    changed(components_.Handle(ComponentId::Display));
  }
  if (auto changed = components_.Operation<decltype(components::WidgetsColoursChanged)>(
          ComponentId::Widgets, ComponentOrdinal::WidgetsColoursChanged)) {
    changed(components_.Handle(ComponentId::Widgets));
  }
  if (auto changed = components_.Operation<decltype(components::PaletteColoursChanged)>(
          ComponentId::ButtonPalette, ComponentOrdinal::PaletteColoursChanged)) {
    changed(components_.Handle(ComponentId::ButtonPalette));
  }
  return 1;
}

LRESULT ShellApp::OnWinIniChange() {
  const char* section = reinterpret_cast<const char*>(lParam_);
  if (auto changed = components_.Operation<decltype(components::DisplaySettingsChanged)>(
          ComponentId::Display, ComponentOrdinal::DisplaySettingsChanged)) {
    changed(components_.Handle(ComponentId::Display), section && lstrcmpiA(section, "intl") == 0);
  }
  return 1;
}

LRESULT ShellAppBase::OnActivateApp() {
  if (wParam_ == 1) basic_.Activated(window_);
  return Default();
}

// The core first; then the display, which also handles a click over an error; a display without a cursor of its
// own leaves the plain shell's.
LRESULT ShellApp::OnSetCursor() {
  auto cursor = components_.Operation<decltype(components::DisplaySetCursor)>(ComponentId::Display,
                                                                              ComponentOrdinal::DisplaySetCursor);
  if (!cursor) return ShellAppBase::OnSetCursor();
  const UINT hitTest = LOWORD(lParam_);
  const UINT mouseMessage = HIWORD(lParam_);
  if (q7::SetSessionCursor(instance_, hitTest, mouseMessage)) return 1;
  Component* display = components_.Handle(ComponentId::Display);
  if (hitTest == UINT(LOWORD(HTERROR)) && mouseMessage == WM_LBUTTONDOWN) {
    auto errorClick = components_.Operation<decltype(components::DisplayErrorClick)>(
        ComponentId::Display, ComponentOrdinal::DisplayErrorClick);
    if (errorClick && errorClick(display)) return 1;
  } else if (cursor(display, hitTest, mouseMessage)) {
    return 1;
  }
  return Default();
}

LRESULT ShellAppBase::OnMouseActivate() {
  if (LOWORD(lParam_) != HTCLIENT) return 0;
  DWORD owner = 0;
  if (HWND focus = GetForegroundWindow()) GetWindowThreadProcessId(focus, &owner);
  if (owner == GetCurrentProcessId()) return 0;
  if (core_.GetNumber(int(Setting::DocumentState))) {
    SetFocus(window_);
    return 0;
  }
  return MA_ACTIVATEANDEAT;
}

bool ShellAppBase::ContextHelp(UINT hitTest) {
  if (!core_.GetNumber(kContextHelp)) return false;
  for (const HelpTopic& help : kHelpTopics) {
    if (help.hitTest != hitTest) continue;
    core_.SetNumber(kContextHelp, 0);
    core_.ShowHelpTopic(help.topic);
    return true;
  }
  return false;
}

void ShellApp::ClosePopups() {
  if (auto close = components_.Operation<decltype(components::WidgetsClosePopups)>(
          ComponentId::Widgets, ComponentOrdinal::WidgetsClosePopups)) {
    close(components_.Handle(ComponentId::Widgets));
  }
}

LRESULT ShellApp::OnNcLButtonDown() {
  ClosePopups();
  const UINT hitTest = UINT(wParam_);
  const bool border = hitTest >= HTLEFT && hitTest <= HTBOTTOMRIGHT;
  if (!core_.GetNumber(kContextHelp) && border && core_.GetNumber(kSizeLocked)) return 0;
  return ShellAppBase::OnNcLButtonDown();
}

LRESULT ShellApp::OnNcRButtonDown() {
  ClosePopups();
  const UINT hitTest = UINT(wParam_);
  if (core_.GetNumber(kContextHelp) || (hitTest != HTREDUCE && hitTest != HTZOOM) || IsZoomed(window_)) {
    return ShellAppBase::OnNcRButtonDown();
  }
  // The display may keep the cursor off the button that the system would otherwise press.
  if (auto shift = components_.Operation<decltype(components::DisplayButtonShift)>(
          ComponentId::Display, ComponentOrdinal::DisplayButtonShift)) {
    if (const int sideways = shift(components_.Handle(ComponentId::Display), hitTest)) {
      POINT cursor{};
      if (GetCursorPos(&cursor)) SetCursorPos(cursor.x + sideways, cursor.y);
    }
  }
  return 1;
}

LRESULT ShellApp::OnNcRButtonDoubleClick() {
  if (wParam_ != HTCAPTION) return Default();
  if (auto caption = components_.Operation<decltype(components::DisplayCaptionDoubleClick)>(
          ComponentId::Display, ComponentOrdinal::DisplayCaptionDoubleClick)) {
    caption(components_.Handle(ComponentId::Display));
  }
  return 1;
}

LRESULT ShellAppBase::OnChar() {
  const auto character = static_cast<char>(wParam_);
  if (static_cast<unsigned char>(character) < ' ' || core_.GetNumber(kInputLocked)) return 1;
  char text[2] = {character, '\0'};
  const bool busy = core_.ProcessorActive() || core_.GetNumber(kProcessorBusy);
  RunCommand(kTypeCharacter, busy ? CommandOrigin::Shell : CommandOrigin::Window, CommandMode::Queued,
             {reinterpret_cast<intptr_t>(text)});
  return 1;
}

LRESULT ShellApp::OnSysCommand() {
  const WPARAM command = wParam_ & kSystemCommandMask;
  if (core_.GetNumber(kContextHelp)) {
    for (const SystemHelp& help : kSystemHelp) {
      if (help.command != command) continue;
      core_.SetNumber(kContextHelp, 0);
      core_.ShowHelpTopic(help.topic);
      return 0;
    }
  }
  int state = -1;
  switch (command) {
    case SC_MINIMIZE:
      state = 1;
      break;
    case SC_MAXIMIZE:
      if (core_.GetNumber(kSizeLocked)) return 0;
      state = IsZoomed(window_) ? 0 : 2;
      break;
    case SC_RESTORE: {
      state = 0;
      WINDOWPLACEMENT placement{sizeof placement};
      GetWindowPlacement(window_, &placement);
      if (IsIconic(window_) && (placement.flags & WPF_RESTORETOMAXIMIZED)) {
        if (core_.GetNumber(kSizeLocked)) {
          placement.flags &= ~UINT(WPF_RESTORETOMAXIMIZED);
          SetWindowPlacement(window_, &placement);
        } else {
          state = 2;
        }
      }
      break;
    }
    case SC_SIZE:
    case SC_MOVE: {
      RECT before{};
      GetWindowRect(window_, &before);
      const LRESULT result = Default();
      RECT after{};
      GetWindowRect(window_, &after);
      const int move = core_.Commands().move;
      if (move && !EqualRect(&before, &after) && !IsIconic(window_)) {
        RunCommand(move, CommandOrigin::Window, CommandMode::Deferred,
                   {after.left, after.top, after.right - after.left, after.bottom - after.top});
      }
      return result;
    }
    case SC_CLOSE:
      return Default();
    case SC_KEYMENU:
      KeyMenu();
      return Default();
    default:
      return MenuSystemCommand() ? 0 : Default();
  }
  // The window state goes through the core, which may refuse it; then Windows does nothing either.
  const bool changeable = q7::CanChangeSetting(core_.Application(), UINT(Setting::WindowState)) == 1;
  RunCommand(core_.Commands().setNumber, CommandOrigin::Window,
             changeable ? CommandMode::Deferred : CommandMode::Queued, {int(Setting::WindowState), state});
  return changeable ? Default() : 0;
}

// A component that keeps state across the menu's own loop hears of the menu that a key opens.
void ShellApp::KeyMenu() {
  FARPROC* table = q7::GetCallbackTable(instance_);
  const auto routine =
      table
          ? reinterpret_cast<q7::KeyMenuRoutine>(reinterpret_cast<void (*)()>(table[size_t(q7::CallbackSlot::KeyMenu)]))
          : nullptr;
  if (!routine) return;
  BYTE* keys = nullptr;
  if (auto state = components_.Operation<decltype(components::KeyboardState)>(ComponentId::Keyboard,
                                                                              ComponentOrdinal::KeyboardState)) {
    keys = static_cast<BYTE*>(state(components_.Handle(ComponentId::Keyboard)));
  }
  const q7::WindowMessage message{mainWindow_, message_, wParam_, lParam_};
  routine(keys, &message);
}

// A command that a component put on the system menu runs as the menus' own.
bool ShellApp::MenuSystemCommand() {
  auto command =
      components_.Operation<decltype(components::MenuCommand)>(ComponentId::Menus, ComponentOrdinal::MenuCommand);
  return command && command(components_.Handle(ComponentId::Menus), UINT(wParam_));
}

LRESULT ShellApp::OnInitMenuPopup() {
  if (auto opening = components_.Operation<decltype(components::MenuPopupOpening)>(
          ComponentId::Menus, ComponentOrdinal::MenuPopupOpening)) {
    opening(components_.Handle(ComponentId::Menus), reinterpret_cast<HMENU>(wParam_));
  }
  return 0;
}

LRESULT ShellApp::OnMenuSelect() {
  auto show = components_.Operation<decltype(components::DisplayStatusText)>(ComponentId::Display,
                                                                             ComponentOrdinal::DisplayStatusText);
  auto restore = components_.Operation<decltype(components::DisplayRestoreStatus)>(
      ComponentId::Display, ComponentOrdinal::DisplayRestoreStatus);
  Component* display = components_.Handle(ComponentId::Display);
  if (HIWORD(wParam_) == kMenuClosed && lParam_ == 0) {
    if (menuHelpShown_ && restore) restore(display, std::exchange(menuHelpToken_, 0));
    menuHelpShown_ = false;
    return 0;
  }
  if (core_.GetNumber(kPopupsCloseOnMenus)) {
    if (auto close = components_.Operation<decltype(components::WidgetsClosePopups)>(
            ComponentId::Widgets, ComponentOrdinal::WidgetsClosePopups)) {
      close(components_.Handle(ComponentId::Widgets));
    }
  }
  auto help =
      components_.Operation<decltype(components::MenuHelpText)>(ComponentId::Menus, ComponentOrdinal::MenuHelpText);
  char text[components::kMenuHelpTextSize] = {};
  if (help) help(components_.Handle(ComponentId::Menus), LOWORD(wParam_), HIWORD(wParam_), text, sizeof text);
  if (!show) return 0;
  const UINT_PTR token = show(display, text);
  if (!menuHelpShown_) {
    menuHelpToken_ = token;
    menuHelpShown_ = true;
  } else if (restore) {
    // Only the text from before the menu opened is put back.
    restore(nullptr, token);
  }
  return 0;
}

LRESULT ShellAppBase::OnDropFiles() {
  auto drop = reinterpret_cast<HDROP>(wParam_);
  if (core_.GetNumber(kInputLocked)) {
    DragFinish(drop);
  } else {
    OpenDroppedFiles(drop);
  }
  return 0;
}

void ShellAppBase::OpenDroppedFiles(HDROP drop) {
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The whole name, however long: a name cut short would open another file.
    const UINT length = DragQueryFileA(drop, i, nullptr, 0);
    std::string name(std::max<size_t>(length + 1, kDroppedNameRoom), '\0');
    DragQueryFileA(drop, i, name.data(), UINT(name.size()));
    name.resize(length);
    OpenFileByKind(name, CommandOrigin::Shell);
  }
  DragFinish(drop);
}

LRESULT ShellAppBase::OnClear() { return OnClipboardCommand(kClear); }
LRESULT ShellAppBase::OnCopy() { return OnClipboardCommand(kCopy); }
LRESULT ShellAppBase::OnCut() { return OnClipboardCommand(kCut); }
LRESULT ShellAppBase::OnPaste() { return OnClipboardCommand(kPaste); }

LRESULT ShellAppBase::OnClipboardCommand(int command) {
  RunCommand(command, CommandOrigin::Shell, CommandMode::Queued);
  return 1;
}

void ShellAppBase::OpenFileByKind(const std::string& name, CommandOrigin origin) {
  const CommandIds ids = core_.Commands();
  if (base::EndsWithIgnoringCase(name, kScriptExtension)) {
    RunCommand(ids.runScript, CommandOrigin::Shell, CommandMode::Queued,
               {reinterpret_cast<intptr_t>(name.c_str()), reinterpret_cast<intptr_t>(""), 0});
    return;
  }
  int kind = kPlainFile;
  const size_t dot = name.rfind('.');
  const size_t slash = name.find_last_of("\\/");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    // The kind is told by the three characters after the dot, as short names keep them.
    const std::string extension = base::ToUpper(name.substr(dot + 1, kKindCharacters));
    for (const FileKind& row : kFileKinds) {
      if (extension == row.extension) kind = row.kind;
    }
  }
  RunCommand(ids.openFile, origin, CommandMode::Queued, {kind, reinterpret_cast<intptr_t>(name.c_str())});
}

// The core parses the text into a command and its words. A command that must wait behind a running one takes copies
// of its texts into the queue, so the parsed command may be freed at once.
bool ShellAppBase::RunCommandText(const std::string& text) {
  const Core::CommandObject command = core_.ParseCommandText(text);
  if (!command) return false;
  intptr_t words[q7::kCommandWords] = {};
  for (int i = 0; i < q7::kCommandWords; ++i) {
    words[i] = core_.CommandObjectWord(command, i * int(sizeof(intptr_t)));
  }
  core_.RunCommand(core_.CommandObjectId(command), CommandOrigin::Shell, CommandMode::Queued, words);
  core_.FreeCommandObjects(command);
  return true;
}

void ShellApp::ProcessCommandLine() {
  for (const CommandLineWord& word : SecondPassWords(commandLine_)) {
    switch (word.kind) {
      case CommandLineWord::Kind::File:
        OpenFileByKind(word.text, CommandOrigin::Internal);
        break;
      case CommandLineWord::Kind::PrintOff:
        core_.SetNumber(kPrintOnStart, 0);
        break;
      case CommandLineWord::Kind::Command:
        if (!RunCommandText(word.text)) return;
        break;
      case CommandLineWord::Kind::Unknown:
        // The message names the switch, so that the user sees which word was taken amiss.
        if (q7::CoreMessage* message = q7::FormatCoreMessage(kUnknownSwitchError / 1000, kUnknownSwitchError % 1000,
                                                             MB_ICONEXCLAMATION, 1, UINT_PTR(word.text.c_str()), 0)) {
          q7::ShowCoreMessage(instance_, mainWindow_, message);
        }
        return;
    }
  }
}

LRESULT ShellApp::HandleRequestMessage() {
  if (requestA_ && message_ == requestA_) {
    switch (wParam_) {
      case kSessionUpdate:
        q7::UpdateSession(instance_);
        if (auto changed = components_.Operation<decltype(components::DisplaySettingsChanged)>(
                ComponentId::Display, ComponentOrdinal::DisplaySettingsChanged)) {
          changed(components_.Handle(ComponentId::Display), TRUE);
        }
        break;
      case kCountInstances:
        core_.SetNumber(kInstanceCount, int(q7::CountInstances(record_->sessionKind)));
        break;
      case kSessionNotice:
        q7::NoteSessionSetting(instance_, lParam_);
        break;
      default:
        break;
    }
    return 1;
  }
  if (requestB_ && message_ == requestB_) return HandleRequestB();
  if (startupMessage_ && message_ == startupMessage_) return LRESULT(startupTicks_);
  if (basic_.Message() && message_ == basic_.Message()) return basic_.Dispatch(wParam_, lParam_);
  if (message_ == WM_EXITSIZEMOVE && core_.GetNumber(int(Setting::DocumentState))) {
    if (HWND top = reinterpret_cast<HWND>(INT_PTR(core_.GetNumber(int(Setting::TopWindow)))); top && IsWindow(top)) {
      RECT frame{};
      GetWindowRect(top, &frame);
      const LONG bytes[] = {frame.left, frame.top, frame.right, frame.bottom};
      core_.SetBinary(int(Setting::WindowRectangle), {reinterpret_cast<const uint8_t*>(bytes), sizeof bytes});
    }
  }
  if (message_ == kBrowserQuitMessage && ole_) {
    ole_->NotifyDocument(lParam_);
    return 0;
  }
  return Default();
}

}  // namespace hostsession::shell
