// A key translator between a Windows that does nothing and a keyboard device that notes what it gets.
#pragma once

#include <vector>

#include "xserver/desktop/keymap/key_translator.h"

namespace testing {

class BareKeyboard final : public xserver::KeyboardHost {
 public:
  explicit BareKeyboard(xserver::KeyMap loaded) : map(std::move(loaded)) {
    keys.curKeySyms = map.keySyms;
    keys.modifierMap = map.modifierMap;
    control.autoRepeats = map.autoRepeats;
    control.lockKeys = map.lockKeys;
    translator.FindModeSwitchModifier();
  }

  xserver::KeyMap map;
  xserver::KeyClassRec keys;
  xserver::KeybdCtrl control;
  xserver::KeyTranslator translator{*this, map.tables};
  std::vector<int> delivered;  // key numbers, negative for a release
  std::vector<int> toggled;

 private:
  bool CapsLockActive() override { return false; }
  QueuedRightAlt FindQueuedRightAlt(bool) override { return QueuedRightAlt::Absent; }
  void ToggleLockKey(uint8_t virtualKey) override { toggled.push_back(virtualKey); }
  void EchoPrintKey() override {}
  xserver::KeyClassRec& Keys() override { return keys; }
  const xserver::KeybdCtrl& Control() override { return control; }
  void Deliver(uint8_t keyCode, bool press) override {
    delivered.push_back((keyCode - map.tables.keyCodeOffset) * (press ? 1 : -1));
    keys.state = press ? keys.state | keys.modifierMap[keyCode] : keys.state & ~keys.modifierMap[keyCode];
  }
};

}  // namespace testing
