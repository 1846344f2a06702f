// The two threads that take turns. The select thread waits for the sockets and posts what it found
// to the screen window; the main thread pumps messages, serves clients and hands the baton back.
#pragma once

#include <windows.h>

#include "xserver/core/support/hook.h"

namespace xserver {

inline constexpr UINT kClientsReadyMessage = 1100;
inline constexpr UINT kWakeupMessage = 1101;

// Guards all server state. The main thread holds it except while it waits for a message, so a
// procedure that other threads can reach with a sent message must take it. It may be nested.
class ServerLock {
 public:
  ServerLock();
  ServerLock(const ServerLock&) = delete;
  ServerLock& operator=(const ServerLock&) = delete;
  ~ServerLock();
};

// The window that receives the two messages. The desktop sets it when it makes the root's window.
void SetSelectMessageWindow(HWND window);
HWND SelectMessageWindow();
// For that window's procedure, which receives the two messages only from a modal loop of Windows.
// The select thread then pauses until the server's own pump runs again.
void DeferSelectMessage(UINT message, LPARAM lParam);

// Gives true for a message that is not to be dispatched, such as one for a modeless dialog.
inline Hook<bool(MSG&)> PreFilterMessage;

// Serves clients until a reset or the end is asked for.
void Dispatch();

}  // namespace xserver
