/*
 * Carries out a request to move, resize, re-border or restack a window. Each ConfigureWindow
 * overload turns its input into a WindowChanges and runs a short-lived Reconfiguration on it,
 * which holds the old geometry, the wanted one and the wanted place among the siblings. Run first
 * checks the request, then offers it to the hooks and to the managing client, either of which can
 * end it early with Success. Only after that are clients notified and the screen told to make the
 * change.
 */
#include "xserver/core/windows/configure.h"

#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/support/value_list.h"
#include "xserver/core/windows/redirection.h"
#include "xserver/core/windows/stacking.h"

namespace xserver {
namespace {

// Positions are those of the outer border corner: an origin of 12 with a border of 2 gives a
// `before_.x` of 10. What was not asked for starts in `wanted_` at its old value, so later steps
// can compare the two without looking at the mask.
class Reconfiguration {
 public:
  // `mask` is the request's, and may have bits that `asked` has no place for.
  Reconfiguration(WindowRec& window, const WindowChanges& asked, Mask mask, ClientRec& client)
      : window_(window),
        asked_(asked),
        mask_(mask),
        client_(client),
        before_{window.origin.x - window.borderWidth, window.origin.y - window.borderWidth, window.width,
                window.height},
        wanted_{asked.x.value_or(before_.x), asked.y.value_or(before_.y), asked.width.value_or(before_.width),
                asked.height.value_or(before_.height)},
        borderWidth_(asked.borderWidth.value_or(window.borderWidth)),
        nextSib_(window.nextSib) {}

  Status Run() {
    if (asked_.borderWidth && window_.windowClass == WindowClass::InputOnly) return BadMatch;
    if (asked_.sibling && !asked_.stackMode) return BadMatch;
    if (wanted_.width <= 0 || wanted_.height <= 0) return client_.Fail(BadValue, 0);
    if (mask_ == 0 && client_.IsServer()) {
      if (window_.parent) Notify(nullptr);
      return Success;
    }
    if (windowHooks.PreConfigureWindow(client_, window_, asked_, wanted_)) return Success;
    // The hook is handed `wanted_`, so a size that nobody asked for is put back after it.
    if (!asked_.Resizes()) KeepSize();
    if (asked_.borderWidth) windowHooks.AdjustBorderWidth(window_, borderWidth_);
    if (const Status status = CheckStacking()) return status;
    // A bit that has no field in `asked_` shows up as a difference here. The test follows the
    // stacking checks, so their errors win when both apply.
    if (mask_ != asked_.ValueMask()) return client_.Fail(BadValue, mask_);
    if (!window_.parent) return Success;

    if (asked_.stackMode) nextSib_ = WhereDoIGoInTheStack(window_, sibling_, WantedOuterBox(), *asked_.stackMode);
    // While the depth is nonzero, neither the manager nor a client that redirects resizes is
    // asked.
    if (windowManagement.configureFromWindowsDepth == 0) {
      if (RedirectToManager(window_, RequestEvent(), client_)) return Success;
      RedirectResize();
    }
    if (!ChangesAnything()) return Success;
    // The event goes out before the window changes, which works because its geometry comes from
    // `wanted_` and not from the window.
    Notify(nextSib_);
    Act();
    return Success;
  }

 private:
  bool Resized() const { return wanted_.width != before_.width || wanted_.height != before_.height; }

  // In absolute coordinates, border included. With the parent at 100, a wanted x of 10, a width of
  // 50 and a border of 2, the box starts at 110 and is 54 wide.
  BoxRec WantedOuterBox() const {
    return BoxAt(window_.parent->x + wanted_.x, window_.parent->y + wanted_.y, wanted_.width + 2 * borderWidth_,
                 wanted_.height + 2 * borderWidth_);
  }

  Status CheckStacking() {
    if (asked_.sibling) {
      sibling_ = SecurityLookupIDByType(client_, *asked_.sibling, kWindowResource, Access::Read);
      if (!sibling_) return BadWindow;
      if (sibling_->parent != window_.parent || sibling_ == &window_) return BadMatch;
    }
    // An absent mode passes, since an empty optional compares less than any value.
    if (asked_.stackMode > StackMode::Opposite) return client_.Fail(BadValue, *asked_.stackMode);
    return Success;
  }

  template <class Event>
  Event WithGeometry(Event event) const {
    event.window = window_.id;
    event.x = static_cast<int16_t>(wanted_.x);
    event.y = static_cast<int16_t>(wanted_.y);
    event.width = static_cast<uint16_t>(wanted_.width);
    event.height = static_cast<uint16_t>(wanted_.height);
    event.borderWidth = static_cast<uint16_t>(borderWidth_);
    return event;
  }

  ConfigureRequestEvent RequestEvent() const {
    return WithGeometry(ConfigureRequestEvent{.stackMode = asked_.stackMode.value_or(StackMode::Above),
                                              .sibling = asked_.sibling.value_or(kNone),
                                              .valueMask = static_cast<uint16_t>(mask_)});
  }

  // Gives up only the size when a client has taken the event. A move, border change or restack
  // from the same request still goes ahead.
  void RedirectResize() {
    const ResizeRequestEvent event{.window = window_.id,
                                   .width = static_cast<uint16_t>(wanted_.width),
                                   .height = static_cast<uint16_t>(wanted_.height)};
    if (Resized() && MaybeDeliverEventsToClient(window_, event, EventMask::ResizeRedirect, client_)) KeepSize();
  }

  void KeepSize() {
    wanted_.width = before_.width;
    wanted_.height = before_.height;
  }

