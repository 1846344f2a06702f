/*
 * Every change here runs through TreeChange: mark what the old geometry touches, change the
 * geometry, mark again for the new one, validate, move the pixels that can be kept, then finish
 * with exposures. The order matters, because validation replaces the clip regions, so whatever
 * describes the old state is copied beforehand. For a window that is not viewable the geometry
 * still changes, but the marking, validation and exposure steps do nothing.
 */
#include "xserver/mi/windows/configuration.h"

#include "xserver/core/input/sprite.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/core/windows/window_tree.h"
#include "xserver/mi/windows/desktop_clip.h"
#include "xserver/mi/windows/gravity.h"

namespace xserver {
namespace {

// The steps around one change of a window. They do nothing for a window that is not viewable.
class TreeChange {
 public:
  // A root has no parent and so counts as not viewable here, which keeps the later uses of the
  // layer's parent valid.
  explicit TreeChange(WindowRec& window)
      : window_(window), screen_(*window.screen), layer_(&window), viewable_(window.viewable && window.parent) {}

  bool Viewable() const { return viewable_; }
  bool Marked() const { return marked_; }

  void Mark() { MarkFrom(&window_); }
  // Marks again, for the window's new place in the stack.
  void MarkFrom(WindowRec* first) {
    if (!viewable_) return;
    // The result is accumulated: a window that overlapped nothing before but does so now still
    // needs validation. The hook may replace the layer, and if it names another window than this
    // one, the next marking starts from that layer and not from the given window.
    marked_ |= screen_.MarkOverlappedWindows(window_, layer_ == &window_ ? first : layer_, &layer_);
  }

  void Validate(WindowRec* firstUnder, WindowRec* firstChanged, ValidateKind kind) {
    if (!viewable_) return;
    firstUnder_ = firstUnder;
    firstChanged_ = firstChanged;
    kind_ = kind;
    // Save-unders are settled before the tree is validated, even if nothing was marked. The answer
    // is kept for Finish.
    saveUndersEnded_ = screen_.saveUnderSupport == SaveUnderSupport::ThroughBackingStore &&
                       screen_.ChangeSaveUnder(*layer_, firstUnder);
    if (marked_) screen_.ValidateTree(*layer_->parent, firstChanged, kind);
  }

  void Finish() {
    if (marked_) screen_.HandleExposures(*layer_->parent);
    if (saveUndersEnded_) screen_.PostChangeSaveUnder(*layer_, firstUnder_);
    if (marked_) screen_.PostValidateTree(*layer_->parent, firstChanged_, kind_);
    // Depends on the window being realized, not on whether anything was marked.
    if (window_.realized) WindowsRestructured();
  }

