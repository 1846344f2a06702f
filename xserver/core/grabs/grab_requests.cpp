#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/grabs/active_grabs.h"
#include "xserver/core/grabs/freezing.h"
#include "xserver/core/grabs/passive_grabs.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/resources/lookups.h"
#include "xserver/core/settings/settings.h"

namespace xserver {
namespace {

constexpr Mask kKeyEvents = EventMask::KeyPress | EventMask::KeyRelease;
constexpr Mask kButtonEvents = EventMask::ButtonPress | EventMask::ButtonRelease;
constexpr Mask kNotPointerEvents = kKeyEvents | EventMask::Exposure;

// Checks the fields of a request in turn, and keeps the first error.
class Checks {
 public:
  explicit Checks(ClientRec& client) : client_(client) {}

  Status Result() const { return status_; }

  // A Boolean or a grab mode.
  template <class Value>
  Checks& Flag(Value value) {
    return Require(static_cast<int>(value) <= 1, value);
  }
  Checks& Modifiers(uint16_t value) {
    return Require(value == KeyButtonMask::AnyModifier || value <= KeyButtonMask::AllModifiers, value);
  }
  Checks& Key(KeyCode value) {
    return Require(value == kAnyKey || inputInfo.keyboard->key->curKeySyms.Contains(value), value);
  }
  Checks& PointerMask(Mask value, bool lenient) { return Require(lenient || !(value & kNotPointerEvents), value); }

  Checks& Window(XID id, WindowRec*& window) {
    if (status_ != Success) return *this;
    window = SecurityLookupWindow(id, client_, Access::Read);
    if (!window) status_ = BadWindow;
    return *this;
  }

  Checks& WindowOrNone(XID id, WindowRec*& window) { return id == kNone ? *this : Window(id, window); }

  Checks& CursorOrNone(XID id, CursorRef& cursor) {
    if (status_ != Success || id == kNone) return *this;
    cursor = CursorRef{SecurityLookupIDByType(client_, id, kCursorResource, Access::Read)};
    if (!cursor) status_ = BadCursor;
    return *this;
  }

 private:
  template <class Value>
  Checks& Require(bool condition, Value value) {
    if (status_ == Success && !condition) status_ = client_.Fail(BadValue, value);
    return *this;
  }