  bool ChangesAnything() const {
    if (Resized() || wanted_.x != before_.x || wanted_.y != before_.y) return true;
    if (borderWidth_ != window_.borderWidth || nextSib_ != window_.nextSib) return true;
    // The order of the Windows windows may differ from X's, so restacking a top-level is never idle.
    const bool inTheMiddle = nextSib_ && window_.prevSib;
    // Here `nextSib_` equals the present neighbour, so `inTheMiddle` describes the place the
    // window already has. Only with a window manager client and siblings on both sides does such a
    // restack count as no change.
    return asked_.stackMode && window_.windowMode == WindowMode::TopLevel &&
           !(windowManagement.wmClientIndex != kNoWindowManager && inTheMiddle);
  }

  // `above` is the sibling directly below the window; null, for the bottom of the stack, is sent
  // as kNone.
  void Notify(const WindowRec* above) const {
    if (windowManagement.moveSizeDepth != 0 || !StructureEventsWanted(window_)) return;
    auto event = WithGeometry(
        ConfigureNotifyEvent{.aboveSibling = above ? above->id : kNone, .overrideRedirect = window_.overrideRedirect});
    DeliverEvents(window_, event);

    // Clients expect their window manager, here the desktop, to report root positions synthetically.
    if (SettingOn(Setting::ScreenWindowMode) || windowManagement.wmClientIndex != kNoWindowManager) return;
    if (window_.windowMode != WindowMode::TopLevel || window_.overrideRedirect) return;
    event.type = EventType(static_cast<uint8_t>(event.type) | kSentEventBit);
    DeliverEvents(window_, event);
  }

  void Act() {
    if (Resized() || asked_.Moves() || asked_.borderWidth) {
      // A Windows window changes its place in the stack only through ApplyStackChange.
      const bool restackNow = window_.windowMode == WindowMode::Inferior;
      // An inferior changes geometry and place in one screen call. Other windows pass their
      // present neighbour, so they stay put until the restack below.
      ChangeGeometry(restackNow ? nextSib_ : window_.nextSib);
      CheckCursorConfinement(window_);
      // The border-only path is not given the new neighbour, so an inferior may still need the
      // restack below.
      if (restackNow && nextSib_ == window_.nextSib) return;
    }
    if (asked_.stackMode) ApplyStackChange(window_, nextSib_, ValidateKind::Other);
  }

  void ChangeGeometry(WindowRec* nextSib) {
    ScreenRec& screen = *window_.screen;
    // True when the border grows or shrinks around an unmoved inside. Going from x 10 and border 2
    // to x 7 and border 5 keeps the inside at 12. It needs the old border width, so it comes
    // before the assignment below.
    const bool insideStays = before_.x + window_.borderWidth == wanted_.x + borderWidth_ &&
                             before_.y + window_.borderWidth == wanted_.y + borderWidth_;
    if (!Resized() && asked_.borderWidth && insideStays) return screen.ChangeBorderWidth(window_, borderWidth_);
    // The resize and move calls take no border width, so the window must already carry the new
    // one.
    window_.borderWidth = static_cast<uint16_t>(borderWidth_);
    if (Resized()) return screen.ResizeWindow(window_, wanted_.x, wanted_.y, wanted_.width, wanted_.height, nextSib);
    screen.MoveWindow(window_, wanted_.x, wanted_.y, nextSib,
                      asked_.borderWidth ? ValidateKind::Other : ValidateKind::Move);
  }

  WindowRec& window_;
  const WindowChanges& asked_;
  const Mask mask_;
  ClientRec& client_;
  const WindowPlacement before_;
  WindowPlacement wanted_;
  int borderWidth_;
  WindowRec* sibling_ = nullptr;
  WindowRec* nextSib_;
};

}  // namespace

Mask WindowChanges::ValueMask() const {
  return (x ? ConfigureMask::X : 0) | (y ? ConfigureMask::Y : 0) | (width ? ConfigureMask::Width : 0) |
         (height ? ConfigureMask::Height : 0) | (borderWidth ? ConfigureMask::BorderWidth : 0) |
         (sibling ? ConfigureMask::Sibling : 0) | (stackMode ? ConfigureMask::StackMode : 0);
}

Status ConfigureWindow(WindowRec& window, WindowChanges changes, ClientRec& client) {
  return Reconfiguration{window, changes, changes.ValueMask(), client}.Run();
}

Status ConfigureWindow(WindowRec& window, Mask mask, std::span<const uint32_t> values, ClientRec& client) {
  WindowChanges changes;
  ForEachValue(mask, values, [&](Mask bit, uint32_t value) {
    switch (bit) {
      case ConfigureMask::X:
        // Only the low 16 bits count, and they are signed: 0xFFF6 becomes -10. Sizes are cast
        // unsigned instead, so 0xFFFF is 65535 there.
        changes.x = static_cast<int16_t>(value);
        break;
      case ConfigureMask::Y:
        changes.y = static_cast<int16_t>(value);
        break;
      case ConfigureMask::Width:
        changes.width = static_cast<uint16_t>(value);
        break;
      case ConfigureMask::Height:
        changes.height = static_cast<uint16_t>(value);
        break;
      case ConfigureMask::BorderWidth:
        changes.borderWidth = static_cast<uint16_t>(value);
        break;
      case ConfigureMask::Sibling:
        changes.sibling = value;
        break;
      case ConfigureMask::StackMode:
        changes.stackMode = static_cast<StackMode>(value);
        break;
    }
    return Success;
  });
  // Passes the raw mask and not the one rebuilt from `changes`, or Run could not notice a bit that
  // the switch skipped.
  return Reconfiguration{window, changes, mask, client}.Run();
}

}  // namespace xserver
