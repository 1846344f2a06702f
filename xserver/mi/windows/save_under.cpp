/*
 * Finds the windows that lie under a viewable save-under window and turns their backing store on
 * through dixSaveUnder. The first pass walks the siblings from the top down, gathering the area
 * covered so far, and switches storage on at once. Switching it off waits for the second pass, so
 * the saved contents remain usable between the two calls.
 */
#include "xserver/mi/windows/save_under.h"

#include <utility>

#include "xserver/core/dispatch/privates.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/windows/window_tree.h"

namespace xserver {
namespace {

// The screen private whose word holds the number of viewable save-under windows at the last pass: the last save-under
// window to go leaves one more pass to be made.
int saveUndersAtLastPassIndex = -1;

// A window whose children are being examined from the top down.
struct Level {
  WindowRec* window;
  WindowRec* nextChild;
  RegionRec covered;  // by the save-under windows passed so far
};

// True when the window stops providing a save-under.
bool UpdateSaveUnder(WindowRec& window, const RegionRec& covered) {
  const bool interested =
      (window.AllEventMasks() & EventMask::Exposure) != 0 || SettingOn(Setting::BackingStoreWithoutExposures);
  // The test uses the bounding box, so a shaped window may count as covered where it has no
  // pixels.
  const bool needed = window.viewable && interested && !window.borderSize.Empty() &&
                      miRectIn(covered, window.borderSize.Extents()) != RectIn::Out;
  const bool provided = std::exchange(window.dixSaveUnder, needed);
  if (needed && !provided) window.screen->ChangeWindowAttributes(window, WindowAttribute::BackingStore);
  return provided && !needed;
}

bool miCheckSubSaveUnder(WindowRec& parent, WindowRec* first) {
  std::vector<Level> levels{{&parent, first, {}}};
  // Siblings above `first` are not examined again, but still cover what lies below. If `first` is
  // null, that is all the children, and the parent alone is examined.
  for (WindowRec* above = parent.firstChild; above && above != first; above = above->nextSib) {
    if (above->viewable && above->saveUnder) levels.back().covered |= above->borderSize;
  }

  bool ended = false;
  while (!levels.empty()) {
    Level& level = levels.back();
    if (WindowRec* const child = level.nextChild) {
      // Advanced before the push, which may reallocate the vector and leave `level` dangling.
      level.nextChild = child->nextSib;
      if (child->viewable) levels.push_back({child, child->firstChild, level.covered});
      continue;
    }
    WindowRec& window = *level.window;
    // Examined after its children, so a save-under child also counts as covering its own parent.
    ended |= UpdateSaveUnder(window, level.covered);
    levels.pop_back();
    if (!levels.empty() && window.saveUnder) levels.back().covered |= window.borderSize;
  }
  return ended;
}

Walk DropUnneededBackingStore(WindowRec& window) {
  if (!window.dixSaveUnder && window.backingStore == BackingStore::NotUseful && window.backStorage) {
    window.screen->ChangeWindowAttributes(window, WindowAttribute::BackingStore);
  }
  return Walk::Children;
}

}  // namespace

void miInitSaveUnders(ScreenRec& screen) {
  saveUndersAtLastPassIndex = AllocateScreenPrivateIndex();
  screen.ChangeSaveUnder = miChangeSaveUnder;
  screen.PostChangeSaveUnder = miPostChangeSaveUnder;
}

bool miChangeSaveUnder(WindowRec& window, WindowRec* first) {
  const int viewable = backingStorePolicy.numSaveUndersViewable;
  DevUnion* const words = WordsOf(*window.screen);
  const auto before =
      saveUndersAtLastPassIndex >= 0 ? std::exchange(words[saveUndersAtLastPassIndex].val, viewable) : viewable;
  // When the count falls from 1 to 0, `before` is 1 and one more pass clears the flags; the next
  // call finds 0 and 0 and stops here.
  if (!window.parent || (viewable == 0 && before == 0)) return false;
  return miCheckSubSaveUnder(*window.parent, first);
}

void miPostChangeSaveUnder(WindowRec& window, WindowRec* first) {
  if (!window.parent) return;
  // The parent is handled without its subtree, because its children above `first` were not
  // re-examined.
  DropUnneededBackingStore(*window.parent);
  for (WindowRec* sibling = first; sibling; sibling = sibling->nextSib)
    TraverseTree(*sibling, DropUnneededBackingStore);
}

}  // namespace xserver
