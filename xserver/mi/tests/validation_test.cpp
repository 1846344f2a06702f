/*
 * Trees of window records are built on a 40 × 40 root, changed through the real marking,
 * validation and configuration routines, and checked for clip lists, exposures and visibility.
 * AddChild only links a window and works out its geometry; it has no clip list until Show marks
 * and validates it. Later changes run the same steps through the screen's hooks, which end in
 * CollectExposures. The last test is apart from this and follows the reference counts of the
 * screen's spare pixmap record.
 */
#include "xserver/mi/windows/validation.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <random>

#include "xserver/core/windows/window_geometry.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/mi/drawing/scratch_pixmap.h"
#include "xserver/mi/windows/configuration.h"

namespace xserver {
namespace {

constexpr int kSide = 40;

// What each window was last told to repaint.
std::map<const WindowRec*, RegionRec> exposures;

void CollectExposures(WindowRec& top) {
  TraverseTree(top, [](WindowRec& window) {
    // A window without valdata was not marked, and its subtree is passed over with it.
    if (!window.valdata) return Walk::SkipChildren;
    // Leaves valdata null, so that the next change starts from an unmarked tree.
    exposures[&window] = std::exchange(window.valdata, nullptr)->exposed;
    return Walk::Children;
  });
}

// A tree of bare records. They are viewable but not realized, which keeps the pointer out of it.
class Validation : public ::testing::Test {
 protected:
  Validation() {
    screen_.MarkWindow = miMarkWindow;
    screen_.MarkOverlappedWindows = miMarkOverlappedWindows;
    screen_.ValidateTree = miValidateTree;
    screen_.HandleExposures = CollectExposures;
    WindowRec& root = NewWindow({0, 0, kSide, kSide});
    // The tests validate only what lies below the root, so its regions are set by hand to the
    // whole screen.
    root.clipList = root.borderClip = root.winSize = root.borderSize = RegionRec{InsideBox(root)};
  }

  WindowRec& Root() { return windows_.front(); }

  WindowRec& NewWindow(Rect place) {
    WindowRec& window = windows_.emplace_back();
    window.screen = &screen_;
    window.origin = {place.x, place.y};
    window.width = place.width;
    window.height = place.height;
    window.mapped = window.viewable = true;
    return window;
  }

  WindowRec& AddChild(WindowRec& parent, Rect place, uint16_t border = 0) {
    WindowRec& window = NewWindow(place);
    window.parent = &parent;
    window.borderWidth = border;
    // Linked ahead of the first child, a new window is on top of its siblings. The parent, origin
    // and border must be set before the geometry is worked out from them.
    LinkWindow(window, parent.firstChild);
    SetAbsolutePosition(window);
    SetWinSize(window);
    SetBorderSize(window);
    return window;
  }

  void Show(WindowRec& window) {
    miMarkOverlappedWindows(window, &window, nullptr);
    miValidateTree(*window.parent, &window, ValidateKind::Map);
    CollectExposures(*window.parent);
  }

  // The window whose inside shows at the point, or null on a border.
  static const WindowRec* OwnerOf(const WindowRec& window, int x, int y) {
    if (!InsideBox(window).Contains(x, y)) return nullptr;
    for (const WindowRec* child = window.firstChild; child; child = child->nextSib) {
      if (WindowExtents(*child).Contains(x, y)) return OwnerOf(*child, x, y);
    }
    return &window;
  }

