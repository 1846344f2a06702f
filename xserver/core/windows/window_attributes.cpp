/*
 * Changes and reports the attributes of a window and manages its optional record.
 * ChangeWindowAttributes feeds bits and values to an AttributeChange, which sets them one at a
 * time and collects what the screen must hear of; Finish then informs the screen and repaints the
 * border. Colormap, cursor and other values that can be left to an ancestor or a default live in
 * the optional record. MakeWindowOptional and CheckWindowOptionalNeed add and drop that record
 * without altering the values in force.
 */
#include "xserver/core/windows/window_attributes.h"

#include "xserver/core/colors/colormaps.h"
#include "xserver/core/events/delivery.h"
#include "xserver/core/events/selection_masks.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/support/value_list.h"
#include "xserver/core/windows/revalidation.h"
#include "xserver/core/windows/window_lifetime.h"

namespace xserver {
namespace {

namespace Attribute = WindowAttribute;

// What an InputOnly window may be given; any other bit is refused with BadMatch before anything is
// applied.
constexpr Mask kInputOnlyAttributes = Attribute::WinGravity | Attribute::EventMask | Attribute::DontPropagate |
                                      Attribute::OverrideRedirect | Attribute::Cursor;

class AttributeChange {
 public:
  AttributeChange(WindowRec& window, Mask mask, ClientRec& client) : window_(window), mask_(mask), client_(client) {}

  Status Apply(Mask bit, uint32_t value) {
    // The bit goes in first so that Set can still clear or swap it when the value ends up as
    // something else, as with a border copied from the parent.
    applied_ |= bit;
    const Status status = Set(bit, value);
    if (status != Success) applied_ &= ~bit;
    return status;
  }

  void Finish() {
    // These attributes may have created a record that now holds nothing but inherited or default
    // values.
    if (checkOptional_ ||
        (mask_ & (Attribute::BackingPlanes | Attribute::BackingPixel | Attribute::Colormap | Attribute::Cursor))) {
      CheckWindowOptionalNeed(window_);
    }
    window_.screen->ChangeWindowAttributes(window_, applied_);
    // A parent-relative background calls for a new border as well. The region painted is
    // borderClip without winSize, which leaves just the visible part of the border.
    const bool borderChanged = borderRelative_ || (applied_ & (Attribute::BorderPixel | Attribute::BorderPixmap));
    if (borderChanged && window_.viewable && window_.HasBorder()) {
      window_.screen->PaintWindowBorder(window_, miSubtract(window_.borderClip, window_.winSize), PaintWhat::Border);
    }
  }

 private:
  Status Set(Mask bit, uint32_t value) {
    switch (bit) {
      case Attribute::BackPixmap:
        return SetBackgroundPixmap(value);
      case Attribute::BackPixel:
        SetBackground(BackgroundState::Pixel, {value, nullptr});
        // The pixel replaces a pixmap from the same request, so the screen is told of the pixel
        // alone.
        applied_ &= ~Attribute::BackPixmap;
        return Success;
      case Attribute::BorderPixmap:
        return SetBorderPixmap(value);
      case Attribute::BorderPixel:
        window_.border = {value, nullptr};
        applied_ &= ~Attribute::BorderPixmap;
        return Success;
      case Attribute::BitGravity:
        return SetChoice(window_.bitGravity, value, Gravity::Static);
      case Attribute::WinGravity:
        return SetChoice(window_.winGravity, value, Gravity::Static);
      case Attribute::BackingStore:
        return SetBackingStore(value);
      case Attribute::BackingPlanes:
        MakeWindowOptional(window_).backingBitPlanes = value;
        return Success;
      case Attribute::BackingPixel:
        MakeWindowOptional(window_).backingPixel = value;
        return Success;
      case Attribute::OverrideRedirect:
        return SetChoice(window_.overrideRedirect, value, true);
      case Attribute::SaveUnder:
        return SetSaveUnder(value);
      case Attribute::EventMask:
        return EventSelectForWindow(window_, client_, value);
      case Attribute::DontPropagate:
        return EventSuppressForWindow(window_, client_, value, checkOptional_);
      case Attribute::Colormap:
        return SetColormap(value);
      case Attribute::Cursor:
        return SetCursor(value);
      default:
        return client_.Fail(BadValue, mask_);
    }
  }

  // Only the low byte of such a value counts.
  template <class Choice>
  Status SetChoice(Choice& attribute, uint32_t value, Choice last) {
    // For a bool, 0x100 becomes 0 and is accepted, while 2 is above `true`, which counts as 1, and
    // fails with BadValue.
    const auto byte = static_cast<uint8_t>(value);
    if (byte > static_cast<uint8_t>(last)) return client_.Fail(BadValue, byte);
    attribute = static_cast<Choice>(byte);
    return Success;
  }

