#include "xserver/desktop/input/lock_keys.h"

#include <optional>
#include <utility>

#include "xserver/core/settings/settings.h"
#include "xserver/desktop/desktop_state.h"

namespace xserver {
namespace {

constexpr BYTE kToggledBit = 0x01;

// Num Lock's entries of the keyboard state array: bit 0 is the toggle.
BYTE serverNumLock = kToggledBit;
std::optional<BYTE> desktopNumLock;

BYTE NumLockState() { return static_cast<BYTE>(GetKeyState(VK_NUMLOCK)) & kToggledBit; }

// Gives the state that it had before.
BYTE SetNumLock(BYTE state) {
  const BYTE before = NumLockState();
  if (before != (state & kToggledBit)) ToggleLockKey(VK_NUMLOCK);
  return before;
}

// Windows 95 takes the state array as written. Gives the entry that it had before, and whether the one read back
// after writing differs from it.
std::pair<BYTE, bool> WriteNumLockEntry(BYTE state) {
  BYTE keys[256];
  if (!GetKeyboardState(keys)) return {state, false};
  const BYTE before = keys[VK_NUMLOCK];
  keys[VK_NUMLOCK] = state;
  SetKeyboardState(keys);
  GetKeyboardState(keys);
  return {before, keys[VK_NUMLOCK] != before};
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
  const bool gaining = activating || !desktopNumLock;
  if (OnWindows95()) {
    if (gaining) {
      const auto [before, changed] = WriteNumLockEntry(serverNumLock);
      desktopNumLock = changed ? static_cast<BYTE>(serverNumLock ^ kToggledBit) : before;
    } else {
      if (WriteNumLockEntry(*desktopNumLock).second) serverNumLock = static_cast<BYTE>(*desktopNumLock ^ kToggledBit);
    }
    return;
  }
  if (gaining) {
    desktopNumLock = SetNumLock(serverNumLock);
  } else {
    serverNumLock = SetNumLock(*desktopNumLock);
  }
}

}  // namespace xserver
