// Turns Windows key messages into presses and releases of key numbers: scan-code remapping, shared
// keys, lock lights, dead keys, modifier combinations, macros and auto-repeat.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "xserver/core/input/device_classes.h"
#include "xserver/desktop/keymap/key_map.h"

namespace xserver {

struct KeyMessage {
  static KeyMessage FromParameter(bool press, uint8_t virtualKey, uint32_t parameter) {
    return {press,
            virtualKey,
            static_cast<uint16_t>(parameter),
            static_cast<uint8_t>(parameter >> 16),
            (parameter & kExtendedBit) != 0,
            (parameter & kWasDownBit) != 0};
  }
  static constexpr uint32_t kExtendedBit = 1u << 24;
  static constexpr uint32_t kWasDownBit = 1u << 30;

  bool press = false;
  uint8_t virtualKey = 0;
  uint16_t repeatCount = 1;
  uint8_t scanCode = 0;
  bool extended = false;
  bool wasDown = false;
};

// The translator's two sides: Windows, and the X keyboard device.
class KeyboardHost {
 public:
  // Windows reports AltGr as left Control and right Alt.
  enum class QueuedRightAlt { Absent, Press, ReleaseTaken };

  virtual bool CapsLockActive() = 0;
  // Looks for a right-Alt message behind a Control message, and removes it if it is a release.
  virtual QueuedRightAlt FindQueuedRightAlt(bool controlPressed) = 0;
  virtual void ToggleLockKey(uint8_t virtualKey) = 0;
  virtual void EchoPrintKey() = 0;

  virtual KeyClassRec& Keys() = 0;
  virtual const KeybdCtrl& Control() = 0;
  virtual void Deliver(uint8_t keyCode, bool press) = 0;

 protected:
  ~KeyboardHost() = default;
};

class KeyTranslator {
 public:
  // Both must outlive the translator. The tables may be replaced between messages.
  KeyTranslator(KeyboardHost& host, const KeyboardTables& tables) : host_(host), tables_(tables) {}

  void TranslateKey(const KeyMessage& message);

  // Releases the keys that X holds down and whose virtual keys are not set in `downInWindows`.
  void ReleaseStaleKeys(const KeyBits& downInWindows);

  // Sets the device's mode-switch mask and decides whether Control + right Alt is AltGr.
  void FindModeSwitchModifier();

  // Whether X was told of a press of the message's key, and of no release since.
  bool IsDown(const KeyMessage& message);
  uint8_t ModifierBits(KeyNumber key) const;
  // The key that `key` stands for under the latched modifiers, or 0.
  KeyNumber LookupModifierCombination(KeyNumber key) const;
  // For modifier keys that stay with Windows and so never pass through here.
  void SetLatched(KeyNumber modifierKey, bool latched);
  void ClearLatches();

  // Windows lifts Shift before a shifted keypad key; while this is set those keys give digits.
  bool keypadShift = false;

 private:
  std::optional<KeyNumber> IdentifyKey(const KeyMessage& message);
  KeyNumber LookupScanCode(const KeyMessage& message) const;
  KeyNumber MapKeypadKey(KeyNumber key, bool extended) const;
  void ProcessKey(KeyNumber key, const KeyMessage& message);
  void ReleaseOtherShift(KeyNumber key);
  KeySym EffectiveKeySym(KeyNumber key) const;
  void FollowLockLights(KeyNumber key, uint8_t virtualKey);
  uint8_t MatchingState(KeyNumber key) const;

  // These three may replace the key; false means that the message is used up.
  bool PressWithDeadKeys(KeyNumber& key);
  bool PressWithCombinations(KeyNumber& key, uint8_t modifiers);
  bool PassMacros(KeyNumber key, bool press);

  void ReleaseWithDeadKeys(KeyNumber& key);
  void ReleaseWithCombinations(KeyNumber& key, uint8_t modifiers);
  void RunMacro(const KeyMacro& macro);
  void Deliver(KeyNumber key, bool press);

  KeyboardHost& host_;
  const KeyboardTables& tables_;
  bool altGrHandling_ = false;
  KeyBits down_;
  // By key number: the virtual key of the press, under which Windows keeps the key's state.
  std::array<uint8_t, kKeyCodeCount> pressedAs_{};

  struct PendingDeadKey {
    DeadKey entry;
    uint16_t state;
  };
  std::optional<PendingDeadKey> deadKey_;
  std::optional<DeadKey::Pair> lastDeadKeyPair_;

  std::vector<KeyNumber> latchedKeys_;
  uint8_t latchedBits_ = 0;
  KeyNumber pendingResult_ = 0;
};

}  // namespace xserver