  ClientRec& client_;
  Status status_ = Success;
};

template <class Request>
GrabRec GrabFor(const ClientRec& client, DeviceIntRec& device, const Request& request, Mask eventMask) {
  return {.resource = client.clientAsMask,
          .device = &device,
          .ownerEvents = request.ownerEvents != 0,
          .keyboardMode = request.keyboardMode,
          .pointerMode = request.pointerMode,
          .eventMask = eventMask};
}

void SetTrigger(GrabRec& grab, EventType type, uint8_t detail, uint16_t modifiers) {
  grab.type = type;
  grab.detail = {detail};
  grab.modifiers = {modifiers};
}

bool TimeIsValid(const DeviceIntRec& device, TimeStamp time) { return time <= currentTime && time >= device.grabTime; }

bool FrozenByAnother(const DeviceIntRec& device, const ClientRec& client) {
  return device.sync.frozen && device.sync.other && !device.sync.other->HeldBy(client);
}

GrabStatus TryPointerGrab(const ClientRec& client, const GrabRec& grab, TimeStamp time) {
  DeviceIntRec& pointer = *grab.device;
  if (pointer.grab && !pointer.GrabbedBy(client)) return GrabStatus::AlreadyGrabbed;
  if (!grab.window->realized || !CanConfineTo(grab.confineTo)) return GrabStatus::NotViewable;
  if (FrozenByAnother(pointer, client)) return GrabStatus::Frozen;
  if (!TimeIsValid(pointer, time)) return GrabStatus::InvalidTime;
  if (pointer.grab && pointer.grab->confineTo && !grab.confineTo) ConfineCursorToWindow(*RootWindow(), false, false);
  pointer.ActivateGrab(pointer, grab, time, false);
  return GrabStatus::Success;
}

GrabStatus TryKeyboardGrab(const ClientRec& client, const GrabRec& grab, TimeStamp time) {
  DeviceIntRec& keyboard = *grab.device;
  if (keyboard.grab && !keyboard.GrabbedBy(client)) return GrabStatus::AlreadyGrabbed;
  if (!grab.window->realized) return GrabStatus::NotViewable;
  if (!TimeIsValid(keyboard, time)) return GrabStatus::InvalidTime;
  if (FrozenByAnother(keyboard, client)) return GrabStatus::Frozen;
  keyboard.ActivateGrab(keyboard, grab, time, false);
  return GrabStatus::Success;
}

Status Ungrab(const ClientRec& client, DeviceIntRec& device, Time time) {
  UpdateCurrentTime();
  if (device.GrabbedBy(client) && TimeIsValid(device, ClientTimeToServerTime(time))) device.DeactivateGrab(device);
  return Success;
}

Status ProcGrabPointer(ClientRec& client, const GrabPointerReq& request) {
  UpdateCurrentTime();
  GrabRec grab = GrabFor(client, *inputInfo.pointer, request, request.eventMask);
  Checks checks{client};
  checks.Flag(request.pointerMode).Flag(request.keyboardMode).Flag(request.ownerEvents);
  checks.PointerMask(request.eventMask, SettingOn(Setting::PermitOldBugs));
  checks.Window(request.grabWindow, grab.window).WindowOrNone(request.confineTo, grab.confineTo);
  if (const Status status = checks.CursorOrNone(request.cursor, grab.cursor).Result()) return status;
  return SendReply(client,
                   GrabPointerReply{.status = TryPointerGrab(client, grab, ClientTimeToServerTime(request.time))});
}

Status ProcUngrabPointer(ClientRec& client, const UngrabPointerReq& request) {
  return Ungrab(client, *inputInfo.pointer, request.time);
}

Status ProcChangeActivePointerGrab(ClientRec& client, const ChangeActivePointerGrabReq& request) {
  CursorRef cursor;
  Checks checks{client};
  checks.PointerMask(request.eventMask, SettingOn(Setting::PermitOldBugs));
  if (const Status status = checks.CursorOrNone(request.cursor, cursor).Result()) return status;
  DeviceIntRec& pointer = *inputInfo.pointer;
  if (!pointer.GrabbedBy(client) || !TimeIsValid(pointer, ClientTimeToServerTime(request.time))) return Success;
  pointer.grab->cursor = cursor;
  pointer.grab->eventMask = request.eventMask;
  PostNewCursor();
  return Success;
}

Status ProcGrabKeyboard(ClientRec& client, const GrabKeyboardReq& request) {
  if (!securityHooks.CheckDeviceAccess(client, *inputInfo.keyboard, true)) {
    return SendReply(client, GrabKeyboardReply{.status = GrabStatus::AlreadyGrabbed});
  }
  UpdateCurrentTime();
  GrabRec grab = GrabFor(client, *inputInfo.keyboard, request, kKeyEvents);
  Checks checks{client};
  checks.Flag(request.keyboardMode).Flag(request.pointerMode).Flag(request.ownerEvents);
  if (const Status status = checks.Window(request.grabWindow, grab.window).Result()) return status;
  return SendReply(client,
                   GrabKeyboardReply{.status = TryKeyboardGrab(client, grab, ClientTimeToServerTime(request.time))});
}

Status ProcUngrabKeyboard(ClientRec& client, const UngrabKeyboardReq& request) {
  return Ungrab(client, *inputInfo.keyboard, request.time);
}

Status ProcAllowEvents(ClientRec& client, const AllowEventsReq& request) {
  using enum SyncState;
  constexpr SyncState kStateOfMode[] = {Thawed,          FreezeNextEvent, NotGrabbed, Thawed,
                                        FreezeNextEvent, NotGrabbed,      ThawedBoth, FreezeBothNextEvent};
  if (request.mode > AllowMode::SyncBoth) return client.Fail(BadValue, request.mode);
  DeviceIntRec& device = request.mode <= AllowMode::ReplayPointer ? *inputInfo.pointer : *inputInfo.keyboard;
  AllowSome(client, ClientTimeToServerTime(request.time), device, kStateOfMode[static_cast<size_t>(request.mode)]);
  return Success;
}

Status ProcGrabKey(ClientRec& client, const GrabKeyReq& request) {
  GrabRec grab = GrabFor(client, *inputInfo.keyboard, request, kKeyEvents);
  Checks checks{client};
  checks.Flag(request.ownerEvents).Flag(request.pointerMode).Flag(request.keyboardMode);
  checks.Key(request.key).Modifiers(request.modifiers);
  if (const Status status = checks.Window(request.grabWindow, grab.window).Result()) return status;
  SetTrigger(grab, EventType::KeyPress, request.key, request.modifiers);
  return AddPassiveGrabToList(std::move(grab));
}

Status ProcUngrabKey(ClientRec& client, const UngrabKeyReq& request) {
  GrabRec grab{.resource = client.clientAsMask, .device = inputInfo.keyboard};
  Checks checks{client};
  checks.Window(request.grabWindow, grab.window).Key(request.key).Modifiers(request.modifiers);
  if (const Status status = checks.Result()) return status;
  SetTrigger(grab, EventType::KeyPress, request.key, request.modifiers);
  DeletePassiveGrabFromList(grab);
  return Success;
}

Status ProcGrabButton(ClientRec& client, const GrabButtonReq& request) {
  const Mask implied = SettingOn(Setting::PermitOldBugs) ? kButtonEvents : 0;
  GrabRec grab = GrabFor(client, *inputInfo.pointer, request, request.eventMask | implied);
  Checks checks{client};
  checks.Flag(request.pointerMode).Flag(request.keyboardMode).Modifiers(request.modifiers).Flag(request.ownerEvents);
  checks.PointerMask(request.eventMask, false);
  checks.Window(request.grabWindow, grab.window).WindowOrNone(request.confineTo, grab.confineTo);
  if (const Status status = checks.CursorOrNone(request.cursor, grab.cursor).Result()) return status;
  SetTrigger(grab, EventType::ButtonPress, request.button, request.modifiers);
  return AddPassiveGrabToList(std::move(grab));
}

Status ProcUngrabButton(ClientRec& client, const UngrabButtonReq& request) {
  GrabRec grab{.resource = client.clientAsMask, .device = inputInfo.pointer};
  if (const Status status =
          Checks{client}.Modifiers(request.modifiers).Window(request.grabWindow, grab.window).Result())
    return status;
  SetTrigger(grab, EventType::ButtonPress, request.button, request.modifiers);
  DeletePassiveGrabFromList(grab);
  return Success;
}

constexpr RequestEntry kRequests[] = {
    Handle<ProcGrabPointer>(),  Handle<ProcUngrabPointer>(),  Handle<ProcChangeActivePointerGrab>(),
    Handle<ProcGrabKeyboard>(), Handle<ProcUngrabKeyboard>(), Handle<ProcAllowEvents>(),
    Handle<ProcGrabKey>(),      Handle<ProcUngrabKey>(),      Handle<ProcGrabButton>(),
    Handle<ProcUngrabButton>(),
};

}  // namespace

void RegisterGrabRequests() { RegisterRequests(kRequests); }

}  // namespace xserver
