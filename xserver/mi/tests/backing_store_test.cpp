/*
 * Calls go in at the top, through the screen's GetSpans and a GC's CopyArea, and come out at stubs
 * that record them instead of drawing. The fixture puts the stubs in the screen, sets up backing
 * store over them, and gives one window a pixmap for its hidden half. Each test then compares the
 * recorded calls with the ones expected, so it checks which drawable is read or written, at which
 * coordinates and in what order, but no pixels.
 */
#include "xserver/mi/backing_store/backing_store.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "xserver/core/dispatch/privates.h"
#include "xserver/core/gc/graphics_context.h"
#include "xserver/mi/backing_store/saved_areas.h"

namespace xserver {
namespace {

// What the screen layer was asked to do.
struct Copy {
  const DrawableRec* source;
  const DrawableRec* destination;
  CopyRec area;
  // Drawables are compared by address, so equal areas copied to the window and to its pixmap still
  // count as different copies.
  bool operator==(const Copy& other) const {
    const auto fields = [](const Copy& copy) {
      const CopyRec& area = copy.area;
      return std::tuple(copy.source, copy.destination, area.srcX, area.srcY, area.width, area.height, area.dstX,
                        area.dstY);
    };
    return fields(*this) == fields(other);
  }
};
struct SpanRead {
  const DrawableRec* drawable;
  std::vector<Span> spans;
  bool operator==(const SpanRead&) const = default;
};

// The stubs capture nothing and so cannot reach the fixture. They record here, and the fixture's
// constructor clears the lists for each test.
std::vector<Copy> copies;
std::vector<SpanRead> spanReads;
bool pixmapsFail = false;

constexpr GCFuncs kFuncs{
    .ValidateGC = [](GCRec&, Mask, DrawableRec&) {},
    .ChangeGC = [](GCRec&, Mask) {},
    .CopyGC = [](GCRec&, Mask, GCRec&) {},
    .DestroyGC = [](GCRec&) {},
    .ChangeClip = [](GCRec& gc, ClientClip clip) { gc.clientClip = std::move(clip); },
    .DestroyClip = [](GCRec& gc) { gc.clientClip = {}; },
    .CopyClip = [](GCRec& destination, GCRec& source) { destination.clientClip = source.clientClip; },
};

constexpr GCOps kOps{
    .FillSpans = [](DrawableRec&, GCRec&, std::span<const Span>, bool) {},
    .CopyArea = [](DrawableRec& source, DrawableRec& destination, GCRec&,
                   const CopyRec& area) -> std::optional<RegionRec> {
      copies.push_back({&source, &destination, area});
      return std::nullopt;
    },
    .PolyFillRect = [](DrawableRec&, GCRec&, std::span<const Rect>) {},
};

// A 40 × 40 root whose right half is hidden, and held in a pixmap. The fixture's screen is the server's while it
// lives, so that backing store registers its screen and GC privates with it, each test in a fresh generation.
class BackingStore : public ::testing::Test {
 protected:
  BackingStore() {
    ResetScreenPrivates();
    ResetGCPrivates();
    previousScreen_ = std::exchange(screenInfo.screen, &screen_);
    copies.clear();
    spanReads.clear();
    pixmapsFail = false;
    screen_.CreateGC = [](GCRec& gc) {
      gc.funcs = &kFuncs;
      gc.ops = &kOps;
      return true;
    };
    screen_.CreatePixmap = [](ScreenRec& screen, int width, int height, int depth) {
      return pixmapsFail ? nullptr : AllocatePixmap(screen, width, height, depth);
    };
    screen_.GetSpans = [](DrawableRec& drawable, std::span<const Span> spans, std::span<uint8_t>) {
      spanReads.push_back({&drawable, {spans.begin(), spans.end()}});
    };
    // Comes after the stubs are set, so that what backing store puts in front of them has the
    // recorders to pass its calls down to.
    miInitializeBackingStore(screen_, {[](PixmapRec&, const RegionRec&, Offset, WindowRec&) {},
                                       [](PixmapRec&, const RegionRec&, Offset, WindowRec&) {}});

    window_.screen = &screen_;
    window_.width = window_.height = 40;
    window_.depth = 24;
    window_.mapped = window_.realized = window_.viewable = true;
    window_.clipList = RegionRec{{0, 0, 20, 40}};
    window_.backStorage = std::make_shared<BackingStoreRec>();
    BackingStoreRec& store = *window_.backStorage;
    // Columns 20 to 39 are the saved half. The pixmap's corner stands for (20, 0) of the window,
    // so column 25 of the window is column 5 of the pixmap.
    store.saved = RegionRec{{20, 0, 40, 40}};
    store.pixmap = AllocatePixmap(screen_, 20, 40, 24);
    store.offset = {20, 0};
    store.status = BackingStatus::Contents;
  }

