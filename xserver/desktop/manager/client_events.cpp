/*
 * Carries what X clients say through properties and client messages over to Windows, and requests
 * to close back to the clients. A changed name becomes the title of a Windows window if it belongs
 * to a top-level window or to the client inside its frame. Much depends on who manages the
 * windows: iconify requests are served here only when Windows does, and icon windows are named
 * only when it does not.
 */
#include "xserver/desktop/manager/client_events.h"

#include "base/text.h"
#include "base/win/window.h"
#include "xserver/core/events/delivery.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/desktop/clipboard/text_conversion.h"
#include "xserver/desktop/clipboard/to_windows.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/manager/hints.h"
#include "xserver/desktop/manager/window_manager.h"
#include "xserver/gdi/color/foreground_palette.h"

namespace xserver {
namespace {

// Falls back to WM_NAME when the icon name is missing or empty. The result may be null, and a null
// property counts as empty text here.
const PropertyRec* NameOf(WindowRec& window, bool iconic) {
  const PropertyRec* iconName = iconic ? FindToplevelProperty(XA_WM_ICON_NAME, window) : nullptr;
  return TextOfProperty(iconName).empty() ? FindToplevelProperty(XA_WM_NAME, window) : iconName;
}

void SetTitleFromProperty(HWND hwnd, const PropertyRec* name) {
  // The empty check comes first because it also covers a null `name`, which the type check would
  // dereference.
  if (TextOfProperty(name).empty() || !IsTextType(name->type)) return;
  const std::string title{base::TrimRight(SelectionTextToWindows(*name), "\r\n")};
  // A window is named at its map too; the same title again would only redraw the caption.
  if (win::WindowText(hwnd) != title) SetWindowTextA(hwnd, title.c_str());
}

// Whether its name is the title of a Windows window: its own, or its frame's.
bool NamesWindowsWindow(WindowRec& window) {
  WindowRec* top = ChildTowards(*RootWindow(), window);
  return top && IsTopLevel(*top) && (top == &window || FindClientWindow(*top) == &window);
}

// A window manager's icons have Windows windows, and so task-bar buttons, that need a title.
void NameIconWindow(WindowRec& window, const PropertyRec& property) {
  const WmStateProperty state = ReadWmState(&property);
  if (WindowsManages() || state.state != WmState::Iconic) return;
  // The id comes from a property, so it may name no window or an inner one. An icon with a WM_NAME
  // of its own keeps that title.
  const WindowRec* icon = LookupIDByType(state.iconWindow, kWindowResource);
  if (icon && IsTopLevel(*icon) && !FindProperty(*icon, XA_WM_NAME))
    SetTitleFromProperty(HwndOf(*icon), NameOf(window, true));
}

}  // namespace

void HandleClientMessage(const EventRec& event) {
  if (event.type == EventType::SelectionNotify) return HandleSelectionNotify(event.As<SelectionNotifyEvent>());
  if (event.type != EventType::ClientMessage || !WindowsManages()) return;
  const auto& message = event.As<ClientMessageEvent>();
  if (message.messageType != XA_WM_CHANGE_STATE || WmState{message.data[0]} != WmState::Iconic) return;
  const WindowRec* window = LookupIDByType(message.window, kWindowResource);
  // Posted rather than sent, so the window is minimised from the message loop and not in the
  // middle of handling the client's event.
  if (window && IsTopLevel(*window) && window->mapped) PostMessageA(HwndOf(*window), WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void WindowPropertyChanged(WindowRec& window, PropertyRec& property) {
  if (property.name == XA_WM_NAME || property.name == XA_WM_ICON_NAME) UpdateTitleAndKind(window);
  if (property.name == XA_WM_STATE) NameIconWindow(window, property);
  if (property.name == XA_WM_COLORMAP_WINDOWS && !ScreenWindowMode() && WindowsManages()) gdiColormapWindowChanged();
  if (!window.parent) RecogniseManagerByRootProperty(property.name);
  PutSelectionIntoClipboard(property);
  frontendLink.NotifyCaptureDialog();
}

void UpdateTitleAndKind(WindowRec& window) {
  if (window.windowMode == WindowMode::Foreign) return;
  const bool iconic =
      window.parent && (HasState(window, WindowState::Iconic) || HasState(window, WindowState::MinimizeRequested));
  if (NamesWindowsWindow(window)) SetTitleFromProperty(HwndOf(window), NameOf(window, iconic));

  // Read from the window itself, whether or not it gave a title above, so the name of an inner
  // window is looked at too.
  const std::string_view name = TextOfProperty(FindProperty(window, XA_WM_NAME));
  if (name == "xbench" || name == "XEngine") MarkAsBenchmark(window);
  RecogniseManagerByName(name);
}

void SendProtocolMessage(WindowRec& window, Atom protocol) {
  DeliverEvents(
      window,
      ClientMessageEvent{
          .format = 32, .window = window.id, .messageType = XA_WM_PROTOCOLS, .data = {protocol, GetTimeInMillis()}});
}

CloseResult CloseTopLevel(WindowRec& topLevel) {
  WindowRec* window = FindClientWindow(topLevel);
  if (!window) return CloseResult::NothingDone;
  if (WindowHasProtocol(*window, XA_WM_DELETE_WINDOW)) {
    // Done means only that the client was asked; it may still keep the window open.
    SendProtocolMessage(*window, XA_WM_DELETE_WINDOW);
    return CloseResult::Done;
  }
  // What is left is to end the client's connection, which takes its other windows with it, so the
  // backdrop is spared.
  if (window == desktopState.backdrop) return CloseResult::NothingDone;
  CloseDownClient(*ClientOf(window->id));
  return CloseResult::Done;
}

}  // namespace xserver
