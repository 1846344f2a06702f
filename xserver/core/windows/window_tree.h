// The links between windows, and walks over them.
#pragma once

#include "xserver/core/records/screen.h"

namespace xserver {

enum class Walk { Stop, Children, SkipChildren };

// Calls `Walk visit(WindowRec&)` on the subtree, parents before children and from the top of each
// stack. False when the visitor stopped it. It needs no stack, however deep a client nests windows.
template <class Visitor>
bool TraverseTree(WindowRec& top, Visitor&& visit) {
  for (WindowRec* window = &top;;) {
    const Walk next = visit(*window);
    if (next == Walk::Stop) return false;
    if (next == Walk::Children && window->firstChild) {
      window = window->firstChild;
      continue;
    }
    while (window != &top && !window->nextSib) window = window->parent;
    if (window == &top) return true;
    window = window->nextSib;
  }
}

template <class Visitor>
bool WalkTree(ScreenRec& screen, Visitor&& visit) {
  WindowRec* const root = RootWindowOf(screen);
  return !root || TraverseTree(*root, visit);
}

// Whether `ancestor` is a proper ancestor of `window`.
bool IsParent(const WindowRec& ancestor, const WindowRec& window);

// The child of `ancestor` that is or contains `window`; null when there is none.
WindowRec* ChildTowards(const WindowRec& ancestor, WindowRec& window);

// The screen saver's window while it covers the children of the root; otherwise null.
WindowRec* RealChildHead(const WindowRec& parent);
// The top-most child that clients know of.
WindowRec* FirstRealChild(const WindowRec& parent);

// Puts the window above `nextSib` among its parent's children; null means at the bottom.
void LinkWindow(WindowRec& window, WindowRec* nextSib);
void UnlinkWindow(WindowRec& window);

// Relinks the window and gives the first sibling whose clip may change.
WindowRec* MoveWindowInStack(WindowRec& window, WindowRec* nextSib);

}  // namespace xserver
