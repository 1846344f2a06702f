#include "xserver/core/gc/graphics_context.h"

#include <algorithm>

#include "xserver/core/dispatch/privates.h"
#include "xserver/core/gc/scratch_gc.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/support/value_list.h"

namespace xserver {
namespace {

// Calls `visit` with the plain component that the bit stands for, of each GC given; false when the
// component is not a plain one.
template <class Visitor, class... GCs>
bool VisitPlainComponent(Mask bit, Visitor visit, GCs&... gc) {
  switch (bit) {
    case GCMask::Function:
      visit(gc.alu...);
      break;
    case GCMask::PlaneMask:
      visit(gc.planemask...);
      break;
    case GCMask::Foreground:
      visit(gc.fgPixel...);
      break;
    case GCMask::Background:
      visit(gc.bgPixel...);
      break;
    case GCMask::LineWidth:
      visit(gc.lineWidth...);
      break;
    case GCMask::LineStyle:
      visit(gc.lineStyle...);
      break;
    case GCMask::CapStyle:
      visit(gc.capStyle...);
      break;
    case GCMask::JoinStyle:
      visit(gc.joinStyle...);
      break;
    case GCMask::FillStyle:
      visit(gc.fillStyle...);
      break;
    case GCMask::FillRule:
      visit(gc.fillRule...);
      break;
    case GCMask::TileStipXOrigin:
      visit(gc.patOrg.x...);
      break;
    case GCMask::TileStipYOrigin:
      visit(gc.patOrg.y...);
      break;
    case GCMask::SubwindowMode:
      visit(gc.subWindowMode...);
      break;
    case GCMask::GraphicsExposures:
      visit(gc.graphicsExposures...);
      break;
    case GCMask::ClipXOrigin:
      visit(gc.clipOrg.x...);
      break;
    case GCMask::ClipYOrigin:
      visit(gc.clipOrg.y...);
      break;
    case GCMask::DashOffset:
      visit(gc.dashOffset...);
      break;
    case GCMask::ArcMode:
      visit(gc.arcMode...);
      break;
    default:
      return false;
  }
  return true;
}

// The last value of each component that is a choice.
constexpr GX LastChoice(GX) { return GX::Set; }
constexpr LineStyle LastChoice(LineStyle) { return LineStyle::DoubleDash; }
constexpr CapStyle LastChoice(CapStyle) { return CapStyle::Projecting; }
constexpr JoinStyle LastChoice(JoinStyle) { return JoinStyle::Bevel; }
constexpr FillStyle LastChoice(FillStyle) { return FillStyle::OpaqueStippled; }
constexpr FillRule LastChoice(FillRule) { return FillRule::Winding; }
constexpr SubwindowMode LastChoice(SubwindowMode) { return SubwindowMode::IncludeInferiors; }
constexpr ArcMode LastChoice(ArcMode) { return ArcMode::PieSlice; }
constexpr bool LastChoice(bool) { return true; }

// A GC that fills with a tile must have one.
Status ProvideDefaultTile(GCRec& gc) {
  if (gc.fillStyle != FillStyle::Tiled || gc.tile.pixmap) return Success;
  gc.tile.pixmap = CreateSolidPixmap(*gc.screen, SizeClass::Tile, 1, gc.depth, gc.tile.pixel);
  gc.stateChanges |= GCMask::Tile;
  if (gc.tile.pixmap) return Success;
  gc.fillStyle = FillStyle::Solid;
  return BadAlloc;
}

class GCChange {
 public:
  GCChange(ClientRec* client, GCRec& gc, Mask mask) : client_(client), gc_(gc), mask_(mask) {}

  template <class Value>
  Status Apply(std::span<const Value> values) {
    if (mask_ == 0) return Success;  // nothing changes, so nothing needs validating again
    gc_.serialNumber |= kGCChangedBit;
    const Status status =
        ForEachValue(mask_, values, [this](Mask bit, const GCValue& value) { return Set(bit, value); });
    const Status tileStatus = ProvideDefaultTile(gc_);
    gc_.funcs->ChangeGC(gc_, mask_);
    return tileStatus != Success ? tileStatus : status;
  }

