#include "xserver/desktop/manager/window_manager.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/scope_guard.h"
#include "xserver/core/connection/client_io.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/events/selection_masks.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/resources/atoms.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/windows/mapping.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/desktop/manager/focus_bridge.h"
#include "xserver/desktop/manager/hints.h"

namespace xserver {
namespace {

struct Signature {
  std::string_view text;
  WmKind kind;
  bool prefix = false;
};
constexpr Signature kWindowNames[] = {
    {"mwm", WmKind::Mwm},   {"TWM Icon Manager", WmKind::Twm}, {"vuewm", WmKind::Vuewm},
    {"dtwm", WmKind::Dtwm}, {"Fvwm", WmKind::Fvwm, true},      {"pmwm", WmKind::Pmwm, true},
};
constexpr Signature kRootProperties[] = {
    {"_SUN_WM_PROTOCOLS", WmKind::Olwm},
    {"DEC_WM_DECORATION_GEOMETRY", WmKind::Dxwm},
    {"GWM_RUNNING", WmKind::Gwm},
    {"LUMWM_RUNNING", WmKind::Local},
};

// Resources of the manager's client, whose deletion says that it has stopped managing, or has closed.
struct Marker {
  ResourceType<ClientRec> type;
  XID id = kNone;

  void Attach(ClientRec& client) {
    id = FakeClientID(client.index);
    AddResource(id, type, &client);
  }
};

Marker managing;
Marker connected;
Marker successor;  // of the client that waits for the local manager to end
Mask successorMask = 0;

void SetKind(WmKind kind) {
  desktop.wmKind = kind;
  if (XWindowManagerRuns()) clientTable.slots[windowManagement.wmClientIndex]->wmKind = kind;
  frontendLink.RefreshAboutBoxList();
}

void ReleaseIconWindows() {
  if (ScreenWindowMode() || !RootWindow()) return;
  for (WindowRec* window : ChildrenOf(*RootWindow())) {
    const WmStateProperty state = ReadWmState(FindToplevelProperty(XA_WM_STATE, *window));
    if (state.state == WmState::Iconic && IsIconic(HwndOf(*window)))
      SendMessageA(HwndOf(*window), WM_SYSCOMMAND, SC_RESTORE, 0);
    for (const XID id : {state.iconWindow, WmHintsOf(*window).iconWindow}) {
      WindowRec* icon = LookupIDByType(id, kWindowResource);
      if (icon && icon != window && window->mapped) UnmapWindow(*icon);
    }
  }
}

void AnnounceNoManager() {
  windowManagement.wmClientIndex = frontendState.permissions.decorations ? kNoWindowManager : kUndecorated;
  SetKind(ScreenWindowMode() ? WmKind::None : WmKind::Desktop);
  if (ScreenWindowMode()) return;
  ChangeWindowProperty(
      *RootWindow(),
      {.name = XA_ZYV_WM_RUNNING, .type = XA_STRING, .data = base::AsBytes(*NameForAtom(XA_ZYV_WM_RUNNING))});
}

void WindowManagerGone(ClientRec&, XID) {
  managing.id = kNone;
  AnnounceNoManager();
  ReleaseIconWindows();
  if (!dispatchState.Ending()) FocusFromWin32Window(GetForegroundWindow());
}

void GrantRedirect(ClientRec& client) {
  FreeResource(successor.id);
  EventSelectForWindow(*RootWindow(), client, successorMask);
  AttendClient(client);
  DetectWindowManager();
}

void WindowManagerClientGone(ClientRec& manager, XID id) {
  if (id != connected.id) return;  // it had handed over to another already
  connected.id = kNone;
  EventSelectForWindow(*RootWindow(), manager, 0);
  if (managing.id != kNone) FreeResource(managing.id);
  if (dispatchState.Ending()) return;

  if (ClientRec* waiting = LookupIDByType(successor.id, successor.type)) {
    GrantRedirect(*waiting);
  } else if (SettingOn(Setting::StartWindowManager) &&
             (clientTable.nClients > 0 || SettingOn(Setting::KeepRunningAfterLastClient))) {
    frontendHooks.StartWindowManagerTimer();
  }
}

void AdoptManager(OtherClient& selection) {
  ClientRec& client = *ClientOf(selection.resource);
  windowManagement.wmClientIndex = client.index;
  SetKind(desktop.wmKind == WmKind::None || desktop.wmKind == WmKind::Desktop ? WmKind::Unknown : desktop.wmKind);
  DeleteProperty(*RootWindow(), XA_ZYV_WM_RUNNING);
  managing.Attach(client);
  if (ClientIndexOf(connected.id) != client.index) connected.Attach(client);

  // The server's own maps and unmaps are not to be redirected.
  const base::ScopedValue notRedirecting{selection.mask, selection.mask & ~EventMask::SubstructureRedirect};
  ReleaseIconWindows();
}

}  // namespace

void InitWindowManagerResources() {
  managing = {CreateNewResourceType(WindowManagerGone)};
  connected = {CreateNewResourceType(WindowManagerClientGone)};
  successor = {CreateNewResourceType<ClientRec>([](ClientRec&, XID) { successor.id = kNone; })};
}

void BeginWithoutWindowManager() {
  windowManagement = {};
  AnnounceNoManager();
}

void DetectWindowManager() {
  WindowRec& root = *RootWindow();
  if (XWindowManagerRuns()) {
    const ClientRec& manager = *clientTable.slots[windowManagement.wmClientIndex];
    if (!(EventMaskForClient(root, manager) & EventMask::SubstructureRedirect)) FreeResource(managing.id);
    return;
  }
  for (OtherClient& selection : root.optional->otherClients) {
    if (selection.mask & EventMask::SubstructureRedirect) return AdoptManager(selection);
  }
}

void RecogniseManagerByName(std::string_view name) {
  if (desktop.wmKind != WmKind::Unknown) return;
  for (const auto& [text, kind, prefix] : kWindowNames) {
    if (prefix ? name.starts_with(text) : name == text) return SetKind(kind);
  }
}

void RecogniseManagerByRootProperty(Atom name) {
  const auto found = std::ranges::find(kRootProperties, *NameForAtom(name), &Signature::text);
  if (found != std::end(kRootProperties)) SetKind(found->kind);
}

bool DeferRedirectSelection(ClientRec& client, Mask mask) {
  if (!SettingOn(Setting::AllowWindowManagerHandover) || !XWindowManagerRuns()) return false;
  if (desktop.wmKind != WmKind::Local || successor.id != kNone) return false;
  successor.Attach(client);
  successorMask = mask;
  frontendHooks.StopLocalWindowManager();
  IgnoreClient(client);
  ClientRec& manager = *clientTable.slots[windowManagement.wmClientIndex];
  AttendClient(manager);
  // It must be able to finish while the newcomer, which is no longer read, holds the server. A grab here is
  // enforced wherever the sockets are chosen, so lending it the grab for the one call would not be enough.
  if (GrabInProgress() != 0) MakeClientGrabImpervious(manager);
  return true;
}

bool SetRootIconSizeHints(bool admitManagers) {
  WindowRec& root = *RootWindow();
  if (admitManagers) {
    DeleteProperty(root, XA_WM_ICON_SIZE);
    EventSelectForWindow(root, ServerClient(), root.eventMask & ~EventMask::SubstructureRedirect);
    return true;
  }
  if (XWindowManagerRuns()) return false;
  constexpr uint32_t kSmallestIcon = 32;
  uint32_t spacing = kSmallestIcon;
  SystemParametersInfoA(SPI_ICONHORIZONTALSPACING, 0, &spacing, 0);
  const uint32_t sizes[] = {kSmallestIcon, kSmallestIcon, spacing, spacing, 1, 1};
  ChangeWindowProperty(root,
                       {.name = XA_WM_ICON_SIZE, .type = XA_WM_ICON_SIZE, .format = 32, .data = BytesOfList(sizes)});
  EventSelectForWindow(root, ServerClient(), EventMask::SubstructureRedirect);
  return true;
}

}  // namespace xserver