  // The tile is written only after the ID and the depth have passed, so a failure leaves the old
  // one in place.
  Status LookupTile(XID id, PixelOrPixmap& tile) {
    PixmapRec* pixmap = SecurityLookupIDByType(client_, id, kPixmapResource, Access::Read);
    if (!pixmap) return BadPixmap;
    if (pixmap->depth != window_.depth) return BadMatch;
    tile.pixmap = PixmapRef{pixmap};
    return Success;
  }

  void SetBackground(BackgroundState state, PixelOrPixmap background) {
    window_.backgroundState = state;
    window_.background = std::move(background);
  }

  Status SetBackgroundPixmap(XID id) {
    // An untrusted client that asks for no background gets Success, but the old background stays
    // and the screen is not told.
    if (id == kNone && !client_.Trusted()) {
      applied_ &= ~Attribute::BackPixmap;
      return Success;
    }
    if (id != kNone && id != kParentRelative) {
      const Status status = LookupTile(id, window_.background);
      if (status == Success) window_.backgroundState = BackgroundState::Pixmap;
      return status;
    }
    borderRelative_ = id == kParentRelative;
    // A root has no parent to show through, so None and ParentRelative both bring back its default
    // tile.
    if (!window_.parent) {
      MakeRootTile(window_);
    } else if (borderRelative_ && window_.depth != window_.parent->depth) {
      return BadMatch;
    } else {
      SetBackground(borderRelative_ ? BackgroundState::ParentRelative : BackgroundState::None, {});
    }
    return Success;
  }

  Status SetBorderPixmap(XID id) {
    if (id != kCopyFromParent) return LookupTile(id, window_.border);
    if (!window_.parent || window_.depth != window_.parent->depth) return BadMatch;
    window_.border = window_.parent->border;
    // Apply has just set the pixmap bit. If the parent's border is a pixel, the exclusive-or
    // clears that bit and sets the pixel bit in its place.
    if (window_.BorderIsPixel()) applied_ ^= Attribute::BorderPixmap | Attribute::BorderPixel;
    return Success;
  }

  Status SetBackingStore(uint32_t value) {
    const Status status = SetChoice(window_.backingStore, value, BackingStore::Always);
    // The client has now chosen for itself, so GetWindowAttributes may report the value. SetUp,
    // which comes through here with the server's default, therefore sets forcedBS after its call.
    if (status == Success) window_.forcedBS = false;
    return status;
  }

  Status SetSaveUnder(uint32_t value) {
    const bool before = window_.saveUnder;
    if (const Status status = SetChoice(window_.saveUnder, value, true)) return status;
    // The count below covers viewable windows only; for others, and for a root, changing the flag
    // is enough.
    if (window_.saveUnder == before || !window_.parent || !window_.viewable) return Success;
    backingStorePolicy.numSaveUndersViewable += window_.saveUnder ? 1 : -1;
    UpdateSaveUnders(window_.firstChild ? *LayerWindow(window_).parent : window_, window_.nextSib);
    return Success;
  }

  // The group's colormap is asked for only when the parent is a root, and it goes before the
  // parent's own. A colormap belongs to one visual, so the parent's will do only if the visuals
  // agree; kNone makes SetColormap fail with BadMatch.
  XID InheritedColormap() const {
    const WindowRec* parent = window_.parent;
    if (!parent) return kNone;
    const XID ofGroup = parent->parent ? kNone : appGroupHooks.DefaultColormap(*ClientOf(window_.id));
    if (ofGroup != kNone) return ofGroup;
    return window_.Visual() == parent->Visual() ? parent->Colormap() : kNone;
  }

  Status SetColormap(XID id) {
    if (id == kCopyFromParent) id = InheritedColormap();
    if (id == kNone) return BadMatch;
    const ColormapRec* colormap = SecurityLookupIDByType(client_, id, kColormapResource, Access::Read);
    if (!colormap) return BadColor;
    if (colormap->visual->id != window_.Visual()) return BadMatch;
    // Setting the map that is already in force succeeds without an event.
    if (id == window_.Colormap()) return Success;

    ChangeForThisWindowOnly([&](WindowOptRec& optional) { optional.colormap = id; });
    const bool installed = IsMapInstalled(id, *window_.screen);
    DeliverEvents(window_,
                  ColormapNotifyEvent{.window = window_.id,
                                      .colormap = id,
                                      .isNew = true,
                                      .state = installed ? ColormapState::Installed : ColormapState::Uninstalled});
    return Success;
  }

  Status SetCursor(XID id) {
    // None gives a root the root cursor. For other windows it is a null cursor, recorded in
    // cursorIsNone too, which outlives the optional record.
    CursorRec* cursor = window_.parent ? nullptr : rootCursor;
    if (id != kNone) {
      cursor = SecurityLookupIDByType(client_, id, kCursorResource, Access::Read);
      if (!cursor) return BadCursor;
    }
    if (cursor == window_.Cursor()) return Success;

    ChangeForThisWindowOnly([&](WindowOptRec& optional) {
      optional.cursor = CursorRef{cursor};
      window_.cursorIsNone = !cursor;
    });
    if (window_.realized) PostNewCursor();
    return Success;
  }

