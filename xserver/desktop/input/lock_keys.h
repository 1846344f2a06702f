// The lock keys of Windows, and the Num Lock state that the server keeps apart from the desktop's.
#pragma once

#include <windows.h>

#include <cstdint>

namespace xserver {

void ToggleLockKey(uint8_t virtualKey);
// Presses and releases a key in Windows, without a scan code.
void SendSyntheticKey(uint8_t virtualKey);
// Whether a key message is one that the server itself caused.
bool IsSyntheticLockKey(WPARAM virtualKey, LPARAM lParam);

// Call it when the server gains or loses the keyboard.
void SyncLockKeys(bool activating);

}  // namespace xserver
