#include "xserver/core/input/device.h"

#include <algorithm>

#include "xserver/core/events/selection_masks.h"
#include "xserver/core/grabs/active_grabs.h"
#include "xserver/core/grabs/freezing.h"
#include "xserver/core/input/device_events.h"
#include "xserver/core/input/mappings.h"
#include "xserver/core/report/report.h"

namespace xserver {
namespace {

using DeviceList = std::list<DeviceIntRec>;

constexpr size_t kMaxDevices = 9;
constexpr size_t kPointerAxes = 2;

void IgnoreInput(DeviceEvent, DeviceIntRec&) {}

DeviceList::iterator Find(DeviceList& list, const DeviceIntRec* device) {
  return std::ranges::find_if(list, [device](const DeviceIntRec& entry) { return &entry == device; });
}

bool Holds(DeviceList& list, const DeviceIntRec* device) { return Find(list, device) != list.end(); }

void MoveToHead(DeviceIntRec& device, DeviceList& from, DeviceList& to) {
  to.splice(to.begin(), from, Find(from, &device));
}

void CloseDevice(DeviceList& list, DeviceIntRec& device) {
  if (device.inited) device.deviceProc(device, DeviceRequest::Close);
  if (inputInfo.keyboard == &device) inputInfo.keyboard = nullptr;
  if (inputInfo.pointer == &device) inputInfo.pointer = nullptr;
  list.erase(Find(list, &device));
}

template <class Control>
void InitFeedbackClassDeviceStruct(DeviceIntRec& device, std::list<Feedback<Control>>& list,
                                   Feedback<Control> feedback) {
  feedback.control.id = static_cast<uint8_t>(list.empty() ? 0 : list.front().control.id + 1);
  list.push_front(std::move(feedback));
  list.front().CtrlProc(device, list.front().control);
}

}  // namespace

DeviceIntRec* AddInputDevice(DeviceProc deviceProc, bool autoStart) {
  const size_t count = inputInfo.devices.size() + inputInfo.offDevices.size();
  if (count >= kMaxDevices) return nullptr;
  DeviceIntRec& device = inputInfo.offDevices.emplace_front();
  device.id = static_cast<uint8_t>(count);
  device.processInputProc = device.realInputProc = IgnoreInput;
  device.enqueueInputProc = EnqueueEvent;
  device.deviceProc = deviceProc;
  device.startup = autoStart;
  device.grabTime = currentTime;
  return &device;
}

void RegisterPointerDevice(DeviceIntRec& device) {
  inputInfo.pointer = &device;
  device.processInputProc = device.realInputProc = ProcessPointerEvent;
  device.ActivateGrab = ActivatePointerGrab;
  device.DeactivateGrab = DeactivatePointerGrab;
  if (device.name.empty()) device.name = "pointer";
}

void RegisterKeyboardDevice(DeviceIntRec& device) {
  inputInfo.keyboard = &device;
  device.processInputProc = device.realInputProc = ProcessKeyboardEvent;
  device.ActivateGrab = ActivateKeyboardGrab;
  device.DeactivateGrab = DeactivateKeyboardGrab;
  if (device.name.empty()) device.name = "keyboard";
}

Status InitAndStartDevices() {
  DeviceList& off = inputInfo.offDevices;
  for (DeviceIntRec& device : off) device.inited = device.deviceProc(device, DeviceRequest::Init) == Success;
  for (auto next = off.begin(); next != off.end();) {
    DeviceIntRec& device = *next++;
    if (device.startup) EnableDevice(device);
  }
  const bool started = Holds(inputInfo.devices, inputInfo.keyboard) && Holds(inputInfo.devices, inputInfo.pointer);
  return started ? Success : BadImplementation;
}

bool EnableDevice(DeviceIntRec& device) {
  if (!Holds(inputInfo.offDevices, &device) || !device.inited) return false;
  if (device.deviceProc(device, DeviceRequest::On) != Success) return false;
  MoveToHead(device, inputInfo.offDevices, inputInfo.devices);
  return true;
}

bool DisableDevice(DeviceIntRec& device) {
  if (!Holds(inputInfo.devices, &device)) return false;
  device.deviceProc(device, DeviceRequest::Off);
  MoveToHead(device, inputInfo.devices, inputInfo.offDevices);
  return true;
}

void RemoveInputDevice(DeviceIntRec& device) {
  for (DeviceList* list : {&inputInfo.devices, &inputInfo.offDevices}) {
    if (Holds(*list, &device)) return CloseDevice(*list, device);
  }
  ReportServerWarning(Message::RemovingAbsentDevice);
}

void CloseDownDevices() {
  ForgetQueuedEvents();
  for (DeviceList* list : {&inputInfo.devices, &inputInfo.offDevices}) {
    while (!list->empty()) CloseDevice(*list, list->front());
  }
}

DeviceIntRec* LookupDeviceById(uint8_t id) {
  for (DeviceList* list : {&inputInfo.devices, &inputInfo.offDevices}) {
    const auto found = std::ranges::find(*list, id, &DeviceIntRec::id);
    if (found != list->end()) return &*found;
  }
  return nullptr;
}

void InitKeyboardDeviceStruct(DeviceIntRec& device, KeySymsRec keySyms, const ModifierMap& modifierMap,
                              Feedback<KeybdCtrl>::BellProc bell, Feedback<KeybdCtrl>::ControlProc control) {
  KeyClassRec& keys = device.key.emplace();
  keys.curKeySyms = std::move(keySyms);
  keys.modifierMap = modifierMap;
  InitModMap(keys);
  if (!device.focus) device.focus.emplace().time = currentTime;
  device.kbdFeedbacks.clear();
  InitKbdFeedbackClassDeviceStruct(device, bell, control);
}

void InitPointerDeviceStruct(DeviceIntRec& device, std::span<const uint8_t> map, MotionHistoryProc history,
                             Feedback<PtrCtrl>::ControlProc control, int historySize) {
  ButtonClassRec& buttons = device.button.emplace();
  buttons.numButtons = static_cast<uint8_t>(map.size());
  std::ranges::copy(map, &buttons.map[1]);
  device.valuator = {history, historySize, nullptr, std::vector<int>(kPointerAxes)};
  InitPtrFeedbackClassDeviceStruct(device, control);
}

void InitKbdFeedbackClassDeviceStruct(DeviceIntRec& device, Feedback<KeybdCtrl>::BellProc bell,
                                      Feedback<KeybdCtrl>::ControlProc control) {
  InitFeedbackClassDeviceStruct(device, device.kbdFeedbacks, {defaultKeyboardControl, control, bell});
}

void InitPtrFeedbackClassDeviceStruct(DeviceIntRec& device, Feedback<PtrCtrl>::ControlProc control) {
  InitFeedbackClassDeviceStruct(device, device.ptrFeedbacks, {PtrCtrl{}, control});
}

void InitIntegerFeedbackClassDeviceStruct(DeviceIntRec& device, Feedback<IntegerCtrl>::ControlProc control) {
  InitFeedbackClassDeviceStruct(device, device.integerFeedbacks, {IntegerCtrl{}, control});
}

void InitStringFeedbackClassDeviceStruct(DeviceIntRec& device, Feedback<StringCtrl>::ControlProc control,
                                         size_t maxSymbols, std::span<const KeySym> symbols) {
  StringCtrl strings{.supported{symbols.begin(), symbols.end()}, .displayed = std::vector<KeySym>(maxSymbols)};
  InitFeedbackClassDeviceStruct(device, device.stringFeedbacks, {std::move(strings), control});
}

void InitBellFeedbackClassDeviceStruct(DeviceIntRec& device, Feedback<BellCtrl>::BellProc bell,
                                       Feedback<BellCtrl>::ControlProc control) {
  InitFeedbackClassDeviceStruct(device, device.bellFeedbacks, {BellCtrl{}, control, bell});
}

void InitLedFeedbackClassDeviceStruct(DeviceIntRec& device, Feedback<LedCtrl>::ControlProc control) {
  InitFeedbackClassDeviceStruct(device, device.ledFeedbacks, {LedCtrl{}, control});
}

void SetKeyboardLed(DeviceIntRec& device, int led, bool on) {
  uint32_t& leds = device.kbdFeedbacks.front().control.leds;
  const uint32_t bit = 1u << (led - 1);
  leds = on ? leds | bit : leds & ~bit;
}

WindowRec* MotionHintWindow() {
  const DeviceIntRec* pointer = inputInfo.pointer;
  return pointer && pointer->valuator ? pointer->valuator->motionHintWindow : nullptr;
}

void SetMotionHintWindow(WindowRec* window) { inputInfo.pointer->valuator->motionHintWindow = window; }

void MaybeStopHint(const ClientRec& client) {
  const WindowRec* window = MotionHintWindow();
  const GrabRec* grab = inputInfo.pointer->ActiveGrab();
  if (!window || (grab && !grab->HeldBy(client))) return;
  Mask interest = grab ? grab->eventMask : 0;
  if (!grab || grab->ownerEvents) interest |= EventMaskForClient(*window, client);
  if (interest & EventMask::PointerMotionHint) SetMotionHintWindow(nullptr);
}

uint16_t KeyButtonState() { return inputInfo.keyboard->key->state | inputInfo.pointer->button->state; }

}  // namespace xserver