  ScreenRec screen_;
  // A deque, because adding a window must not move the others: they point to each other and the
  // tests hold references to them.
  std::deque<WindowRec> windows_;
};

TEST_F(Validation, ClipListsShareOutTheScreenAfterEveryChange) {
  // A fixed seed gives the same sequence of changes on each run.
  std::mt19937 random{4};
  const auto below = [&](size_t limit) { return static_cast<uint16_t>(random() % limit); };
  // From -5 to 24, so that windows also hang over the edges of their parents.
  const auto place = [&] { return static_cast<int16_t>(below(30) - 5); };
  for (int count = 0; count < 9; ++count) {
    Show(AddChild(windows_[below(std::min<size_t>(windows_.size(), 3))], {place(), place(), 20, 15}, below(3)));
  }

  for (int step = 0; step < 200; ++step) {
    WindowRec& window = windows_[1 + below(windows_.size() - 1)];
    // Either the window keeps its place in the stack, or null sends it to the bottom.
    WindowRec* const nextSib = below(2) ? window.nextSib : nullptr;
    // A move is announced as a plain Move only if the stacking order stays as it is.
    if (step % 3 == 0)
      miMoveWindow(window, place(), place(), nextSib,
                   nextSib == window.nextSib ? ValidateKind::Move : ValidateKind::Other);
    if (step % 3 == 1) miSlideAndSizeWindow(window, place(), place(), 1 + below(30), 1 + below(30), nextSib);
    if (step % 3 == 2) miChangeBorderWidth(window, below(4));

    for (int pixel = 0; pixel < kSide * kSide; ++pixel) {
      const WindowRec* const owner = OwnerOf(Root(), pixel % kSide, pixel / kSide);
      for (const WindowRec& any : windows_) {
        // A pixel must be in its owner's clip list and in no other. On a border there is no owner,
        // so no list may hold it.
        ASSERT_EQ(miPointInRegion(any.clipList, pixel % kSide, pixel / kSide).has_value(), &any == owner) << step;
      }
    }
  }
}

TEST_F(Validation, AMoveExposesOnlyWhatItUncovers) {
  WindowRec& lower = AddChild(Root(), {0, 0, 10, 10});
  Show(lower);
  WindowRec& upper = AddChild(Root(), {5, 0, 10, 10});
  Show(upper);
  EXPECT_EQ(lower.visibility, Visibility::PartiallyObscured);

  // The upper window leaves columns 5 to 14. The lower one gets back 5 to 9 and the root 10 to 14.
  // The moved window has nothing to repaint, because its pixels count as moved along with it.
  miMoveWindow(upper, 20, 0, &lower, ValidateKind::Move);
  EXPECT_TRUE(exposures[&upper].Empty());
  EXPECT_EQ(exposures[&lower], RegionRec({5, 0, 10, 10}));
  EXPECT_EQ(exposures[&Root()], RegionRec({10, 0, 15, 10}));
  EXPECT_EQ(lower.visibility, Visibility::Unobscured);
}

TEST_F(Validation, WindowsMayBeNestedToAnyDepth) {
  WindowRec* innermost = &Root();
  // A walk that recursed once for each level could run out of stack at this depth.
  for (int depth = 0; depth < 100000; ++depth) innermost = &AddChild(*innermost, {0, 0, 10, 10});
  Show(*Root().firstChild);
  EXPECT_EQ(innermost->clipList, RegionRec({0, 0, 10, 10}));
}

TEST_F(Validation, TheScreenKeepsOneSparePixmapRecord) {
  EXPECT_FALSE(GetScratchPixmapHeader(screen_, {}));
  const PixmapRef first = AllocatePixmap(screen_, 1, 1, 1);
  const PixmapRef second = AllocatePixmap(screen_, 1, 1, 1);
  uint8_t lent[4] = {};
  // The record is lent memory that it does not own, and must not point there once it is given
  // back.
  first->data = lent;
  FreeScratchPixmapHeader(first);
  EXPECT_EQ(first->data, nullptr);
  FreeScratchPixmapHeader(second);
  // The screen holds the first record, hence two references. The second finds the place taken and
  // is not kept.
  EXPECT_EQ(std::pair(first->refcnt, second->refcnt), std::pair(2, 1));
  // This request yields no pixmap, yet it takes the spare off the screen, as the first record's
  // count shows.
  EXPECT_FALSE(GetScratchPixmapHeader(screen_, {}));
  EXPECT_EQ(first->refcnt, 1);
}

}  // namespace
}  // namespace xserver
