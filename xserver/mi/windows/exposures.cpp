/*
 * Works out which pixels a copy, a clear or a change of windows could not supply, paints the
 * window background there and tells clients to repaint. Copies go through miHandleExposures, whose
 * region can be handed to miSendGraphicsExpose; windows go through miWindowExposures, which clears
 * to background reach by way of the screen's hook. Where a window has backing store, that is asked
 * first, and only the rest is reported. Copies are worked out in drawable coordinates, while
 * window clip lists and painting use root coordinates.
 */
#include "xserver/mi/windows/exposures.h"

#include "xserver/core/events/delivery.h"
#include "xserver/core/gc/graphics_context.h"
#include "xserver/core/windows/window_geometry.h"
#include "xserver/mi/windows/desktop_clip.h"

namespace xserver {
namespace {

// An exposure of more rectangles is reported as one box: a larger repaint for fewer events.
constexpr size_t kMaxExposedRects = 25;

// One event for each box, from `pattern`, counting down to the last.
template <class Event>
std::vector<EventRec> EventsForBoxes(Event pattern, const RegionRec& region, Offset origin) {
  std::vector<EventRec> events;
  size_t remaining = region.BoxCount();
  events.reserve(remaining);
  for (const BoxRec& box : region.Boxes()) {
    pattern.x = static_cast<uint16_t>(box.x1 - origin.x);
    pattern.y = static_cast<uint16_t>(box.y1 - origin.y);
    pattern.width = static_cast<uint16_t>(box.Width());
    pattern.height = static_cast<uint16_t>(box.Height());
    // Three boxes count 2, 1, 0, and zero tells the client that no more follow. Above 65535 the
    // count stays at that limit until the rest fits.
    pattern.count = static_cast<uint16_t>(std::min<size_t>(--remaining, UINT16_MAX));
    events.push_back(EventRec::From(pattern));
  }
  return events;
}

// What can be read from or drawn to, in the drawable's own coordinates.
RegionRec AccessibleArea(DrawableRec& drawable, const GCRec& gc) {
  if (drawable.IsPixmap()) return RegionRec{BoxAt(0, 0, drawable.width, drawable.height)};
  WindowRec& window = AsWindow(drawable);
  RegionRec area = gc.subWindowMode == SubwindowMode::IncludeInferiors ? NotClippedByChildren(window) : window.clipList;
  // Done before translating, because the uncovered region is in root coordinates too.
  CutToUncovered(window, area);
  area.Translate(-PositionOf(window));
  return area;
}

// Exposing the extents would also expose what lies outside a shaped source.
bool ShapeCuts(const DrawableRec& source, const BoxRec& box) {
  if (!source.IsWindow()) return false;
  const WindowRec& window = AsWindow(source);
  // The clip shape goes before the bounding shape. A window with neither cuts nothing.
  const RegionRec* shape = window.ClipShape() ? window.ClipShape() : window.BoundingShape();
  return shape && miRectIn(*shape, box) != RectIn::In;
}

// The box is in the window's coordinates.
void ClearBackingBox(WindowRec& window, const BoxRec& box) {
  if (window.backStorage) window.screen->ClearBackingStore(window, box.x1, box.y1, box.Width(), box.Height(), false);
}

void PaintBackground(WindowRec& window, const RegionRec& region) {
  if (window.backgroundState == BackgroundState::None || region.Empty()) return;
  window.screen->PaintWindowBackground(window, region, PaintWhat::Background);
}

}  // namespace

std::optional<RegionRec> miHandleExposures(DrawableRec& source, DrawableRec& destination, GCRec& gc,
                                           const CopyRec& copy, Pixel plane) {
  const bool sourceIsBacked = source.IsWindow() && AsWindow(source).backStorage;
  // With no events wanted, no background to paint and no backing store to draw from, there is
  // nothing to work out.
  if (!gc.graphicsExposures && destination.IsPixmap() && !sourceIsBacked) return std::nullopt;

  const BoxRec sourceBox = BoxAt(copy.srcX, copy.srcY, copy.width, copy.height);
  const RegionRec readable = AccessibleArea(source, gc);
  const Offset shift{copy.dstX - copy.srcX, copy.dstY - copy.srcY};
  const RegionRec target{BoxAt(copy.dstX, copy.dstY, copy.width, copy.height)};
  // The size is compared as well: a box that came out smaller than the copy lost part of it to the
  // coordinate range, and that part was not supplied.
  if (miRectIn(readable, sourceBox) == RectIn::In && sourceBox.Width() == copy.width &&
      sourceBox.Height() == copy.height) {
    return std::nullopt;
  }

  // Worked out in the destination's coordinates, where the part of the source beyond the coordinate range is not lost.
  RegionRec supplied{sourceBox};
  // Copying 10 columns from 0 to 50 when only columns 0 to 5 can be read leaves 6 to 9 missing.
  // Columns 50 to 55 are supplied, and 56 to 59 are exposed.
  RegionRec missing = miSubtract(supplied, readable);
  if (sourceIsBacked) source.screen->ExposeCopy(AsWindow(source), destination, gc, missing, copy, plane);
  supplied -= missing;
  RegionRec exposed = miSubtract(target, supplied.Translated(shift));
  exposed &= &source == &destination ? readable : AccessibleArea(destination, gc);

  if (destination.IsWindow()) {
    WindowRec& window = AsWindow(destination);
    // The single box can take in pixels that were copied correctly, so it is used only when the
    // client will be told to repaint them.
    const bool collapse =
        gc.graphicsExposures && exposed.BoxCount() > kMaxExposedRects && !ShapeCuts(source, sourceBox);
    if (collapse) {
      exposed = RegionRec{exposed.Extents()};
      ClearBackingBox(window, exposed.Extents());
    }
    const RegionRec onScreen = exposed.Translated(PositionOf(window));
    // The single box may reach over hidden parts, so painting is cut to the clip list. The
    // separate boxes already lie within what can be drawn to.
    PaintBackground(window, collapse ? miIntersect(onScreen, window.clipList) : onScreen);
  }
  // The background has been painted by now, whether or not the client wants events.
  if (!gc.graphicsExposures) return std::nullopt;
  return exposed;
}

void miSendGraphicsExpose(ClientRec& client, const RegionRec* region, XID drawable, int major, int minor) {
  const auto majorOpcode = static_cast<uint8_t>(major);
  const auto minorOpcode = static_cast<uint16_t>(minor);
  // A copy that exposed nothing is still answered, with a single NoExpose event.
  if (!region || region->Empty()) {
    TryClientEvents(&client,
                    NoExposeEvent{.drawable = drawable, .minorOpcode = minorOpcode, .majorOpcode = majorOpcode});
    return;
  }
  const GraphicsExposeEvent pattern{.drawable = drawable, .minorOpcode = minorOpcode, .majorOpcode = majorOpcode};
  auto events = EventsForBoxes(pattern, *region, {});
  TryClientEvents(&client, std::span{events});
}

void miSendExposures(WindowRec& window, const RegionRec& region, Offset origin) {
  if (region.Empty()) return;
  auto events = EventsForBoxes(ExposeEvent{.window = window.id}, region, origin);
  DeliverEvents(window, std::span{events});
}

void miWindowExposures(WindowRec& window, RegionRec& exposed, RegionRec* otherExposed) {
  std::optional<RegionRec> toReport;
  // Backing store restores what it can, and what it returns is reported in place of the exposed
  // region.
  if (window.backStorage) toReport = window.screen->RestoreAreas(window, exposed);

  RegionRec reported;
  // If no client asks for Exposure the report stays empty, but the background is still painted
  // below.
  if (window.AllEventMasks() & EventMask::Exposure) {
    reported = toReport ? std::move(*toReport) : exposed;
    if (otherExposed) reported |= *otherExposed;
  }
  if (reported.BoxCount() > kMaxExposedRects) {
    reported = RegionRec{reported.Extents()};
    // Clients will repaint the whole box, so its visible part needs background as well, not just
    // the original pieces.
    exposed = miIntersect(miUnion(exposed, reported), window.clipList);
    ClearBackingBox(window, MoveBox(reported.Extents(), -PositionOf(window)));
  }

  // Painted before the events are sent, so that the background cannot wipe out what a client draws
  // in reply.
  PaintBackground(window, exposed);
  miSendExposures(window, reported, PositionOf(window));
  // The caller's region comes back empty.
  exposed.Clear();
}

void miClearToBackground(WindowRec& window, int x, int y, int width, int height, bool exposures) {
  // A width or height of zero reaches to the far edge: in a window 100 wide, x 30 gives 70.
  RegionRec area{
      BoxAt(window.x + x, window.y + y, width ? width : window.width - x, height ? height : window.height - y)};
  std::optional<RegionRec> hidden;
  if (window.backStorage) hidden = window.screen->ClearBackingStore(window, x, y, width, height, exposures);

  area &= window.clipList;
  CutToUncovered(window, area);
  if (!exposures) return PaintBackground(window, area);
  // The hidden part is passed separately, because the visible area has just been cut to the clip
  // list.
  window.screen->WindowExposures(window, area, hidden ? &*hidden : nullptr);
}

void miClearDrawable(DrawableRec& drawable, GCRec& gc) {
  const Pixel foreground = gc.fgPixel;
  // PolyFillRect paints with the foreground, so the background pixel takes its place for one call.
  // The GC is validated after each change, so that its ops match its state both for the fill and
  // for the caller afterwards.
  ChangeGC(gc, GCMask::Foreground, {gc.bgPixel});
  ValidateGC(drawable, gc);
  const Rect whole{0, 0, drawable.width, drawable.height};
  gc.ops->PolyFillRect(drawable, gc, {&whole, 1});
  ChangeGC(gc, GCMask::Foreground, {foreground});
  ValidateGC(drawable, gc);
}

}  // namespace xserver
