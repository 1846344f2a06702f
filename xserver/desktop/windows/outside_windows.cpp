/*
 * Builds X windows for windows of other programs. From the given handle it walks up to the
 * top-level window, then works inward, giving each window that has no X window yet one inside that
 * of its parent. The handle reaches AdoptOutsideWindow through beingWrapped, set around the
 * ordinary CreateXWindow call. chains holds the top-level handles, by which ReleaseOutsideChain
 * knows the windows it has to clean up after.
 */
#include "xserver/desktop/windows/outside_windows.h"

#include <set>

#include "base/scope_guard.h"
#include "base/win/window.h"
#include "xserver/companions/desktop_watch/desktop_watch.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/windows/mapping.h"
#include "xserver/core/windows/window_lifetime.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/windows/coordinates.h"
#include "xserver/desktop/windows/native_window.h"

namespace xserver {
namespace {

constexpr size_t kMaxChains = 10;
// Counts the innermost window too, and bounds the walk up.
constexpr size_t kMaxChainLength = 50;

std::set<HWND> chains;  // by their top-level windows
HWND beingWrapped = nullptr;

// From the top-most to the innermost.
std::vector<HWND> ChainOf(HWND innermost) {
  std::vector<HWND> chain{innermost};
  // Without WS_CHILD, GetParent can return the owner, which does not contain the window, so the
  // style ends the walk first.
  while (chain.size() < kMaxChainLength && (GetWindowLongA(chain.front(), GWL_STYLE) & WS_CHILD)) {
    const HWND parent = GetParent(chain.front());
    if (!parent || parent == GetDesktopWindow()) break;
    // Parents go in front: {button} becomes {panel, button}, then {frame, panel, button}.
    chain.insert(chain.begin(), parent);
  }
  return chain;
}

WindowRec* CreateWindowForHwnd(XID id, HWND hwnd, WindowRec& parent, ClientRec& client) {
  // Its windows would belong to nobody.
  if (client.clientGone) return nullptr;
  // Screen coordinates, from which the parent's origin is taken: a left edge at 300 in a parent at
  // 100 gives x = 200. An empty area becomes 1 by 1, because X refuses windows of zero size.
  const RECT area = ClientRectOnScreen(hwnd);
  const VisualID groupVisual = appGroupHooks.RootVisual(client);
  // A visual other than the parent's needs a colormap of its own, as the parent's would not match.
  const bool ownColormap = groupVisual != kNone && groupVisual != parent.Visual();
  // In the order of the mask bits: the colormap comes last and is left out when the parent's will
  // do.
  const uint32_t values[] = {parent.screen->whitePixel, appGroupHooks.DefaultColormap(client)};
  const base::ScopedValue wrapping{beingWrapped, hwnd};
  WindowRec* window = CreateXWindow({.id = id,
                                     .x = area.left - parent.x,
                                     .y = area.top - parent.y,
                                     .width = static_cast<uint16_t>(std::max(win::Width(area), 1)),
                                     .height = static_cast<uint16_t>(std::max(win::Height(area), 1)),
                                     .windowClass = WindowClass::InputOutput,
                                     .visual = groupVisual,
                                     .mask = WindowAttribute::BackPixel | (ownColormap ? WindowAttribute::Colormap : 0),
                                     .values = std::span{values}.first(ownColormap ? 2 : 1)},
                                    parent, client)
                          .window;
  return window && AddResource(id, kWindowResource, window) ? window : nullptr;
}

void SetEmbedWindowProperty(WindowRec& window) {
  // Window handles have 32 significant bits, so they fit a format 32 property on 64-bit Windows
  // too.
  const uint32_t handle = HandleToULong(HwndOf(window));
  ChangeWindowProperty(window, {.name = XA_EMBEDWIN, .type = XA_WINDOW, .format = 32, .data = BytesOf(handle)});
}

}  // namespace

Status CreateWindowsForHwndChain(XID id, ClientRec& client, HWND outside) {
  if (!IsWindow(outside)) return client.Fail(BadWindow, HandleToULong(outside));
  const std::vector<HWND> chain = ChainOf(outside);
  if (chains.size() < kMaxChains) chains.insert(chain.front());

  WindowRec* parent = RootWindow();
  for (const HWND hwnd : chain) {
    // A window met in an earlier chain keeps its X window, so chains can share their outer part.
    WindowRec* window = LookupWindowByHwnd(hwnd);
    if (!window) {
      const bool topMost = hwnd == chain.front();
      // The server owns the top-most window, so it does not go away with the client that asked for
      // it.
      ClientRec& owner = topMost ? ServerClient() : client;
      window = CreateWindowForHwnd(hwnd == outside ? id : FakeClientID(owner.index), hwnd, *parent, owner);
      if (!window) return BadAlloc;
      if (topMost) SetEmbedWindowProperty(*window);
      desktop_watch::FollowWindow(hwnd);
    }
    MapWindow(*window, client);
    parent = window;
  }
  return Success;
}

bool AdoptOutsideWindow(WindowRec& window) {
  if (!beingWrapped) return false;
  // Override-redirect keeps a window manager from intercepting the mapping.
  window.windowMode = WindowMode::Foreign;
  window.overrideRedirect = true;
  NewWindowPrivate(window);
  AttachHwnd(window, beingWrapped, {});
  return true;
}

void ReleaseOutsideChain(HWND topLevel) {
  const WindowRec* window = chains.erase(topLevel) ? LookupWindowByHwndNoCheck(topLevel) : nullptr;
  if (!window || !WindowLacksOwnHwnd(*window)) return;
  // Closing the clients may free the window, so just its id is kept, and looked up again at the
  // end.
  const XID id = window->id;
  // Collected first, because closing a client changes the list of children; the set names each
  // owner once.
  std::set<int> owners;
  for (const WindowRec* child : ChildrenOf(*window)) owners.insert(ClientIndexOf(child->id));
  for (const int index : owners) {
    if (ClientRec* owner = clientTable.slots[index]; owner && !owner->IsServer()) CloseDownClient(*owner);
  }
  if (LookupIDByType(id, kWindowResource)) FreeResource(id);
}

void ForgetOutsideChains() { chains.clear(); }

}  // namespace xserver
