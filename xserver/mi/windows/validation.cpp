/*
 * Works out who sees which part of the screen after windows were moved, mapped or restacked.
 * Marking comes first and records each marked window's old corner in its valdata. Validation then
 * pools the space the marked siblings held, adds the parent's own, and hands it out again from the
 * top-most sibling down. A window keeps what its children leave over as its clip list, and the
 * difference from the old clip goes into the mark as exposed area.
 */
#include "xserver/mi/windows/validation.h"

#include <algorithm>
#include <utility>

#include "xserver/core/windows/window_geometry.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/mi/windows/desktop_clip.h"

namespace xserver {
namespace {

// The space that a window may occupy with its border and its children.
struct Share {
  WindowRec* window;
  RegionRec universe;
};

void MarkOverlappedSubtree(WindowRec& top, const BoxRec& box, bool& marked) {
  TraverseTree(top, [&](WindowRec& window) {
    if (!window.viewable || !window.borderSize.Extents().Overlaps(box)) return Walk::SkipChildren;
    // The boxes are compared first because that is cheap; this rejects a shaped window whose box
    // overlaps but whose area does not.
    if (miRectIn(window.borderSize, box) == RectIn::Out) return Walk::SkipChildren;
    miMarkWindow(window);
    marked = true;
    return Walk::Children;
  });
}

void SetVisibility(WindowRec& window, Visibility visibility) {
  if (std::exchange(window.visibility, visibility) == visibility) return;
  if (window.AllEventMasks() & EventMask::VisibilityChange) SendVisibilityNotify(window);
}

void ObscureSubtree(WindowRec& top) {
  TraverseTree(top, [](WindowRec& window) {
    if (!window.viewable) return Walk::SkipChildren;
    SetVisibility(window, Visibility::FullyObscured);
    return Walk::Children;
  });
}

// Its Windows frame takes part in clipping like a border.
bool MayHaveFrame(const WindowRec& window) {
  return window.windowMode == WindowMode::Foreign ||
         (window.windowMode == WindowMode::TopLevel && !window.overrideRedirect);
}

bool HasParentRelativeBorder(const WindowRec& window) {
  return !window.BorderIsPixel() && window.HasBorder() && window.backgroundState == BackgroundState::ParentRelative;
}

// Shapes are not taken into account.
Visibility VisibilityIn(const RegionRec& universe, const WindowRec& window) {
  // Without the frame procedures installed, a window is judged by its plain extents.
  const bool framed = desktopClip.gdiWin32FrameBox && MayHaveFrame(window) &&
                      (window.windowMode == WindowMode::Foreign || desktopClip.gdiWindowHasFrame(window));
  const RectIn inside = miRectIn(universe, framed ? desktopClip.gdiWin32FrameBox(window) : WindowExtents(window));
  if (inside == RectIn::In) return Visibility::Unobscured;
  return inside == RectIn::Part ? Visibility::PartiallyObscured : Visibility::FullyObscured;
}

void ClipChanged(WindowRec& window, Offset motion) {
  window.serialNumber = NextSerialNumber();
  window.screen->ClipNotify(window, motion.x, motion.y);
}

// For a window that moved and stayed wholly visible or wholly hidden.
void TranslateSubtree(WindowRec& top, Offset motion) {
  TraverseTree(top, [motion](WindowRec& window) {
    if (!window.viewable) return Walk::SkipChildren;
    // A fully obscured window has no visible area to shift, but its children are still visited.
    if (window.visibility != Visibility::FullyObscured) {
      window.borderClip.Translate(motion);
      window.clipList.Translate(motion);
      ClipChanged(window, motion);
    }
    // The border's tile is aligned with the parent, so after a move the pixels already drawn no
    // longer fit, and the whole visible border is repainted.
    if (window.valdata && HasParentRelativeBorder(window)) {
      window.valdata->borderExposed = miSubtract(window.borderClip, window.winSize);
    }
    return Walk::Children;
  });
}

void AppendBoxes(std::vector<BoxRec>& boxes, const RegionRec& region) {
  boxes.insert(boxes.end(), region.Boxes().begin(), region.Boxes().end());
}

// Gives the marked ones of the siblings, listed from the top, their shares, and takes all siblings out of `space`.
// The shares are added so that the top-most is taken off the list first.
void ShareOut(RegionRec& space, std::span<WindowRec* const> siblings, std::vector<Share>& pending) {
  // Stays true for a single sibling, which is then simply subtracted. Siblings at 0 to 10 and 5 to
  // 15 overlap, so the second gets only 10 to 15. At 0 to 10 and 20 to 30 the order does not
  // matter, and both are taken out in one subtraction at the end.
  bool overlapped = true;
  RegionRec occupied;
  if (siblings.size() > 1) {
    std::vector<BoxRec> boxes;
    for (const WindowRec* sibling : siblings) AppendBoxes(boxes, sibling->borderSize);
    occupied = RegionRec::FromBoxes(std::move(boxes), &overlapped);
  }

  const auto first = std::ssize(pending);
  for (WindowRec* sibling : siblings) {
    // An unmarked sibling gets no share, but its area is still withheld from those below and from
    // the parent.
    if (sibling->valdata) pending.push_back({sibling, miIntersect(space, sibling->borderSize)});
    if (overlapped) space -= sibling->borderSize;
  }
  if (!overlapped) space -= occupied;
  std::reverse(pending.begin() + first, pending.end());
}

// Sets the border clip, and leaves the inside in `universe`.
void ComputeBorderClip(WindowRec& window, RegionRec& universe, bool moved) {
  if (!window.HasBorder() && !MayHaveFrame(window)) {
    window.borderClip = universe;
    return;
  }
  ValidateRec& mark = *window.valdata;
  mark.borderExposed = miSubtract(universe, window.winSize);
  if (!moved || !HasParentRelativeBorder(window)) {
    // Only border that was not visible before needs painting. If borderVisible is set, it stands
    // in for the old border clip.
    mark.borderExposed -= mark.borderVisible ? *mark.borderVisible : window.borderClip;
  }
  window.borderClip = universe;
  universe &= window.winSize;
}

void SaveDoomed(WindowRec& window, const RegionRec& newClip, Offset motion) {
  if (!window.backStorage) return;
  // The clip list must still be the old one here, so callers save before they assign the new clip.
  RegionRec doomed = miSubtract(window.clipList, newClip);
  window.screen->SaveDoomedAreas(window, doomed, motion.x, motion.y);
}

// Needs a marked window. The universe shrinks step by step: the border clip takes it whole, the
// inside remains, the children's areas go out, and the rest becomes the clip list. The children's
// shares land in `pending` for later rounds.
void miComputeClips(WindowRec& window, RegionRec universe, ValidateKind kind, std::vector<Share>& pending) {
  const Visibility before = window.visibility;
  SetVisibility(window, VisibilityIn(universe, window));

  ValidateRec& mark = *window.valdata;
  // A window marked at (10, 10) and now at (30, 10) has a motion of (20, 0).
  const Offset motion = PositionOf(window) - Offset{mark.oldAbsCorner.x, mark.oldAbsCorner.y};
  // Wholly visible or wholly hidden before and after, the subtree keeps the shape of its clips, so
  // shifting them replaces the computation and nothing is exposed inside.
  if (kind == ValidateKind::Move && window.visibility == before && before != Visibility::PartiallyObscured) {
    return TranslateSubtree(window, motion);
  }
  if (kind == ValidateKind::Move || kind == ValidateKind::Other) {
    // Brings the old clips to the new position, so that pixels moved along with the window do not
    // count as exposed: a clip of 0 to 100 moved by 20 is compared as 20 to 120.
    window.borderClip.Translate(motion);
    window.clipList.Translate(motion);
  }
  ComputeBorderClip(window, universe, motion != Offset{});

  std::vector<WindowRec*> children;
  for (WindowRec* child = window.mapped ? window.firstChild : nullptr; child; child = child->nextSib) {
    if (child->viewable) children.push_back(child);
  }
  ShareOut(universe, children, pending);

  const bool wasHidden = before == Visibility::FullyObscured || before == Visibility::NotViewable;
  // A window that was hidden has no valid pixels on the screen, so all it gets is exposed.
  mark.exposed = wasHidden ? universe : miSubtract(universe, window.clipList);
  if (!mark.resized) SaveDoomed(window, universe, motion);
  window.clipList = std::move(universe);
  ClipChanged(window, motion);
}

// Dropping the mark as well keeps a window that is no longer viewable out of the later exposure
// handling.
void ForgetClips(WindowRec& window) {
  window.clipList.Clear();
  window.screen->ClipNotify(window, 0, 0);
  window.borderClip.Clear();
  window.valdata.reset();
}

}  // namespace

void miMarkWindow(WindowRec& window) {
  // The first mark wins; marking again after a move would lose the old corner that the motion is
  // measured from.
  if (window.valdata) return;
  window.valdata = std::make_unique<ValidateRec>();
  window.valdata->oldAbsCorner = {window.x, window.y};
}

bool miMarkOverlappedWindows(WindowRec& window, WindowRec* first, WindowRec** layerWindow) {
  if (layerWindow) *layerWindow = &window;

  bool marked = first == &window;
  // The window itself changes, so its whole viewable subtree is marked without an overlap test,
  // and the search goes on below it.
  if (marked) {
    TraverseTree(window, [](WindowRec& inferior) {
      if (!inferior.viewable) return Walk::SkipChildren;
      miMarkWindow(inferior);
      return Walk::Children;
    });
    first = window.nextSib;
  }

  const BoxRec box = window.borderSize.Extents();
  for (WindowRec* sibling = first; sibling; sibling = sibling->nextSib) MarkOverlappedSubtree(*sibling, box, marked);
  if (marked && window.parent) miMarkWindow(*window.parent);
  return marked;
}

void miMarkUnrealizedWindow(WindowRec& child, WindowRec& top, bool fromConfigure) {
  // The top window keeps its clips, because miValidateTree still reads its border clip to reclaim
  // the space it gives up.
  if (&child == &top && !fromConfigure) return;
  child.clipList.Clear();
  child.borderClip.Clear();
}

WindowRec* miGetLayerWindow(WindowRec& window) { return window.firstChild; }

void miValidateTree(WindowRec& parent, WindowRec* child, ValidateKind kind) {
  std::vector<WindowRec*> marked;
  std::vector<BoxRec> vacated;
  for (WindowRec* sibling = child ? child : parent.firstChild; sibling; sibling = sibling->nextSib) {
    if (!sibling->valdata) {
      // Newly viewable yet unmarked, the window receives no share and so counts as fully obscured.
      if (sibling->viewable && sibling->visibility == Visibility::NotViewable) ObscureSubtree(*sibling);
      continue;
    }
    // Collected from unmapped windows too, which is how their space gets back to the siblings and
    // the parent.
    AppendBoxes(vacated, sibling->borderClip);
    if (sibling->viewable) {
      marked.push_back(sibling);
    } else {
      ForgetClips(*sibling);
    }
  }

  // Restacking only moves space between the children.
  RegionRec space = RegionRec::FromBoxes(std::move(vacated));
  if (kind != ValidateKind::Stack) space |= parent.clipList;

  // A list in place of recursion, since clients may nest windows to any depth.
  std::vector<Share> pending;
  ShareOut(space, marked, pending);
  while (!pending.empty()) {
    Share share = std::move(pending.back());
    pending.pop_back();
    miComputeClips(*share.window, std::move(share.universe), kind, pending);
  }

  if (kind == ValidateKind::Stack) return parent.screen->ClipNotify(parent, 0, 0);
  miMarkWindow(parent);
  // Mapping a child can only take space from the parent, so nothing of the parent becomes visible
  // then.
  if (kind != ValidateKind::Map) parent.valdata->exposed = miSubtract(space, parent.clipList);
  SaveDoomed(parent, space, {});
  parent.clipList = std::move(space);
  ClipChanged(parent, {});
}

}  // namespace xserver