  // The children keep what they have inherited so far.
  template <class Change>
  void ChangeForThisWindowOnly(Change change) {
    // Children without a record read this window's values, so each gets one before the change. If
    // the colormap goes from 5 to 7, a child that inherited 5 now holds 5 itself and keeps its
    // record; one that had already set 7 may lose its record in the last loop. Deeper descendants
    // need no step of their own, because they inherit through these children.
    for (WindowRec* child = window_.firstChild; child; child = child->nextSib) MakeWindowOptional(*child);
    change(MakeWindowOptional(window_));
    for (WindowRec* child = window_.firstChild; child; child = child->nextSib) CheckWindowOptionalNeed(*child);
  }

  WindowRec& window_;
  const Mask mask_;
  ClientRec& client_;
  Mask applied_ = 0;  // what the screen is told of
  bool borderRelative_ = false;
  bool checkOptional_ = false;  // the do-not-propagate mask may have left the optional record unneeded
};

// A mapped window that is not realized has an unmapped ancestor.
MapState MapStateOf(const WindowRec& window) {
  if (!window.mapped) return MapState::Unmapped;
  return window.realized ? MapState::Viewable : MapState::Unviewable;
}

}  // namespace

Status ChangeWindowAttributes(WindowRec& window, Mask mask, std::span<const uint32_t> values, ClientRec& client) {
  if (window.windowClass == WindowClass::InputOnly && (mask & ~kInputOnlyAttributes)) return BadMatch;
  AttributeChange change{window, mask, client};
  const Status status = ForEachValue(mask, values, [&](Mask bit, uint32_t value) { return change.Apply(bit, value); });
  // Runs after an error too: the values before it stay in force, and the screen has to learn of
  // them.
  change.Finish();
  return status;
}

GetWindowAttributesReply GetWindowAttributes(const WindowRec& window, const ClientRec& client) {
  // A backing store that the server imposed is reported as NotUseful, unless it is Always.
  const bool hidden = window.forcedBS && window.backingStore != BackingStore::Always;
  const XID colormap = window.Colormap();
  return {.backingStore = hidden ? BackingStore::NotUseful : window.backingStore,
          .visual = window.Visual(),
          .windowClass = window.windowClass,
          .bitGravity = window.bitGravity,
          .winGravity = window.winGravity,
          .backingPlanes = window.BackingBitPlanes(),
          .backingPixel = window.BackingPixel(),
          .saveUnder = window.saveUnder,
          .mapInstalled = colormap != kNone && IsMapInstalled(colormap, *window.screen),
          .mapState = MapStateOf(window),
          .overrideRedirect = window.overrideRedirect,
          .colormap = colormap,
          .allEventMasks = window.AllEventMasks(),
          .yourEventMask = EventMaskForClient(window, client),
          .doNotPropagateMask = static_cast<uint16_t>(DontPropagateMask(window))};
}

// The record is filled with the values in force before it is attached, so having one changes
// nothing by itself. The reference is good until CheckWindowOptionalNeed drops the record.
WindowOptRec& MakeWindowOptional(WindowRec& window) {
  if (window.optional) return *window.optional;
  auto optional = std::make_unique<WindowOptRec>();
  optional->dontPropagateMask = SharedDontPropagateMask(window);
  optional->visual = window.Visual();
  optional->colormap = window.Inherited().colormap;
  optional->cursor = CursorRef{window.Cursor()};
  window.optional = std::move(optional);
  return *window.optional;
}

void CheckWindowOptionalNeed(WindowRec& window) {
  // A root keeps its record, having no parent to inherit from.
  if (!window.parent || !window.optional) return;
  const WindowOptRec& own = *window.optional;
  // None of these come from the parent, so the record can go only if each of them is at its
  // default.
  if (own.dontPropagateMask != SharedDontPropagateMask(window) || !own.otherClients.empty() ||
      !own.passiveGrabs.empty() || !own.userProps.empty() || own.backingBitPlanes != kAllPlanes ||
      own.backingPixel != 0 || own.boundingShape || own.clipShape) {
    return;
  }
  const WindowOptRec& inherited = window.parent->Inherited();
  if (own.visual != inherited.visual || own.colormap != inherited.colormap) return;
  if (own.cursor && own.cursor.get() != window.parent->Cursor()) return;
  // Must come before the reset: without the record, this flag alone tells a window with no cursor
  // from one that inherits its parent's.
  window.cursorIsNone = !own.cursor;
  window.optional.reset();
}

}  // namespace xserver
