#include "xserver/core/windows/window_tree.h"

#include "xserver/core/windows/screen_saver.h"

namespace xserver {

bool IsParent(const WindowRec& ancestor, const WindowRec& window) {
  for (const WindowRec* above = window.parent; above; above = above->parent) {
    if (above == &ancestor) return true;
  }
  return false;
}

WindowRec* ChildTowards(const WindowRec& ancestor, WindowRec& window) {
  WindowRec* child = &window;
  while (child && child->parent != &ancestor) child = child->parent;
  return child;
}

WindowRec* RealChildHead(const WindowRec& parent) {
  return !parent.parent && screenSaver.on && screenSaver.window ? parent.firstChild : nullptr;
}

WindowRec* FirstRealChild(const WindowRec& parent) {
  const WindowRec* head = RealChildHead(parent);
  return head ? head->nextSib : parent.firstChild;
}

void LinkWindow(WindowRec& window, WindowRec* nextSib) {
  WindowRec*& fromBelow = nextSib ? nextSib->prevSib : window.parent->lastChild;
  window.nextSib = nextSib;
  window.prevSib = std::exchange(fromBelow, &window);
  (window.prevSib ? window.prevSib->nextSib : window.parent->firstChild) = &window;
}

void UnlinkWindow(WindowRec& window) {
  (window.prevSib ? window.prevSib->nextSib : window.parent->firstChild) = window.nextSib;
  (window.nextSib ? window.nextSib->prevSib : window.parent->lastChild) = window.prevSib;
  window.prevSib = window.nextSib = nullptr;
}

WindowRec* MoveWindowInStack(WindowRec& window, WindowRec* nextSib) {
  WindowRec* const oldNextSib = window.nextSib;
  if (nextSib == oldNextSib || nextSib == &window) return &window;
  UnlinkWindow(window);
  LinkWindow(window, nextSib);

  WindowRec* firstChange = window.parent->firstChild;
  while (firstChange != &window && firstChange != oldNextSib) firstChange = firstChange->nextSib;
  return firstChange;
}

}  // namespace xserver
