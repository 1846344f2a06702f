/*
 * Moves windows to new parents and looks after the save sets. ReparentWindow unmaps the window,
 * relinks it, recomputes its geometry and maps it again if it was mapped. HandleSaveSet uses it to
 * lift windows out of a departing client's own windows.
 */
#include "xserver/core/windows/reparent.h"

#include <algorithm>

#include "xserver/core/events/delivery.h"
#include "xserver/core/events/selection_masks.h"
#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/windows/mapping.h"
#include "xserver/core/windows/window_attributes.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/core/windows/window_tree.h"

namespace xserver {

Status ReparentWindow(WindowRec& window, WindowRec& parent, int x, int y, ClientRec& client) {
  // Either case would make a cycle in the window tree.
  if (&parent == &window || IsParent(window, parent)) return BadMatch;
  MakeWindowOptional(window);  // it keeps what it inherited from the old parent
  const bool wasMapped = window.mapped;
  UnmapWindow(window);
  DeliverEvents(window,
                ReparentNotifyEvent{.window = window.id,
                                    .parent = parent.id,
                                    .x = static_cast<int16_t>(x),
                                    .y = static_cast<int16_t>(y),
                                    .overrideRedirect = window.overrideRedirect},
                &parent);

  windowHooks.BeforeReparent(window);
  UnlinkWindow(window);
  WindowRec& oldParent = *std::exchange(window.parent, &parent);
  LinkWindow(window, FirstRealChild(parent));
  // The given position is that of the outer corner: x 10 with a border of 2 puts the origin at 12.
  window.origin = {static_cast<int16_t>(x + window.borderWidth), static_cast<int16_t>(y + window.borderWidth)};
  SetAbsolutePosition(window);
  windowHooks.AfterReparent(window);

  SetWinSize(window);
  SetBorderSize(window);
  window.screen->ReparentWindow(window, oldParent);
  window.screen->PositionWindow(window, window.x, window.y);
  ResizeChildrenWinSize(window, 0, 0, 0, 0);
  CheckWindowOptionalNeed(window);
  // This is an ordinary map request, so it can be redirected and the window can stay unmapped.
  if (wasMapped) MapWindow(window, client);
  RecalculateDeliverableEvents(window);
  return Success;
}

void AlterSaveSetForClient(ClientRec& client, WindowRec& window, SetMode mode) {
  if (mode == SetMode::Delete) {
    std::erase(client.saveSet, &window);
  } else if (std::ranges::count(client.saveSet, &window) == 0) {
    client.saveSet.push_back(&window);
  }
}

void DeleteWindowFromAnySaveSet(WindowRec& window) {
  ForEachClient([&](ClientRec& client) { std::erase(client.saveSet, &window); });
}

void HandleSaveSet(ClientRec& client) {
  // Empties the set first, so the loop walks a list that nothing else can change.
  for (WindowRec* window : std::exchange(client.saveSet, {})) {
    // Looks for the nearest ancestor that belongs to another client.
    WindowRec* ancestor = window->parent;
    while (ancestor && ClientIndexOf(ancestor->id) == client.index) ancestor = ancestor->parent;
    if (!ancestor) continue;
    if (ancestor != window->parent) {
      // Keeps the window where it is on the screen, by turning its absolute position into one
      // relative to the ancestor.
      ReparentWindow(*window, *ancestor, window->x - window->borderWidth - ancestor->x,
                     window->y - window->borderWidth - ancestor->y, client);
      // Otherwise MapWindow would return at once for a window that is flagged as mapped but not
      // realized.
      if (!window->realized) window->mapped = false;
    }
    MapWindow(*window, client);
  }
}

}  // namespace xserver
