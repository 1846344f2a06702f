/*
 * Answers the core requests that read and change keyboard and pointer settings, ring the bell and
 * report which keys are down. The settings live in the first feedback of each device. A change is
 * built on a copy, checked value by value, stored only when all of it is valid, and then handed to
 * the device through CtrlProc. A keyboard change is a mask with a value list, whose values
 * KeyboardControlChange takes one at a time and in part remembers for later ones.
 */
#include "xserver/core/input/controls.h"

#include "xserver/core/dispatch/reply.h"
#include "xserver/core/dispatch/vectors.h"
#include "xserver/core/hooks/extension_hooks.h"
#include "xserver/core/input/device.h"
#include "xserver/core/support/value_list.h"

namespace xserver {
namespace {

constexpr int kUseDefault = -1;
constexpr int kFullPercent = 100;
constexpr int kLedCount = 32;

// The order matters: a request's byte is cast to this unchecked, and the setters then refuse what
// lies above the last mode they accept.
enum class SwitchMode : uint8_t { Off, On, Default };

// -1 asks for the default and skips the range check. With the range 0 to 100, 100 is stored, while
// 101 and -2 give BadValue and leave the setting alone.
Status SetNumber(ClientRec& client, int& setting, int value, int byDefault, int lowest = 0, int highest = INT16_MAX) {
  if (value != kUseDefault && (value < lowest || value > highest)) return client.Fail(BadValue, value);
  setting = value == kUseDefault ? byDefault : value;
  return Success;
}

// Works on a copy, so that an error changes nothing.
class KeyboardControlChange {
 public:
  KeyboardControlChange(ClientRec& client, Mask mask, const KeybdCtrl& control)
      : client_(client), mask_(mask), control_(control) {}

  const KeybdCtrl& Result() const { return control_; }

  Status Apply(Mask bit, uint32_t value) {
    namespace Bit = KeyboardControlMask;
    const KeybdCtrl& defaults = defaultKeyboardControl;
    // The values arrive as 32-bit words of which only the low bits count. Numbers are narrowed to
    // a signed type, so that 0xFF as a percentage becomes -1, the request for the default; LEDs,
    // keys and modes are unsigned bytes.
    const auto byte = static_cast<uint8_t>(value);
    switch (bit) {
      case Bit::KeyClickPercent:
        return SetNumber(client_, control_.click, static_cast<int8_t>(value), defaults.click, 0, kFullPercent);
      case Bit::BellPercent:
        return SetNumber(client_, control_.bell, static_cast<int8_t>(value), defaults.bell, 0, kFullPercent);
      case Bit::BellPitch:
        return SetNumber(client_, control_.bellPitch, static_cast<int16_t>(value), defaults.bellPitch);
      case Bit::BellDuration:
        return SetNumber(client_, control_.bellDuration, static_cast<int16_t>(value), defaults.bellDuration);
      case Bit::Led:
        return ChooseLed(byte);
      case Bit::LedMode:
        return SetLeds(SwitchMode{byte});
      case Bit::Key:
        return ChooseKey(byte);
      case Bit::AutoRepeatMode:
        return SetAutoRepeat(SwitchMode{byte});
      default:
        // A bit that stands for no control: the error reports the whole mask, not the value.
        return client_.Fail(BadValue, mask_);
    }
  }

 private:
  Status ChooseLed(int led) {
    if (led < 1 || led > kLedCount) return client_.Fail(BadValue, led);
    // LED 1 is bit 0 and LED 32 is bit 31. The check above also keeps the shift within the word.
    leds_ = 1u << (led - 1);
    // An LED without a mode says nothing to do, hence BadMatch. The mode itself comes with a later
    // value, so SetLeds relies on Led being applied before LedMode.
    return mask_ & KeyboardControlMask::LedMode ? Success : BadMatch;
  }

  Status SetLeds(SwitchMode mode) {
    // LEDs have no default mode, so Default is refused here like any larger byte.
    if (mode > SwitchMode::On) return client_.Fail(BadValue, mode);
    // Only the chosen LEDs change. With LED 3 chosen, `leds_` is 4: lit LEDs 1 become 5 when
    // switched on, and 5 becomes 1 when switched off.
    control_.leds = mode == SwitchMode::On ? control_.leds | leds_ : control_.leds & ~leds_;
    return Success;
  }

  Status ChooseKey(KeyCode key) {
    if (!inputInfo.keyboard->key->curKeySyms.Contains(key)) return client_.Fail(BadValue, key);
    key_ = key;
    // As with the LEDs, a key needs its mode in the same request, and must be applied before it.
    return mask_ & KeyboardControlMask::AutoRepeatMode ? Success : BadMatch;
  }

  Status SetAutoRepeat(SwitchMode mode) {
    if (mode > SwitchMode::Default) return client_.Fail(BadValue, mode);
    const auto chosen = [mode](bool byDefault) {
      return mode == SwitchMode::Default ? byDefault : mode == SwitchMode::On;
    };
    // With a key chosen, only that key's bit changes and the global switch stays as it is; without
    // one, only the global switch changes.
    if (key_) {
      control_.autoRepeats.Set(*key_, chosen(defaultKeyboardControl.autoRepeats.Test(*key_)));
    } else {
      control_.autoRepeat = chosen(defaultKeyboardControl.autoRepeat);
    }
    return Success;
  }

