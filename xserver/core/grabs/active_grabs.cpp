#include "xserver/core/grabs/active_grabs.h"

#include "xserver/core/grabs/freezing.h"
#include "xserver/core/hooks/window_hooks.h"
#include "xserver/core/input/crossing.h"
#include "xserver/core/input/focus.h"
#include "xserver/core/input/sprite.h"
#include "xserver/core/records/screen.h"

namespace xserver {
namespace {

void InstallGrab(DeviceIntRec& device, const GrabRec& grab, TimeStamp time, bool fromPassive) {
  device.grabTime = PlayingEvents() ? ReplayTime() : time;
  device.grab = grab;
  device.fromPassiveGrab = fromPassive;
}

GrabRec RemoveGrab(DeviceIntRec& device) {
  for (DeviceIntRec& other : inputInfo.devices) {
    if (other.sync.other == device.ActiveGrab()) other.sync.other = nullptr;
  }
  device.sync.state = SyncState::NotGrabbed;
  device.fromPassiveGrab = false;
  return *std::exchange(device.grab, std::nullopt);
}

}  // namespace

void ActivatePointerGrab(DeviceIntRec& pointer, const GrabRec& grab, TimeStamp time, bool fromPassive) {
  WindowRec& previous = pointer.grab ? *pointer.grab->window : *sprite.window;
  if (grab.confineTo) ConfineCursorToWindow(*grab.confineTo, false, true);
  DoEnterLeaveEvents(previous, *grab.window, NotifyMode::Grab);
  SetMotionHintWindow(nullptr);
  InstallGrab(pointer, grab, time, fromPassive);
  PostNewCursor();
  // First, because the events that thawing plays may end this very grab.
  windowHooks.BeginGrabMode(GrabKind::Pointer);
  CheckGrabForSyncs(pointer, grab.pointerMode, grab.keyboardMode);
}

void DeactivatePointerGrab(DeviceIntRec& pointer) {
  SetMotionHintWindow(nullptr);
  const GrabRec grab = RemoveGrab(pointer);
  DoEnterLeaveEvents(*grab.window, *sprite.window, NotifyMode::Ungrab);
  if (grab.confineTo) ConfineCursorToWindow(*RootWindow(), false, false);
  PostNewCursor();
  // First, because the events that thawing plays may start the next grab.
  windowHooks.EndGrabMode(GrabKind::Pointer);
  ComputeFreezes();
}

void ActivateKeyboardGrab(DeviceIntRec& keyboard, const GrabRec& grab, TimeStamp time, bool fromPassive) {
  DoFocusEvents(keyboard.grab ? Focus{keyboard.grab->window} : keyboard.focus->target, {grab.window}, NotifyMode::Grab);
  InstallGrab(keyboard, grab, time, fromPassive);
  windowHooks.BeginGrabMode(GrabKind::Keyboard);
  CheckGrabForSyncs(keyboard, grab.keyboardMode, grab.pointerMode);
}

void DeactivateKeyboardGrab(DeviceIntRec& keyboard) {
  const GrabRec grab = RemoveGrab(keyboard);
  DoFocusEvents({grab.window}, keyboard.focus->target, NotifyMode::Ungrab);
  windowHooks.EndGrabMode(GrabKind::Keyboard);
  ComputeFreezes();
}

void ReleaseActiveGrabs(ClientRec& client) {
  // Ending one grab plays events, which can activate another of the client's passive grabs.
  for (bool released = true; std::exchange(released, false);) {
    for (DeviceIntRec& device : inputInfo.devices) {
      if (!device.GrabbedBy(client)) continue;
      device.DeactivateGrab(device);
      released = true;
    }
  }
}

bool CanConfineTo(const WindowRec* window) { return !window || (window->realized && !window->borderSize.Empty()); }

}  // namespace xserver