 private:
  Status Set(Mask bit, const GCValue& value) {
    gc_.stateChanges |= bit;
    Status status = Success;
    if (VisitPlainComponent(
            bit, [&](auto& component) { status = SetPlain(component, value.number); }, gc_))
      return status;
    switch (bit) {
      case GCMask::Tile:
        return SetPixmap(gc_.tile.pixmap, value, gc_.depth);
      case GCMask::Stipple:
        return SetPixmap(gc_.stipple, value, 1);
      case GCMask::Font:
        return SetFont(value);
      case GCMask::ClipMask:
        return SetClipMask(value);
      case GCMask::DashList:
        return SetDash(static_cast<uint8_t>(value.number));
      default:
        return Fail(BadValue, mask_);
    }
  }

  Status Fail(Status error, uint32_t value) const { return client_ ? client_->Fail(error, value) : error; }

  template <class T>
  T* Lookup(XID id, ResourceType<T> type) const {
    return client_ ? SecurityLookupIDByType(*client_, id, type, Access::Read) : LookupIDByType(id, type);
  }

  template <class Component>
  Status SetPlain(Component& component, uint32_t value) const {
    if constexpr (sizeof component == 1) {
      value = static_cast<uint8_t>(value);
      if (value > static_cast<uint32_t>(LastChoice(component))) return Fail(BadValue, value);
    }
    component = static_cast<Component>(value);
    return Success;
  }

  Status SetPixmap(PixmapRef& component, const GCValue& value, int depth) const {
    PixmapRec* pixmap = value.pixmap ? value.pixmap : Lookup(value.number, kPixmapResource);
    if (!pixmap) return BadPixmap;
    if (pixmap->depth != depth) return BadMatch;
    component = PixmapRef{pixmap};
    return Success;
  }

  Status SetFont(const GCValue& value) {
    FontRec* font = value.font ? value.font : Lookup(value.number, kFontResource);
    if (!font) return BadFont;
    gc_.font = FontRef{font};
    return Success;
  }

  Status SetClipMask(const GCValue& value) {
    ClientClip clip;
    if (value.pixmap || value.number != kNone) {
      if (const Status status = SetPixmap(clip.emplace<PixmapRef>(), value, 1)) return status;
    }
    gc_.funcs->ChangeClip(gc_, std::move(clip));
    return Success;
  }

  Status SetDash(uint8_t length) {
    if (length == 0) return Fail(BadValue, 0);
    gc_.dash = {length, length};
    return Success;
  }

