// The framework's component libraries as the shell sees them. Every library is built from the same source: it makes
// and deletes its component, and takes the calls that the shell forwards to the component that owns a concern.
// None of them emulates a terminal; the display shows an empty session window and the menus a menu bar whose items
// run the core's commands.
#pragma once

#include <windows.h>

#include <oaidl.h>

namespace hostsession::components {

struct Component;

// The component libraries, in the order in which a session creates them.
enum class ComponentKind {
  EmulationApplication,
  Widgets,
  Menus,
  Keyboard,
  StatusBar,
  Display,
  ButtonPalette,
  Connections,
  Dressing,
  KeyboardPalette,
  Printing,
  Terminal,
  TransferDialogs,
  Transfer,
  Dde,
  Extensions,
  // The BASIC-engine server, which is no component of the session's order.
  BasicServer,
};

// The operations that the shell forwards to a component, by the ordinals through which it binds them; every
// component library's export table lists them in this order.
enum class ComponentOrdinal : WORD {
  DisplayWindowMoved = 100,
  DisplayResize,
  DisplayFocus,
  DisplayPaint,
  DisplayMouse,
  DisplayLimits,
  DisplaySetCursor,
  DisplayColoursChanged,
  DisplaySettingsChanged,
  DisplayWindow,
  DisplayTakeFocus,
  DisplayStatusText,
  DisplayRestoreStatus,
  KeyboardFocusLost,
  KeyboardState,
  PaletteEnable,
  PaletteColoursChanged,
  MenuBar,
  MenuCommand,
  MenuPopupOpening,
  MenuHelpText,
  WidgetsHitTest,
  WidgetsClosePopups,
  WidgetsTakeFocus,
  WidgetsColoursChanged,
  DisplayCaptionDoubleClick,
  DisplayButtonShift,
  DisplayErrorClick,
};

// The BASIC-engine server's operations, by the ordinals through which the shell binds them; its export table lists
// them in this order.
enum class BasicOrdinal : WORD {
  Create = 1,
  Delete,
  Message,
  Dispatch,
  Activated,
  ErrorObject,
  ReportError,
  LastError,
  AbortScript,
  Signal,
};

// The menu bar's items run the core command of their id.
inline constexpr UINT kMenuHelpTextSize = 164;

extern "C" {

// Exported by ordinal only: 1, or 2 for the keyboard, keyboard palette, printing and terminal libraries, 90 for the
// transfer dialogs; the next ordinal deletes. The third argument is the menus' start-up message number, and the
// libraries that take only the instance ignore the others.
Component* WINAPI CreateComponent(DWORD instance, HWND mainWindow, UINT startupMessage);
void WINAPI DeleteComponent(Component* component);

// The display.
void WINAPI DisplayWindowMoved(Component* display);
void WINAPI DisplayResize(Component* display, UINT kind, int width, int height);
void WINAPI DisplayFocus(Component* display, BOOL focused);
void WINAPI DisplayPaint(Component* display);
void WINAPI DisplayMouse(Component* display, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI DisplayLimits(Component* display, MINMAXINFO* limits);
// Nonzero when the display set the cursor.
BOOL WINAPI DisplaySetCursor(Component* display, UINT hitTest, UINT mouseMessage);
void WINAPI DisplayColoursChanged(Component* display);
void WINAPI DisplaySettingsChanged(Component* display, BOOL locale);
HWND WINAPI DisplayWindow(Component* display);
void WINAPI DisplayTakeFocus(Component* display);
// Shows a text on the status line and returns a token for the text it replaced.
UINT_PTR WINAPI DisplayStatusText(Component* display, const char* text);
void WINAPI DisplayRestoreStatus(Component* display, UINT_PTR token);
// A right double click on the main window's caption.
void WINAPI DisplayCaptionDoubleClick(Component* display);
// A right click on the minimise or maximise button (the hit-test) of a window that is not maximised: how far the
// cursor moves sideways, 0 for not at all.
int WINAPI DisplayButtonShift(Component* display, UINT hitTest);
// A click on the main window while it is disabled (a dialog of the session holds the input); TRUE when the display
// brought that dialog to the front.
BOOL WINAPI DisplayErrorClick(Component* display);

// The keyboard and its palette.
void WINAPI KeyboardFocusLost(Component* keyboard);
void* WINAPI KeyboardState(Component* keyboard);
void WINAPI PaletteEnable(Component* palette, BOOL enabled);
void WINAPI PaletteColoursChanged(Component* palette);

// The menus.
HMENU WINAPI MenuBar(Component* menus);
// Nonzero when the id was a menu command.
BOOL WINAPI MenuCommand(Component* menus, UINT id);
void WINAPI MenuPopupOpening(Component* menus, HMENU popup);
// The status-line help of a menu item; nonzero when it has one.
BOOL WINAPI MenuHelpText(Component* menus, UINT id, UINT flags, char* buffer, UINT size);

// The widgets.
LRESULT WINAPI WidgetsHitTest(Component* widgets, HWND window, LPARAM point);
void WINAPI WidgetsClosePopups(Component* widgets);
BOOL WINAPI WidgetsTakeFocus(Component* widgets);
void WINAPI WidgetsColoursChanged(Component* widgets);

// The BASIC-engine server. It serves the session's script command, holds the session's internal automation object,
// through which scripts reach the session, and keeps the errors that the object reports.
Component* WINAPI BasicCreate(DWORD instance, HWND mainWindow, IDispatch* automation);
void WINAPI BasicDelete(Component* server, UINT flags);
// The window message by which the engine asks the shell; 0 without a server.
UINT WINAPI BasicMessage(Component* server);
LRESULT WINAPI BasicDispatch(Component* server, WPARAM wParam, LPARAM lParam);
void WINAPI BasicActivated(Component* server, HWND mainWindow);
// The error object of the instance's running script, null without a server.
Component* WINAPI BasicErrorObject(DWORD instance);
void WINAPI BasicReportError(Component* errors, int error);
int WINAPI BasicLastError(Component* errors);
void WINAPI BasicAbortScript(DWORD instance);
void WINAPI BasicSignal(DWORD instance, int signal, int code);

}  // extern "C"

}  // namespace hostsession::components
