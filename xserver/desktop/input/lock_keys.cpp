#include "xserver/desktop/input/lock_keys.h"

#include <optional>

#include "xserver/core/settings/settings.h"
#include "xserver/desktop/desktop_state.h"

namespace xserver {
namespace {

constexpr BYTE kToggledBit = 0x01;

bool serverNumLock = true;
std::optional<bool> desktopNumLock;

bool NumLockOn() { return GetKeyState(VK_NUMLOCK) & kToggledBit; }

// Gives the state that it had before.
bool SetNumLock(bool on) {
  const bool before = NumLockOn();
  if (before != on) ToggleLockKey(VK_NUMLOCK);
  return before;
}

}  // namespace

void ToggleLockKey(uint8_t virtualKey) {
  if (virtualKey != VK_NUMLOCK || !OnWindows95()) return SendSyntheticKey(virtualKey);
  BYTE keys[256];
  if (!GetKeyboardState(keys)) return;
  keys[VK_NUMLOCK] ^= kToggledBit;
  SetKeyboardState(keys);
}

void SendSyntheticKey(uint8_t virtualKey) {
  keybd_event(virtualKey, 0, KEYEVENTF_EXTENDEDKEY, 0);
  keybd_event(virtualKey, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
}

bool IsSyntheticLockKey(WPARAM virtualKey, LPARAM lParam) {
  const bool lockKey =
      virtualKey == VK_MENU || virtualKey == VK_CAPITAL || virtualKey == VK_NUMLOCK || virtualKey == VK_SCROLL;
  return lockKey && LOBYTE(HIWORD(lParam)) == 0;
}

void SyncLockKeys(bool activating) {
  if (!SettingOn(Setting::SyncNumLock)) return;
  if (activating || !desktopNumLock) {
    desktopNumLock = SetNumLock(serverNumLock);
  } else {
    serverNumLock = SetNumLock(*desktopNumLock);
  }
}

}  // namespace xserver
