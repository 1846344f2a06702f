// The two threads that take turns. The select thread waits for the sockets and posts what it found to the screen
// window; the main thread pumps messages, serves clients and hands the baton back.
#pragma once

#include <windows.h>

#include "xserver/core/support/hook.h"

namespace xserver {

// Posted by the select thread; each hands the baton to the main thread. The first carries the number of ready
// clients (-1: a server grab is to be broken), the second the result of a select whose wakeup handlers are to run.
inline constexpr UINT kClientsReadyMessage = 1100;
inline constexpr UINT kWakeupMessage = 1101;

// Keeps the select thread's work and a window procedure apart. The select thread holds it while it works with the
// baton, and lets go of it while it selects and while it waits for the baton. A window procedure that touches
// server state takes it. It may be nested.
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

// For that window's procedure, which receives the two messages only from a modal loop of Windows: the select thread
// is suspended once and the baton returned. The server's own pump resumes it at its next message.
void SuspendSelectThread(UINT message, WPARAM wParam);
// For the end of a modal loop, which may resume the thread earlier.
void ResumeSelectThread();

// Gives true for a message that is not to be dispatched, such as one for a modeless dialog.
inline Hook<bool(MSG&)> PreFilterMessage;

// Serves clients until a reset or the end is asked for.
void Dispatch();

}  // namespace xserver