  ClientRec& client_;
  // The whole mask, so that choosing an LED or a key can tell whether its mode is still to come.
  const Mask mask_;
  KeybdCtrl control_;
  // All LEDs, until ChooseLed narrows it to one: a LedMode without a Led switches every LED.
  uint32_t leds_ = ~0u;
  std::optional<KeyCode> key_;
};

// The keyboard must have at least one feedback; front() of an empty list is undefined.
Feedback<KeybdCtrl>& KeyboardFeedback() { return inputInfo.keyboard->kbdFeedbacks.front(); }

Status ProcChangeKeyboardControl(ClientRec& client, const ChangeKeyboardControlReq& request, std::span<uint32_t> tail) {
  const std::span<const uint32_t> values = tail;
  if (!ValueListFits(request.mask, values)) return BadLength;
  if (!securityHooks.CheckDeviceAccess(client, *inputInfo.keyboard, true)) return BadAccess;
  Feedback<KeybdCtrl>& feedback = KeyboardFeedback();
  KeyboardControlChange change{client, request.mask, feedback.control};
  const auto apply = [&](Mask bit, uint32_t value) { return change.Apply(bit, value); };
  // The first value that fails ends the request here, before the copy is stored and before the
  // device hears of anything.
  if (const Status status = ForEachValue(request.mask, values, apply)) return status;
  feedback.control = change.Result();
  feedback.CtrlProc(*inputInfo.keyboard, feedback.control);
  return Success;
}

Status ProcGetKeyboardControl(ClientRec& client, const GetKeyboardControlReq&) {
  const KeybdCtrl& control = KeyboardFeedback().control;
  // SetNumber keeps requested percentages within 0 to 100 and the pitch and duration within 0 to
  // INT16_MAX, so these casts lose nothing of them.
  return SendReply(client, GetKeyboardControlReply{.globalAutoRepeat = control.autoRepeat,
                                                   .ledMask = control.leds,
                                                   .keyClickPercent = static_cast<uint8_t>(control.click),
                                                   .bellPercent = static_cast<uint8_t>(control.bell),
                                                   .bellPitch = static_cast<uint16_t>(control.bellPitch),
                                                   .bellDuration = static_cast<uint16_t>(control.bellDuration),
                                                   .autoRepeats = control.autoRepeats.bytes});
}

Status ProcBell(ClientRec& client, const BellReq& request) {
  const int percent = request.percent;
  if (percent < -kFullPercent || percent > kFullPercent) return client.Fail(BadValue, percent);
  const Feedback<KeybdCtrl>& feedback = KeyboardFeedback();
  const int base = feedback.control.bell;
  const int share = base * percent / kFullPercent;
  // A positive percentage moves the base volume towards 100, a negative one towards 0. With base
  // 50, 50 gives 50 - 25 + 50 = 75, -50 gives 50 - 25 = 25, and 100 gives 100. The result stays
  // within 0 to 100 as long as the base does.
  feedback.RingBell(percent < 0 ? base + share : base - share + percent, *inputInfo.keyboard, feedback.control);
  return Success;
}

Status ProcQueryKeymap(ClientRec& client, const QueryKeymapReq&) {
  const bool allowed = securityHooks.CheckDeviceAccess(client, *inputInfo.keyboard, true);
  // A client that is refused gets no error but a reply in which no key is down.
  return SendReply(client, QueryKeymapReply{.keys = (allowed ? inputInfo.keyboard->key->down : KeyBits{}).bytes});
}

Status ProcChangePointerControl(ClientRec& client, const ChangePointerControlReq& request) {
  for (const uint8_t flag : {request.doAccel, request.doThreshold}) {
    if (flag > 1) return client.Fail(BadValue, flag);
  }
  constexpr PtrCtrl kDefaults;
  Feedback<PtrCtrl>& feedback = inputInfo.pointer->ptrFeedbacks.front();
  // A copy again: a good numerator followed by a denominator of 0 must leave both old values in
  // place.
  PtrCtrl control = feedback.control;
  // Parts whose flag is 0 are neither checked nor changed. The denominator starts at 1, since it
  // divides.
  if (request.doAccel && (SetNumber(client, control.numerator, request.accelNumerator, kDefaults.numerator) ||
                          SetNumber(client, control.denominator, request.accelDenominator, kDefaults.denominator, 1))) {
    return BadValue;
  }
  if (request.doThreshold && SetNumber(client, control.threshold, request.threshold, kDefaults.threshold))
    return BadValue;
  feedback.control = control;
  feedback.CtrlProc(*inputInfo.pointer, control);
  return Success;
}

Status ProcGetPointerControl(ClientRec& client, const GetPointerControlReq&) {
  const PtrCtrl& control = inputInfo.pointer->ptrFeedbacks.front().control;
  // Requested values are never negative once SetNumber has taken them, so they fit the unsigned
  // fields.
  return SendReply(client, GetPointerControlReply{.accelNumerator = static_cast<uint16_t>(control.numerator),
                                                  .accelDenominator = static_cast<uint16_t>(control.denominator),
                                                  .threshold = static_cast<uint16_t>(control.threshold)});
}

constexpr RequestEntry kRequests[] = {
    Handle<ProcChangeKeyboardControl>(), Handle<ProcGetKeyboardControl>(),   Handle<ProcBell>(),
    Handle<ProcQueryKeymap>(),           Handle<ProcChangePointerControl>(), Handle<ProcGetPointerControl>(),
};

}  // namespace

void RegisterControlRequests() { RegisterRequests(kRequests); }

}  // namespace xserver
