#include "xserver/desktop/keymap/key_translator.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "base/scope_guard.h"

namespace xserver {
namespace {

constexpr uint16_t kShiftBit = 0x01;
constexpr uint16_t kLockBit = 0x02;
constexpr size_t kMaxHeldModifiers = 8;
constexpr size_t kModeSwitchColumn = 2;

struct KeypadKey {
  KeyNumber navigation;
  KeyNumber plain;
  KeyNumber shifted;
};
constexpr KeypadKey kKeypadKeys[] = {
    {key::kClear, key::kClear, key::kNumpad0 + 5},
    {key::kPageUp, key::kKeypadPageUp, key::kNumpad0 + 9},
    {key::kPageDown, key::kKeypadPageDown, key::kNumpad0 + 3},
    {key::kEnd, key::kKeypadEnd, key::kNumpad0 + 1},
    {key::kHome, key::kKeypadHome, key::kNumpad0 + 7},
    {key::kLeft, key::kKeypadLeft, key::kNumpad0 + 4},
    {key::kUp, key::kKeypadUp, key::kNumpad0 + 8},
    {key::kRight, key::kKeypadRight, key::kNumpad0 + 6},
    {key::kDown, key::kKeypadDown, key::kNumpad0 + 2},
    {key::kInsert, key::kKeypadInsert, key::kNumpad0},
    {key::kDelete, key::kKeypadDelete, key::kNumpadDecimal},
};

struct LockLight {
  uint8_t virtualKey;
  KeySym symbol;
};
constexpr LockLight kLockLights[] = {
    {key::kNumLock, keysym::kNumLock},
    {key::kScrollLock, keysym::kScrollLock},
    {key::kCapsLock, keysym::kCapsLock},
};

constexpr bool IsLetterCode(KeyNumber key) { return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z'); }

void SetBits(uint16_t& state, unsigned bits, bool on) {
  state = static_cast<uint16_t>(on ? state | bits : state & ~bits);
}

}  // namespace

void KeyTranslator::TranslateKey(const KeyMessage& message) {
  if (const auto key = IdentifyKey(message)) ProcessKey(*key, message);
}

void KeyTranslator::ReleaseStaleKeys(const KeyBits& downInWindows) {
  SetBits(host_.Keys().state, kLockBit, host_.CapsLockActive());
  for (int number = key::kRightShift; number < kKeyCodeCount; ++number) {
    const auto key = static_cast<KeyNumber>(number);
    if (down_.Test(key) && !downInWindows.Test(pressedAs_[key]))
      ProcessKey(key, {.press = false, .virtualKey = pressedAs_[key]});
  }
  ClearLatches();
}

void KeyTranslator::FindModeSwitchModifier() {
  KeyClassRec& keys = host_.Keys();
  keys.modeSwitchMask = 0;
  for (int code = keys.curKeySyms.minKeyCode; code <= keys.curKeySyms.maxKeyCode; ++code) {
    if (keys.modifierMap[code] && keys.curKeySyms.At(code, 0) == keysym::kModeSwitch) {
      keys.modeSwitchMask = std::bit_floor(keys.modifierMap[code]);
    }
  }
  altGrHandling_ = keys.modeSwitchMask && keys.curKeySyms.mapWidth > kModeSwitchColumn;
}

bool KeyTranslator::IsDown(const KeyMessage& message) {
  const base::ScopedValue noLookAhead{altGrHandling_, false};
  return down_.Test(*IdentifyKey(message));
}

uint8_t KeyTranslator::ModifierBits(KeyNumber key) const {
  const int code = tables_.KeyCode(key);
  return code < kKeyCodeCount ? host_.Keys().modifierMap[code] : 0;
}

KeyNumber KeyTranslator::LookupModifierCombination(KeyNumber key) const {
  for (const ModifierCombination& entry : tables_.combinations) {
    if (entry.modifiers == latchedBits_ && entry.key == key) return entry.result;
  }
  return 0;
}

void KeyTranslator::SetLatched(KeyNumber modifierKey, bool latched) {
  const uint8_t bits = ModifierBits(modifierKey);
  latchedBits_ = static_cast<uint8_t>(latched ? latchedBits_ | bits : latchedBits_ & ~bits);
}

void KeyTranslator::ClearLatches() {
  latchedKeys_.clear();
  latchedBits_ = 0;
}

std::optional<KeyNumber> KeyTranslator::IdentifyKey(const KeyMessage& message) {
  const KeyNumber key = LookupScanCode(message);
  switch (key) {
    case key::kEnter:
      return message.extended || message.scanCode == scan_code::kNumLockOrPause ? key::kKeypadEnter : key::kEnter;
    case key::kShift:
      return message.scanCode == scan_code::kRightShift ? key::kRightShift : key::kShift;
    case key::kAlt:
      return message.extended ? key::kRightAlt : key::kLeftAlt;
    case key::kControl: {
      if (message.extended) return key::kRightControl;
      if (!altGrHandling_) return key::kControl;
      const auto alt = host_.FindQueuedRightAlt(message.press);
      if (alt == KeyboardHost::QueuedRightAlt::Press) return std::nullopt;
      return alt == KeyboardHost::QueuedRightAlt::ReleaseTaken ? key::kRightAlt : key::kControl;
    }
    default:
      return MapKeypadKey(key, message.extended);
  }
}

KeyNumber KeyTranslator::LookupScanCode(const KeyMessage& message) const {
  const int code = scan_code::kPresent | (message.extended ? scan_code::kExtended : 0) | message.scanCode;
  const auto found = std::ranges::find(tables_.scanCodes, code, &ScanCodeEntry::code);
  return found == tables_.scanCodes.end() ? message.virtualKey : found->key;
}

KeyNumber KeyTranslator::MapKeypadKey(KeyNumber key, bool extended) const {
  if (tables_.oldFormat || tables_.kind == KeyboardKind::Terminal) return key;
  const KeyClassRec& keys = host_.Keys();
  if ((keys.state & keys.modeSwitchMask) && key < tables_.modeSwitchKeys.size()) key = tables_.modeSwitchKeys[key];
  const auto keypad = std::ranges::find(kKeypadKeys, key, &KeypadKey::navigation);
  if (extended || keypad == std::end(kKeypadKeys)) return key;
  return keypadShift ? keypad->shifted : keypad->plain;
}

void KeyTranslator::ProcessKey(KeyNumber key, const KeyMessage& message) {
  const uint8_t modifiers = ModifierBits(key);
  SetBits(host_.Keys().state, kLockBit, host_.CapsLockActive());
  down_.Set(key, message.press);
  if (message.press) pressedAs_[key] = message.virtualKey;

  if (!message.press) {
    if (modifiers & kShiftBit) ReleaseOtherShift(key);
    FollowLockLights(key, message.virtualKey);
    if (!modifiers) ReleaseWithDeadKeys(key);
    ReleaseWithCombinations(key, modifiers);
    if (PassMacros(key, false)) Deliver(key, false);
    return;
  }

  if (!modifiers && !PressWithDeadKeys(key)) return;
  if (!PressWithCombinations(key, modifiers) || !PassMacros(key, true)) return;
  const KeybdCtrl& control = host_.Control();
  const int repeats = control.autoRepeat && control.autoRepeats.Test(key) ? message.repeatCount : 0;
  for (int left = message.wasDown ? repeats : 1; left > 0; --left) Deliver(key, true);
}

// Windows reports only one release when both Shift keys are let go.
void KeyTranslator::ReleaseOtherShift(KeyNumber key) {
  if (key != key::kShift && key != key::kRightShift) return;
  const KeyNumber other = key == key::kShift ? key::kRightShift : key::kShift;
  if (!down_.Test(other)) return;
  down_.Set(other, false);
  Deliver(other, false);
}

KeySym KeyTranslator::EffectiveKeySym(KeyNumber key) const {
  const KeyClassRec& keys = host_.Keys();
  const auto symbol = [&](size_t column) { return keys.curKeySyms.At(tables_.KeyCode(key), column); };
  size_t column = (keys.state & keys.modeSwitchMask) && symbol(kModeSwitchColumn) ? kModeSwitchColumn : 0;
  if ((keys.state & kShiftBit) && symbol(column + 1)) ++column;
  return symbol(column);
}

// A key that the map makes a lock key moves the light; a lock key that the map makes something else
// has its toggle undone.
void KeyTranslator::FollowLockLights(KeyNumber key, uint8_t virtualKey) {
  const KeySym symbol = EffectiveKeySym(key);
  for (const LockLight& light : kLockLights) {
    if ((virtualKey == light.virtualKey) != (symbol == light.symbol)) host_.ToggleLockKey(light.virtualKey);
  }
  if (key == key::kPrintScreen) host_.EchoPrintKey();
}

uint8_t KeyTranslator::MatchingState(KeyNumber key) const {
  const uint16_t state = host_.Keys().state;
  const bool inverted = (state & kLockBit) && IsLetterCode(key);
  return static_cast<uint8_t>((state & ~kLockBit) ^ (inverted ? kShiftBit : 0));
}

bool KeyTranslator::PressWithDeadKeys(KeyNumber& key) {
  if (deadKey_) {
    const auto pair = std::ranges::find(deadKey_->entry.pairs, key, &DeadKey::Pair::key);
    if (pair != deadKey_->entry.pairs.end()) {
      lastDeadKeyPair_ = *pair;
      key = pair->result;
      deadKey_.reset();
      return true;
    }
  }

  uint16_t& state = host_.Keys().state;
  for (const DeadKey& entry : tables_.deadKeys) {
    if (entry.key != key || entry.state != MatchingState(key)) continue;
    deadKey_ = PendingDeadKey{entry, state};
    return false;
  }

  if (deadKey_) {
    const uint16_t current = std::exchange(state, deadKey_->state);
    Deliver(deadKey_->entry.key, true);
    Deliver(deadKey_->entry.key, false);
    state = current;
    deadKey_.reset();
  }
  return true;
}

void KeyTranslator::ReleaseWithDeadKeys(KeyNumber& key) {
  if (deadKey_ || !lastDeadKeyPair_ || lastDeadKeyPair_->key != key) return;
  key = lastDeadKeyPair_->result;
  lastDeadKeyPair_.reset();
}

bool KeyTranslator::PressWithCombinations(KeyNumber& key, uint8_t modifiers) {
  if (tables_.combinations.empty()) return true;
  if (modifiers & latchedBits_) return false;

  const auto uses = [&](const ModifierCombination& entry) { return (entry.modifiers & modifiers) != 0; };
  if (std::ranges::any_of(tables_.combinations, uses)) {
    if (latchedKeys_.size() < kMaxHeldModifiers) latchedKeys_.push_back(key);
    latchedBits_ |= modifiers;
  } else if (!modifiers && latchedBits_) {
    const KeyNumber result = LookupModifierCombination(key);
    if (result == 0) {
      ClearLatches();
      return true;
    }
    for (const KeyNumber latched : std::exchange(latchedKeys_, {})) Deliver(latched, false);
    key = pendingResult_ = result;
  }
  return true;
}

void KeyTranslator::ReleaseWithCombinations(KeyNumber& key, uint8_t modifiers) {
  if (!latchedBits_) return;
  if (modifiers & latchedBits_) {
    latchedBits_ &= static_cast<uint8_t>(~modifiers);
    if (pendingResult_) key = pendingResult_;
  }
  if (const KeyNumber result = LookupModifierCombination(key)) key = result;
  ClearLatches();
  pendingResult_ = 0;
}

bool KeyTranslator::PassMacros(KeyNumber key, bool press) {
  for (const KeyMacro& macro : tables_.macros) {
    if (macro.key != key || macro.state != MatchingState(key)) continue;
    if (press) RunMacro(macro);
    return false;
  }
  return true;
}

void KeyTranslator::RunMacro(const KeyMacro& macro) {
  uint16_t& state = host_.Keys().state;
  const uint16_t saved = std::exchange(state, 0);
  std::vector<KeyNumber> held;
  const auto releaseHeld = [&] {
    for (const KeyNumber key : std::exchange(held, {})) {
      Deliver(key, false);
      SetBits(state, ModifierBits(key), false);
    }
  };

  for (const KeyMacro::Stroke& stroke : macro.strokes) {
    const uint8_t modifiers = ModifierBits(stroke.key);
    const bool holds = modifiers && !host_.Control().IsLockKey(tables_.KeyCode(stroke.key));
    state |= stroke.modifiers;
    Deliver(stroke.key, true);
    if (holds) state |= modifiers;
    if (holds && held.size() < kMaxHeldModifiers) {
      held.push_back(stroke.key);
    } else {
      Deliver(stroke.key, false);
      SetBits(state, stroke.modifiers, false);
    }
    if (!modifiers) releaseHeld();
  }
  releaseHeld();
  state = saved;
}

void KeyTranslator::Deliver(KeyNumber key, bool press) {
  const int code = tables_.KeyCode(key);
  if (host_.Keys().curKeySyms.Contains(code)) host_.Deliver(static_cast<uint8_t>(code), press);
}

}  // namespace xserver