  // The server's screen pointer is put back here, before the member it pointed at is destroyed.
  ~BackingStore() override { screenInfo.screen = previousScreen_; }

  const PixmapRec* Pixmap() const { return window_.backStorage->pixmap.get(); }

  ScreenRec* previousScreen_ = nullptr;
  ScreenRec screen_;
  WindowRec window_;
};

TEST_F(BackingStore, SpansInSavedAreasAreReadFromThePixmap) {
  const struct {
    std::vector<Span> spans;
    bool fromPixmap;
    bool copiedFirst;  // what shows on the screen is put beside the saved areas
  } cases[] = {
      {{{2, 3, 5}, {0, 39, 20}}, false, false},
      {{{25, 5, 10}, {22, 8, 3}}, true, false},
      {{{15, 3, 10}}, true, true},
  };
  // The first case stays in columns 0 to 19, which show. The second lies wholly in the saved half.
  // The third runs from column 15 to 24 and so needs both.
  for (const auto& [spans, fromPixmap, copiedFirst] : cases) {
    copies.clear();
    spanReads.clear();
    screen_.GetSpans(window_, spans, {});

    std::vector<Span> expected = spans;
    if (fromPixmap) {
      // Spans read from the pixmap move left by its offset: 25 becomes 5. In the straddling case
      // 15 becomes -5.
      for (Span& span : expected) span.x -= 20;
    }
    const DrawableRec* const read = fromPixmap ? static_cast<const DrawableRec*>(Pixmap()) : &window_;
    const std::vector<SpanRead> expectedReads{{read, expected}};
    EXPECT_EQ(spanReads, expectedReads) << spans.front().x;
    // An assertion rather than an expectation, because copies[0] is read next.
    ASSERT_EQ(copies.size(), copiedFirst ? 1 : 0);
    if (copiedFirst) {
      // A strip of 10 × 1 from (15, 3) of the window, put at 15 - 20 = -5 in the pixmap.
      const Copy expectedCopy{&window_, Pixmap(), {15, 3, 10, 1, -5, 3}};
      EXPECT_EQ(copies[0], expectedCopy);
    }
    EXPECT_EQ(window_.backStorage->status, BackingStatus::Contents);
  }
}

// A scroll that takes hidden parts from the pixmap needs a pixmap to put the source together in.
TEST_F(BackingStore, AnInWindowCopyWithoutItsTemporariesIsAnOrdinaryOne) {
  const OwnedGC gc = CreateGC(window_).gc;
  ValidateGC(window_, *gc);
  // Set only after the GC has been created and validated, so that the copy itself is what meets
  // the failure.
  pixmapsFail = true;
  const CopyRec scroll{0, 0, 30, 10, 5, 20};
  gc->ops->CopyArea(window_, window_, *gc, scroll);
  // The pixmap's copy is cut to its clip, which starts at its left edge, and the source moves with it.
  const std::vector<Copy> expected{{&window_, Pixmap(), {15, 0, 15, 10, 0, 20}}, {&window_, &window_, scroll}};
  EXPECT_EQ(copies, expected);
}

TEST_F(BackingStore, ACopyThatMissesTheSavedAreasLeavesThePixmapAlone) {
  const OwnedGC gc = CreateGC(window_).gc;
  ValidateGC(window_, *gc);
  const PixmapRef source = AllocatePixmap(screen_, 10, 10, 24);
  // The destination covers columns 5 to 14, all left of the saved half, so a single copy to the
  // window is expected.
  const CopyRec onScreen{0, 0, 10, 10, 5, 5};
  gc->ops->CopyArea(*source, window_, *gc, onScreen);
  const std::vector<Copy> expected{{source.get(), &window_, onScreen}};
  EXPECT_EQ(copies, expected);
}

}  // namespace
}  // namespace xserver
