/*
 * Works out where a window belongs among its siblings and moves it there. Siblings form a list
 * from top to bottom, and a place in it is named by the sibling that will lie just below, null
 * being the bottom. WhereDoIGoInTheStack only computes such a place, for a box that the window
 * need not have yet; ApplyStackChange does the move and revalidates what it covers or exposes.
 * CirculateWindow picks a window by overlap, lets a redirecting client take over, and otherwise
 * goes on to ApplyStackChange.
 */
#include "xserver/core/windows/stacking.h"

#include "xserver/core/events/delivery.h"
#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/windows/revalidation.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/core/windows/window_tree.h"

namespace xserver {
namespace {

// A shape is relative to the inside corner, hence the added border width. Going by `outer` instead
// of the window's own position lets a box be tested before the window is there.
RegionRec MakeBoundingRegion(const WindowRec& window, const BoxRec& outer) {
  RegionRec region{outer};
  if (const RegionRec* shape = window.BoundingShape()) {
    region &= shape->Translated(outer.x1 + window.borderWidth, outer.y1 + window.borderWidth);
  }
  return region;
}

// Whether the window, with `box` as its outer box, shares a pixel with a sibling.
bool Overlaps(const WindowRec& window, const BoxRec& box, const WindowRec& sibling) {
  const BoxRec siblingBox = WindowExtents(sibling);
  if (!sibling.mapped || !box.Overlaps(siblingBox)) return false;
  // Without shapes, overlapping boxes are proof enough; regions are built only when a shape could
  // leave a gap.
  if (!window.BoundingShape() && !sibling.BoundingShape()) return true;
  return !miIntersect(MakeBoundingRegion(window, box), MakeBoundingRegion(sibling, siblingBox)).Empty();
}

// Walks upwards and stops at the sibling that RealChildHead gives, so whatever lies from there up
// does not count as covering the window.
bool AnyWindowOverlapsMe(const WindowRec& window, const BoxRec& box) {
  if (!window.parent->childMapped) return false;
  const WindowRec* head = RealChildHead(*window.parent);
  for (const WindowRec* above = window.prevSib; above && above != head; above = above->prevSib) {
    if (Overlaps(window, box, *above)) return true;
  }
  return false;
}

bool IOverlapAnyWindow(const WindowRec& window, const BoxRec& box) {
  for (const WindowRec* below = window.nextSib; below; below = below->nextSib) {
    if (Overlaps(window, box, *below)) return true;
  }
  return false;
}

bool IsSiblingAboveMe(const WindowRec& window, const WindowRec& sibling) {
  const WindowRec* above = window.prevSib;
  while (above && above != &sibling) above = above->prevSib;
  return above != nullptr;
}

struct Occlusion {
  bool occluded = false;
  bool occludes = false;
};

// By and of the sibling; without one, any sibling.
Occlusion OcclusionOf(const WindowRec& window, const WindowRec* sibling, const BoxRec& box) {
  const bool mapped = window.mapped && (!sibling || sibling->mapped);
  if (!mapped && !SettingOn(Setting::PermitOldBugs)) return {};
  if (!sibling) return {AnyWindowOverlapsMe(window, box), IOverlapAnyWindow(window, box)};
  // With a sibling given, one that misses the box yields neither result; one that meets it covers
  // the window if it is above and is covered if below.
  if (miRectIn(sibling->borderSize, box) == RectIn::Out) return {};
  const bool above = IsSiblingAboveMe(window, *sibling);
  return {above, !above};
}

// The child found has a sibling on the side it will move to, since it overlaps one there, so the
// move does change the order.
WindowRec* WindowToCirculate(const WindowRec& parent, CirculateDirection direction) {
  if (direction == CirculateDirection::RaiseLowest) {
    const WindowRec* head = RealChildHead(parent);
    for (WindowRec* child = parent.lastChild; child != head; child = child->prevSib) {
      if (child->mapped && AnyWindowOverlapsMe(*child, WindowExtents(*child))) return child;
    }
    return nullptr;
  }
  for (WindowRec* child = FirstRealChild(parent); child; child = child->nextSib) {
    if (child->mapped && IOverlapAnyWindow(*child, WindowExtents(*child))) return child;
  }
  return nullptr;
}

}  // namespace

WindowRec* WhereDoIGoInTheStack(WindowRec& window, WindowRec* sibling, const BoxRec& box, StackMode mode) {
  // A window cannot be its own lower neighbour. With A, W, B from the top, placing W below A finds
  // W itself and gives B, which leaves W where it is.
  const auto above = [&](WindowRec* other) { return other == &window ? window.nextSib : other; };
  WindowRec* const top = above(FirstRealChild(*window.parent));
  if (mode == StackMode::Above) return sibling ? sibling : top;
  if (mode == StackMode::Below) return sibling ? above(sibling->nextSib) : nullptr;
  if (mode > StackMode::Opposite) {
    ReportServerWarning(Message::BadStackMode, static_cast<int>(mode));
    return window.nextSib;
  }
  const Occlusion occlusion = OcclusionOf(window, sibling, box);
  // Opposite can pass both tests, and being covered wins: a window that is covered and also covers
  // another goes to the top. If neither applies, its present nextSib keeps it in place.
  if (occlusion.occluded && mode != StackMode::BottomIf) return top;
  if (occlusion.occludes && mode != StackMode::TopIf) return nullptr;
  return window.nextSib;
}

void ApplyStackChange(WindowRec& window, WindowRec* nextSib, ValidateKind kind) {
  if (!window.parent) return;
  WindowRec* first =
      windowHooks.RestackWindow ? windowHooks.RestackWindow(window, nextSib) : MoveWindowInStack(window, nextSib);
  if (window.viewable) {
    WindowRec* layer = &window;
    const bool marked = window.screen->MarkOverlappedWindows(window, first, &layer);
    // Marking may choose another window as the layer; revalidation then starts from that one.
    if (layer != &window) first = layer;
    RevalidateLayer(*layer, marked, first, first, kind);
  }
  if (window.realized) WindowsRestructured();
}

void CirculateWindow(WindowRec& parent, CirculateDirection direction, ClientRec& client) {
  WindowRec* window = parent.childMapped ? WindowToCirculate(parent, direction) : nullptr;
  if (!window) return;
  const bool raise = direction == CirculateDirection::RaiseLowest;
  CirculateEvent event{.type = EventType::CirculateRequest,
                       .event = parent.id,
                       .window = window->id,
                       .parent = parent.id,
                       .place = raise ? Place::OnTop : Place::OnBottom};
  // If another client takes the request, the stack stays as it is. Otherwise the same record, with
  // its type changed, goes out as the notification, before the move.
  if (MaybeDeliverEventsToClient(parent, event, EventMask::SubstructureRedirect, client)) return;
  event.type = EventType::CirculateNotify;
  DeliverEvents(*window, event);
  ApplyStackChange(*window, raise ? FirstRealChild(parent) : nullptr, ValidateKind::Stack);
}

}  // namespace xserver