  ClientRec* client_;
  GCRec& gc_;
  const Mask mask_;
};

bool CopyComponent(GCRec& source, GCRec& destination, Mask bit) {
  if (VisitPlainComponent(
          bit, [](const auto& from, auto& to) { to = from; }, source, destination))
    return true;
  switch (bit) {
    case GCMask::Tile:
      destination.tile = source.tile;
      break;
    case GCMask::Stipple:
      destination.stipple = source.stipple;
      break;
    case GCMask::Font:
      destination.font = source.font;
      break;
    case GCMask::ClipMask:
      destination.funcs->CopyClip(destination, source);
      break;
    case GCMask::DashList:
      destination.dash = source.dash;
      break;
    default:
      return false;
  }
  return true;
}

void MarkChanged(GCRec& gc, Mask components) {
  gc.serialNumber |= kGCChangedBit;
  gc.stateChanges |= components;
}

bool InOrder(const Rect& previous, const Rect& next, ClipOrdering ordering) {
  switch (ordering) {
    case ClipOrdering::Unsorted:
      return true;
    case ClipOrdering::YSorted:
      return next.y >= previous.y;
    case ClipOrdering::YXSorted:
      return next.y == previous.y ? next.x >= previous.x : next.y > previous.y;
    default:
      return next.y == previous.y ? next.height == previous.height && next.x >= previous.x + previous.width
                                  : next.y >= previous.y + previous.height;
  }
}

}  // namespace

void FreeGC(GCRec& gc, XID) {
  if (gc.funcs) {
    gc.funcs->DestroyClip(gc);
    gc.funcs->DestroyGC(gc);
  }
  delete &gc;
}

CreatedGC CreateGC(DrawableRec& drawable, Mask mask, std::span<const uint32_t> values, ClientRec* client) {
  OwnedGC gc{NewGCRecord(*drawable.screen)};
  gc->screen = drawable.screen;
  gc->depth = drawable.depth;
  gc->font = FontRef{defaultFont};
  gc->stipple = drawable.screen->PixmapPerDepth[0];
  // The default tile has the colour of the first foreground.
  if (mask & GCMask::Foreground)
    gc->tile.pixel = values[static_cast<size_t>(std::popcount(mask & (GCMask::Foreground - 1)))];
  if (!gc->screen->CreateGC(*gc)) return {BadAlloc};
  if (const Status status = mask != 0 ? dixChangeGC(client, *gc, mask, values) : Success) return {status};
  return {Success, std::move(gc)};
}

Status dixChangeGC(ClientRec* client, GCRec& gc, Mask mask, std::span<const uint32_t> values) {
  return GCChange{client, gc, mask}.Apply(values);
}

Status ChangeGC(GCRec& gc, Mask mask, std::span<const GCValue> values) {
  return GCChange{nullptr, gc, mask}.Apply(values);
}

Status CopyGC(GCRec& source, GCRec& destination, Mask mask) {
  if (&source == &destination) return Success;
  MarkChanged(destination, mask);
  Status status = Success;
  for (Mask left = mask; left != 0; left &= left - 1) {
    if (!CopyComponent(source, destination, LowestBit(left))) status = BadValue;
  }
  if (ProvideDefaultTile(destination) != Success) status = BadAlloc;
  destination.funcs->CopyGC(source, mask, destination);
  return status;
}

void SetGCMask(GCRec& gc, Mask selected, Mask changed) {
  gc.stateChanges &= ~selected;
  if (selected & changed) MarkChanged(gc, selected & changed);
}

Status SetDashes(GCRec& gc, uint16_t offset, std::span<const uint8_t> dashes) {
  if (dashes.empty() || std::ranges::count(dashes, 0) != 0) return BadValue;
  gc.dash.assign(dashes.begin(), dashes.end());
  if (dashes.size() % 2 != 0) gc.dash.insert(gc.dash.end(), dashes.begin(), dashes.end());
  const Mask changes = GCMask::DashList | (std::exchange(gc.dashOffset, offset) != offset ? GCMask::DashOffset : 0);
  MarkChanged(gc, changes);
  gc.funcs->ChangeGC(gc, changes);
  return Success;
}

bool VerifyRectOrder(std::span<const Rect> rectangles, ClipOrdering ordering) {
  const auto outOfOrder = [ordering](const Rect& previous, const Rect& next) {
    return !InOrder(previous, next, ordering);
  };
  return std::ranges::adjacent_find(rectangles, outOfOrder) == rectangles.end();
}

Status SetClipRects(GCRec& gc, Point origin, std::span<const Rect> rectangles, ClipOrdering ordering) {
  if (!VerifyRectOrder(rectangles, ordering)) return BadMatch;
  constexpr Mask kChanges = GCMask::ClipXOrigin | GCMask::ClipYOrigin | GCMask::ClipMask;
  gc.clipOrg = origin;
  MarkChanged(gc, kChanges);
  gc.funcs->ChangeClip(gc, miRectsToRegion(rectangles));
  gc.funcs->ChangeGC(gc, kChanges);
  return Success;
}

}  // namespace xserver
