// Input devices and their registry. In practice there are two: the core pointer and keyboard.
#pragma once

#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "xserver/core/grabs/grab.h"
#include "xserver/core/input/device_classes.h"
#include "xserver/core/protocol/input_requests.h"
#include "xserver/core/records/window.h"
#include "xserver/core/scheduler/server_time.h"

namespace xserver {

// The device layer fills in the type, detail and time, and the root position of a motion.
using DeviceEvent = KeyButtonPointerEvent;
using InputProc = void (*)(DeviceEvent event, DeviceIntRec& device);

enum class DeviceRequest { Init, On, Off, Close };
using DeviceProc = Status (*)(DeviceIntRec& device, DeviceRequest request);

// A window, PointerRoot, or None.
struct Focus {
  WindowRec* window = nullptr;
  bool pointerRoot = false;

  static Focus PointerRoot() { return {nullptr, true}; }
  bool IsNone() const { return !window && !pointerRoot; }
  XID Id() const { return window ? window->id : pointerRoot ? kPointerRoot : kNone; }
  bool operator==(const Focus&) const = default;
};

struct FocusClassRec {
  Focus target = Focus::PointerRoot();
  RevertTo revertTo = RevertTo::None;
  TimeStamp time{};
};

using MotionHistoryProc = std::vector<TimeCoord> (*)(DeviceIntRec& device, Time start, Time stop);

struct ValuatorClassRec {
  MotionHistoryProc GetMotionProc = nullptr;
  int historySize = 0;
  WindowRec* motionHintWindow = nullptr;
  std::vector<int> axisValues;
};

// The control procedure is told of every change.
template <class Control>
struct Feedback {
  using ControlProc = void (*)(DeviceIntRec& device, const Control& control);
  using BellProc = void (*)(int percent, DeviceIntRec& device, const Control& control);

  Control control{};
  ControlProc CtrlProc = nullptr;
  BellProc RingBell = nullptr;  // keyboards and bells only
};

enum class SyncState : uint8_t {
  NotGrabbed,
  Thawed,
  ThawedBoth,
  FreezeNextEvent,
  FreezeBothNextEvent,
  FrozenNoEvent,
  FrozenWithEvent,
  ThawOthers,  // no AllowEvents mode asks for it
};

struct DeviceSync {
  bool frozen = false;
  SyncState state = SyncState::NotGrabbed;
  const GrabRec* other = nullptr;  // another device's grab that freezes this one
  DeviceEvent event{};             // the one that froze it

  bool FrozenByOwnGrab() const { return state >= SyncState::FrozenNoEvent; }
};

struct DeviceIntRec {
  InputProc processInputProc = nullptr;  // realInputProc, or enqueueInputProc while frozen
  InputProc realInputProc = nullptr;
  InputProc enqueueInputProc = nullptr;
  DeviceProc deviceProc = nullptr;
  std::string name;
  uint8_t id = 0;
  bool on = false;  // kept by the device procedure
  bool startup = false;
  bool inited = false;

  std::optional<GrabRec> grab;
  TimeStamp grabTime{};
  bool fromPassiveGrab = false;
  KeyCode activatingKey = 0;
  DeviceSync sync;
  void (*ActivateGrab)(DeviceIntRec&, const GrabRec&, TimeStamp, bool fromPassive) = nullptr;
  void (*DeactivateGrab)(DeviceIntRec&) = nullptr;

  std::optional<KeyClassRec> key;
  std::optional<ButtonClassRec> button;
  std::optional<ValuatorClassRec> valuator;
  std::optional<FocusClassRec> focus;
  // Newest first.
  std::list<Feedback<KeybdCtrl>> kbdFeedbacks;
  std::list<Feedback<PtrCtrl>> ptrFeedbacks;
  std::list<Feedback<IntegerCtrl>> integerFeedbacks;
  std::list<Feedback<StringCtrl>> stringFeedbacks;
  std::list<Feedback<BellCtrl>> bellFeedbacks;
  std::list<Feedback<LedCtrl>> ledFeedbacks;

  const GrabRec* ActiveGrab() const { return grab ? &*grab : nullptr; }
  bool GrabbedBy(const ClientRec& client) const { return grab && grab->HeldBy(client); }
};

struct InputInfo {
  std::list<DeviceIntRec> devices;  // the active ones
  std::list<DeviceIntRec> offDevices;
  DeviceIntRec* keyboard = nullptr;
  DeviceIntRec* pointer = nullptr;
};

inline InputInfo inputInfo;

// What a new keyboard starts with. The keyboard map supplies its auto-repeat and lock keys.
inline KeybdCtrl defaultKeyboardControl;

// Null when there are too many devices.
DeviceIntRec* AddInputDevice(DeviceProc deviceProc, bool autoStart);
void RegisterPointerDevice(DeviceIntRec& device);
void RegisterKeyboardDevice(DeviceIntRec& device);
// Fails unless both core devices start.
Status InitAndStartDevices();
bool EnableDevice(DeviceIntRec& device);
bool DisableDevice(DeviceIntRec& device);
void RemoveInputDevice(DeviceIntRec& device);
void CloseDownDevices();
DeviceIntRec* LookupDeviceById(uint8_t id);

// For a device procedure. A keyboard that is initialised again keeps its focus.
void InitKeyboardDeviceStruct(DeviceIntRec& device, KeySymsRec keySyms, const ModifierMap& modifierMap,
                              Feedback<KeybdCtrl>::BellProc bell, Feedback<KeybdCtrl>::ControlProc control);
// `map` holds the logical button of physical buttons 1, 2 and so on.
void InitPointerDeviceStruct(DeviceIntRec& device, std::span<const uint8_t> map, MotionHistoryProc history,
                             Feedback<PtrCtrl>::ControlProc control, int historySize);

// Each adds a feedback of its kind with the default control, numbered one above the newest one of that kind,
// and tells its control procedure.
void InitKbdFeedbackClassDeviceStruct(DeviceIntRec& device, Feedback<KeybdCtrl>::BellProc bell,
                                      Feedback<KeybdCtrl>::ControlProc control);
void InitPtrFeedbackClassDeviceStruct(DeviceIntRec& device, Feedback<PtrCtrl>::ControlProc control);
void InitIntegerFeedbackClassDeviceStruct(DeviceIntRec& device, Feedback<IntegerCtrl>::ControlProc control);
// The feedback can show up to `maxSymbols` of the `symbols` it supports; it shows none yet.
void InitStringFeedbackClassDeviceStruct(DeviceIntRec& device, Feedback<StringCtrl>::ControlProc control,
                                         size_t maxSymbols, std::span<const KeySym> symbols);
void InitBellFeedbackClassDeviceStruct(DeviceIntRec& device, Feedback<BellCtrl>::BellProc bell,
                                       Feedback<BellCtrl>::ControlProc control);
void InitLedFeedbackClassDeviceStruct(DeviceIntRec& device, Feedback<LedCtrl>::ControlProc control);

// `led` counts from 1.
void SetKeyboardLed(DeviceIntRec& device, int led, bool on);

// The core pointer's motion-hint window; null also while there is no pointer.
WindowRec* MotionHintWindow();
void SetMotionHintWindow(WindowRec* window);
// Lets motion be reported again if the client asked for hints on the hint window.
void MaybeStopHint(const ClientRec& client);

// The modifiers and buttons that are down.
uint16_t KeyButtonState();

}  // namespace xserver