 private:
  WindowRec& window_;
  ScreenRec& screen_;
  WindowRec* layer_;
  bool viewable_;
  bool marked_ = false;
  bool saveUndersEnded_ = false;
  WindowRec* firstUnder_ = nullptr;
  WindowRec* firstChanged_ = nullptr;
  ValidateKind kind_ = ValidateKind::Other;
};

void SetPosition(WindowRec& window, int x, int y) {
  // The origin is the inside corner: an outer x of 10 with a border of 3 gives 13. The absolute
  // position comes before the regions that are built from it.
  window.origin = {static_cast<int16_t>(x + window.borderWidth), static_cast<int16_t>(y + window.borderWidth)};
  SetAbsolutePosition(window);
  SetWinSize(window);
  SetBorderSize(window);
}

RegionRec VisibleBorder(const WindowRec& window) { return miSubtract(window.borderClip, window.winSize); }

// The part of the border that needs no painting after a resize.
std::optional<RegionRec> BorderKept(const WindowRec& window, int width, int height, bool moved) {
  if (!window.HasBorder() || (width == window.width && height == window.height)) return std::nullopt;
  if (moved && !window.BorderIsPixel()) return RegionRec{};
  const bool shrunk = width < window.width || height < window.height;
  return shrunk || moved ? VisibleBorder(window) : window.borderClip;
}

bool KeepsBackingStore(const WindowRec& window) {
  // With Always the pixels are kept even while the window is not viewable, otherwise only while it
  // is.
  return window.backStorage && (window.backingStore == BackingStore::Always || window.viewable);
}

// Reports what backing store could not keep together with what validation exposed.
void ExposeWithBackingStore(WindowRec& window, std::optional<RegionRec>& lost) {
  if (!lost) return;
  // Takes the exposed region out of valdata, so that the exposures handled in Finish do not report
  // it a second time.
  RegionRec exposed = window.valdata ? std::exchange(window.valdata->exposed, {}) : RegionRec{};
  window.screen->WindowExposures(window, exposed, &*lost);
}

}  // namespace

void miMoveWindow(WindowRec& window, int x, int y, WindowRec* nextSib, ValidateKind kind) {
  if (!window.parent) return;
  ScreenRec& screen = *window.screen;
  const Point oldCorner{window.x, window.y};
  // A copy, because validation replaces the border clip and CopyWindow needs the old one
  // afterwards.
  RegionRec oldRegion = window.borderClip;
  TreeChange change{window};
  change.Mark();

  SetPosition(window, x, y);
  screen.PositionWindow(window, window.x, window.y);
  WindowRec* const firstChanged = MoveWindowInStack(window, nextSib);
  ResizeChildrenWinSize(window, window.x - oldCorner.x, window.y - oldCorner.y, 0, 0);

  change.MarkFrom(firstChanged);
  change.Validate(firstChanged, nullptr, kind);
  // After validation, when the new clip is known, and before Finish, so that exposures are painted
  // on top of the moved pixels.
  if (change.Marked()) screen.CopyWindow(window, oldCorner, oldRegion);
  change.Finish();
}

void miSlideAndSizeWindow(WindowRec& window, int x, int y, int width, int height, WindowRec* nextSib) {
  if (!window.parent) return;
  ScreenRec& screen = *window.screen;
  const Offset oldCorner = PositionOf(window);
  const Offset growth{width - window.width, height - window.height};
  // The origin is the inside corner, so the border is added to the outer corner before comparing.
  const bool moved = x + window.borderWidth != window.origin.x || y + window.borderWidth != window.origin.y;

  TreeChange change{window};
  std::optional<GravityContents> contents;
  // Built before marking and before any geometry changes; it is used once the tree has been
  // validated.
  if (change.Viewable()) contents.emplace(window, growth);
  change.Mark();
  // Must come before the new size is stored, since it compares the old size with the new.
  std::optional<RegionRec> borderKept = BorderKept(window, width, height, moved);

  window.width = static_cast<uint16_t>(width);
  window.height = static_cast<uint16_t>(height);
  SetPosition(window, x, y);
  const Offset corner = PositionOf(window);
  ResizeChildrenWinSize(window, corner.x - oldCorner.x, corner.y - oldCorner.y, growth.x, growth.y);
  screen.PositionWindow(window, window.x, window.y);
  WindowRec* const firstChanged = MoveWindowInStack(window, nextSib);

  RegionRec oldClip = window.backStorage ? window.clipList : RegionRec{};
  change.MarkFrom(firstChanged);
  // After both markings and before validation. An unmarked window has no valdata.
  if (window.valdata) {
    window.valdata->resized = true;
    window.valdata->borderVisible = std::move(borderKept);
  }
  change.Validate(firstChanged, firstChanged, ValidateKind::Other);
  // The whole visible inside replaces what validation found to be exposed.
  if (window.valdata) window.valdata->exposed = window.clipList;

  std::optional<RegionRec> lost;
  if (KeepsBackingStore(window)) {
    const bool forget = window.bitGravity == Gravity::Forget;
    // How far bit gravity shifts the old contents, measured from the new corner. With Forget no
    // old clip is passed on.
    const Offset shift = GravityTranslate(corner, oldCorner, growth, window.bitGravity) - corner;
    lost =
        screen.TranslateBackingStore(window, shift.x, shift.y, forget ? nullptr : &oldClip, oldCorner.x, oldCorner.y);
  }
  if (contents) contents->MoveIntoPlace();
  ExposeWithBackingStore(window, lost);
  change.Finish();
}

void miSetShape(WindowRec& window) {
  TreeChange change{window};
  change.Mark();
  if (window.valdata) {
    // Taken while both regions still describe the old shape.
    if (window.HasBorder()) window.valdata->borderVisible = VisibleBorder(window);
    window.valdata->resized = true;
  }

  if (window.parent) {
    SetWinSize(window);
    SetBorderSize(window);
    // The children neither move nor grow, but their regions must be worked out again inside the
    // new shape.
    ResizeChildrenWinSize(window, 0, 0, 0, 0);
  }

  RegionRec oldClip = window.backStorage ? window.clipList : RegionRec{};
  // The second marking catches windows that only the new shape touches.
  change.Mark();
  change.Validate(&window, nullptr, ValidateKind::Other);
  if (KeepsBackingStore(window)) {
    auto lost = window.screen->TranslateBackingStore(window, 0, 0, &oldClip, window.x, window.y);
    ExposeWithBackingStore(window, lost);
  }
  change.Finish();
  CheckCursorConfinement(window);
}

void miChangeBorderWidth(WindowRec& window, int width) {
  if (width == window.borderWidth) return;
  const bool growing = width > window.borderWidth;
  const bool hadBorder = window.HasBorder();

  // The larger of the two outlines decides what is affected.
  TreeChange change{window};
  // Going from 5 to 2, the old outline is the larger, so marking comes before the change. From 2
  // to 5 it comes after.
  if (!growing) change.Mark();
  window.borderWidth = static_cast<uint16_t>(width);
  SetBorderSize(window);
  if (growing) change.Mark();
  // The border clip still dates from before, as validation has not run yet, so this is the old
  // border's visible part. Without an old border there is nothing to keep.
  if (growing && hadBorder && window.valdata) window.valdata->borderVisible = VisibleBorder(window);

  change.Validate(window.nextSib, &window, ValidateKind::Other);
  change.Finish();
}

}  // namespace xserver
