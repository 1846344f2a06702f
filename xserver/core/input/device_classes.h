// The classes of an input device (keys, buttons, valuators, focus) and the controls of its feedbacks.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "xserver/core/input/key_syms.h"

namespace xserver {

struct KeyClassRec {
  KeyBits down;
  KeySymsRec curKeySyms;
  ModifierMap modifierMap{};
  std::vector<uint8_t> modifierKeyMap;  // one row of key codes for each modifier
  uint8_t maxKeysPerModifier = 0;
  std::array<int, kModifierCount> modifierKeyCount{};  // how many of the modifier's keys are down
  uint16_t state = 0;
  uint16_t previousState = 0;
  uint16_t modeSwitchMask = 0;  // left out of the state of pointer events
};

struct ButtonClassRec {
  uint8_t numButtons = 0;
  uint8_t buttonsDown = 0;
  uint16_t state = 0;
  uint32_t motionMask = 0;
  KeyBits down;                    // by physical button
  std::array<uint8_t, 256> map{};  // physical to logical button; 0 disables it
};

struct KeybdCtrl {
  int click = 0;
  int bell = 50;           // percent
  int bellPitch = 400;     // Hz
  int bellDuration = 100;  // ms
  bool autoRepeat = true;
  KeyBits autoRepeats;
  uint32_t leds = 0;
  uint8_t id = 0;
  // Bit n marks key code n + kLockKeyBitOffset as a key that toggles its modifiers.
  KeyBits lockKeys;

  static constexpr int kLockKeyBitOffset = 8;
  bool IsLockKey(int keyCode) const {
    return keyCode >= kLockKeyBitOffset && lockKeys.Test(static_cast<uint8_t>(keyCode - kLockKeyBitOffset));
  }
};

struct PtrCtrl {
  int numerator = 2;
  int denominator = 1;
  int threshold = 4;
  uint8_t id = 0;
};

struct IntegerCtrl {
  int resolution = 1000;
  int minimum = 0;
  int maximum = 100;
  int displayed = 0;
  uint8_t id = 0;
};

struct StringCtrl {
  std::vector<KeySym> supported;
  std::vector<KeySym> displayed;  // as long as the feedback can show
  int displayedCount = 0;
  uint8_t id = 0;
};

struct BellCtrl {
  int percent = 50;
  int pitch = 400;
  int duration = 100;
  uint8_t id = 0;
};

struct LedCtrl {
  uint32_t values = 0;
  uint32_t mask = ~0u;
  uint8_t id = 0;
};

}  // namespace xserver
