/*
 * Shows and hides windows and keeps clip lists, exposures and save-unders in step with that. A
 * window's `mapped` flag is its own state, `realized` also needs its ancestors mapped, and
 * `viewable` leaves out InputOnly windows. Mapping passes the permission, redirection and hook
 * checks, sets the flag, realizes the subtree and revalidates what was marked. Unmapping marks the
 * affected windows while the old state still stands, then clears the flags and validates. The
 * functions for all children collect the marks in a loop and validate once at the end.
 */
#include "xserver/core/windows/mapping.h"

#include "xserver/core/events/selection_masks.h"
#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/support/nesting.h"
#include "xserver/core/windows/redirection.h"
#include "xserver/core/windows/revalidation.h"
#include "xserver/core/windows/window_tree.h"

namespace xserver {
namespace {

// Call it only when the parent of `top` is realized. An unmapped window cuts off its whole
// subtree, which stays unrealized even where descendants are mapped.
void RealizeTree(WindowRec& top) {
  TraverseTree(top, [](WindowRec& window) {
    if (!window.mapped) return Walk::SkipChildren;
    window.realized = true;
    window.viewable = window.windowClass == WindowClass::InputOutput;
    if (window.saveUnder) ++backingStorePolicy.numSaveUndersViewable;
    window.screen->RealizeWindow(window);
    return Walk::Children;
  });
}

// `top` is the window that is being unmapped.
void SaveContents(WindowRec& window, const WindowRec& top) {
  if (!window.backStorage) return;
  // Lives until the function returns, so the depth is raised during SaveDoomedAreas, and only when
  // a top-level is going away.
  std::optional<Nesting> saving;
  if (top.windowMode == WindowMode::TopLevel) saving.emplace(windowManagement.doomedAreaSaveDepth);
  window.screen->SaveDoomedAreas(window, window.clipList, 0, 0);
}

void UnrealizeTree(WindowRec& top, bool fromConfigure) {
  TraverseTree(top, [&](WindowRec& window) {
    if (!window.realized) return Walk::SkipChildren;
    window.realized = false;
    window.visibility = Visibility::NotViewable;
    window.screen->UnrealizeWindow(window);
    DeleteWindowFromAnyEvents(window, false);
    // Reads the old flag and clears it in one step, so the work below is done only for windows
    // that were viewable.
    if (std::exchange(window.viewable, false)) {
      if (window.saveUnder) --backingStorePolicy.numSaveUndersViewable;
      SaveContents(window, top);
      window.screen->MarkUnrealizedWindow(window, top, fromConfigure);
      // A new serial number makes graphics contexts that were validated against the old clip list
      // validate again before drawing.
      window.serialNumber = NextSerialNumber();
    }
    return Walk::Children;
  });
}

// The root has no parent or siblings, so there is nothing to redirect and nobody to mark: the
// entire clip list is exposed at once.
void MapRoot(WindowRec& root) {
  ScreenRec& screen = *root.screen;
  root.mapped = root.realized = root.viewable = true;
  screen.RealizeWindow(root);
  screen.ClipNotify(root, 0, 0);
  screen.PostValidateTree(root, &root, ValidateKind::Map);
  RegionRec exposed = root.clipList;
  screen.WindowExposures(root, exposed, nullptr);
}

// Sets the flag and tells the clients, nothing more. The caller realizes the window afterwards if
// its parent is realized.
void SetMapped(WindowRec& window) {
  window.parent->childMapped = true;
  window.mapped = true;
  if (!StructureEventsWanted(window)) return;
  DeliverEvents(window, MapNotifyEvent{.window = window.id, .overrideRedirect = window.overrideRedirect});
}

void SendUnmapNotify(WindowRec& window, bool fromConfigure) {
  if (!StructureEventsWanted(window)) return;
  DeliverEvents(window, UnmapNotifyEvent{.window = window.id, .fromConfigure = fromConfigure});
}

void MarkAsUnmapped(WindowRec& window) {
  window.valdata = std::make_unique<ValidateRec>();
  window.valdata->unmapped = true;
}

// An untrusted client could otherwise take input meant for a trusted one.
bool MayMap(const WindowRec& window, const ClientRec& client) {
  return client.Trusted() || window.windowClass != WindowClass::InputOnly || !ClientOf(window.parent->id)->Trusted();
}

void RevalidateMappedChildren(WindowRec& parent, WindowRec& firstMapped, bool marked) {
  ScreenRec& screen = *parent.screen;
  WindowRec& layer = LayerWindow(parent);
  // The children share a layer with their parent here, so the change is felt further up, among the
  // layer's siblings.
  if (layer.parent != &parent) {
    marked |= screen.MarkOverlappedWindows(layer, &layer, nullptr);
    RevalidateLayer(layer, marked, &layer, &layer, ValidateKind::Map);
    return;
  }
  if (!marked) return;

  WindowRec* firstSaveUnder = nullptr;
  for (WindowRec* child = parent.firstChild; child; child = child->nextSib) {
    // The call comes first in the condition because it has to run for each child, not only until
    // the first one that reports a change.
    if (ChangeSaveUnder(*child, child->nextSib) && !firstSaveUnder) firstSaveUnder = child;
  }
  // Validation starts at the topmost newly mapped child, since the siblings above it cannot be
  // covered by it.
  ValidateAndExpose(parent, &firstMapped, ValidateKind::Map);
  if (firstSaveUnder) screen.PostChangeSaveUnder(layer, firstSaveUnder->nextSib);
  screen.PostValidateTree(parent, &firstMapped, ValidateKind::Map);
}

// Marks what the unmapping of the children touches, and gives the first window to validate.
WindowRec* MarkAfterUnmappingChildren(WindowRec& parent, WindowRec& layer) {
  ScreenRec& screen = *parent.screen;
  if (layer.parent == &parent) {
    screen.MarkWindow(parent);
    return RealChildHead(parent);
  }
  screen.MarkOverlappedWindows(parent, &layer, nullptr);
  screen.MarkWindow(*layer.parent);
  // Marks the chain from the parent up to, but not including, the layer's parent, which the line
  // before has marked.
  for (WindowRec* between = &parent; between != layer.parent; between = between->parent) screen.MarkWindow(*between);
  return parent.firstChild;
}

}  // namespace

void MapWindow(WindowRec& window, ClientRec& client) {
  if (window.mapped) return;
  if (!window.parent) return MapRoot(window);
  if (!MayMap(window, client) || RedirectToManager(window, MapRequestEvent{.window = window.id}, client)) return;
  // The flag is tested again because the hook may have led to the window being mapped already.
  if (!windowHooks.PreMapWindow(window, client) || window.mapped) return;

  SetMapped(window);
  // Under an unrealized parent the window is only flagged. RealizeTree picks it up when an
  // ancestor is mapped later.
  if (!window.parent->realized) return;
  RealizeTree(window);
  if (window.viewable) {
    WindowRec* layer = &window;
    // The call may replace `layer`, which is why the validation below uses that and not the
    // window.
    const bool marked = window.screen->MarkOverlappedWindows(window, &window, &layer);
    RevalidateLayer(*layer, marked, layer, window.nextSib, ValidateKind::Map);
  }
  WindowMapped(window);
}

void MapSubwindows(WindowRec& parent, ClientRec& client) {
  WindowRec* firstMapped = nullptr;
  bool marked = false;
  for (WindowRec* child = parent.firstChild; child; child = child->nextSib) {
    if (child->mapped || !MayMap(*child, client)) continue;
    const MapRequestEvent request{.parent = parent.id, .window = child->id};
    if (!child->overrideRedirect &&
        MaybeDeliverEventsToClient(parent, request, EventMask::SubstructureRedirect, client))
      continue;
    // Only windows that are not inferiors go through the hook here.
    if (child->windowMode != WindowMode::Inferior && !windowHooks.PreMapWindow(*child, client)) continue;
    SetMapped(*child);
    if (!firstMapped) firstMapped = child;
    if (!parent.realized) continue;
    RealizeTree(*child);
    if (child->viewable) marked |= parent.screen->MarkOverlappedWindows(*child, child, nullptr);
  }
  parent.childMapped = true;
  if (!firstMapped) return;
  RevalidateMappedChildren(parent, *firstMapped, marked);
  WindowsRestructured();
}

void UnmapWindow(WindowRec& window, bool fromConfigure) {
  if (!window.mapped || !window.parent) return;
  ScreenRec& screen = *window.screen;
  // Both flags are kept now because UnrealizeTree clears them.
  const bool wasRealized = window.realized;
  const bool wasViewable = window.viewable;
  const bool validate = wasViewable && !fromConfigure;

  SendUnmapNotify(window, fromConfigure);
  WindowRec* layer = &window;
  if (validate) {
    MarkAsUnmapped(window);
    // Must come before `mapped` is cleared and the tree unrealized, while the window still has its
    // place and clip.
    screen.MarkOverlappedWindows(window, window.nextSib, &layer);
    screen.MarkWindow(*layer->parent);
  }
  window.mapped = false;
  UnrealizeTree(window, fromConfigure);

  if (validate) ValidateAndExpose(*layer->parent, &window, ValidateKind::Unmap);
  if (wasViewable) {
    UpdateSaveUnders(*layer, window.nextSib);
    window.dixSaveUnder = false;
  }
  if (validate) screen.PostValidateTree(*layer->parent, &window, ValidateKind::Unmap);
  if (wasRealized && !fromConfigure) WindowsRestructured();
}

void UnmapSubwindows(WindowRec& parent) {
  if (!parent.firstChild) return;
  const WindowRec* head = RealChildHead(parent);
  bool marked = false;
  // Runs from the bottom of the stack up and stops before the head, which stays mapped. With a
  // null head the loop goes through the first child as well.
  for (WindowRec* child = parent.lastChild; child != head; child = child->prevSib) {
    if (!child->mapped) continue;
    SendUnmapNotify(*child, false);
    // This and the next line read `viewable`, so they have to precede UnrealizeTree.
    if (child->viewable) MarkAsUnmapped(*child);
    marked |= child->viewable;
    child->mapped = false;
    UnrealizeTree(*child, false);
    if (!parent.viewable) continue;
    child->dixSaveUnder = false;
    SaveContents(*child, *child);
  }

  if (parent.viewable) {
    WindowRec& layer = LayerWindow(parent);
    WindowRec* first = marked ? MarkAfterUnmappingChildren(parent, layer) : nullptr;
    if (marked) ValidateAndExpose(*layer.parent, first, ValidateKind::Unmap);
    UpdateSaveUnders(layer, &layer);
    if (marked) parent.screen->PostValidateTree(*layer.parent, first, ValidateKind::Unmap);
  }
  if (parent.realized) WindowsRestructured();
}

}  // namespace xserver
