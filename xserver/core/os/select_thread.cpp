#include "xserver/core/os/select_thread.h"

#include "base/win/handles.h"
#include "xserver/core/connection/client_io.h"
#include "xserver/core/connection/connection.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/report/report.h"
#include "xserver/core/scheduler/server_time.h"
#include "xserver/core/scheduler/wait_cycle.h"
#include "xserver/core/scheduler/wait_handlers.h"
#include "xserver/core/support/nesting.h"

namespace xserver {
namespace {

CRITICAL_SECTION& ServerSection() {
  static CRITICAL_SECTION* const section = [] {
    auto* created = new CRITICAL_SECTION;
    InitializeCriticalSection(created);
    return created;
  }();
  return *section;
}

// Lets go of the server lock, which the thread holds exactly once, for a scope.
class Unlocked {
 public:
  Unlocked() { LeaveCriticalSection(&ServerSection()); }
  Unlocked(const Unlocked&) = delete;
  Unlocked& operator=(const Unlocked&) = delete;
  ~Unlocked() { EnterCriticalSection(&ServerSection()); }
};

// Guarded by the server lock. The baton is a flag, not a count, so that a surplus message cannot double it.
struct Turns {
  bool selectHasBaton = false;
  bool stop = false;
  bool selecting = false;
  bool interrupted = false;  // what is waited for changed after the main thread last looked
  bool messageLost = false;  // a modal loop took the last message
  std::optional<SocketWait> wait;
  HWND window = nullptr;
  DWORD mainThread = 0;
  CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
};

Turns turns;

void Interrupt() {
  if (!std::exchange(turns.interrupted, true) && turns.selecting) TransInterruptSelect();
}

void WaitForSockets(SocketWait& wait) {
  const uint32_t timeout = turns.interrupted ? 0 : wait.timeoutMillis;
  turns.selecting = true;
  {
    const Unlocked unlocked;
    wait.result = TransSelectInterruptible(wait.sets, timeout);
  }
  turns.selecting = false;
  wait.error = TransLastError();
  wait.interrupted = turns.interrupted;
}

void TellMainThread() {
  const SocketSet ready = turns.wait ? turns.wait->sets.read & socketSets.clients : socketSets.Ready();
  const UINT message = ready.Empty() ? kWakeupMessage : kClientsReadyMessage;
  const LPARAM count = ready.Empty() && turns.wait ? turns.wait->result : ready.Count();
  const HWND window = turns.window;
  const Unlocked unlocked;  // the main thread is about to want the lock
  if (!window || !PostMessageA(window, message, 0, count)) PostThreadMessageA(turns.mainThread, message, 0, count);
}

DWORD WINAPI SelectThread(void*) {
  const ServerLock lock;
  while (!turns.stop) {
    if (turns.selectHasBaton) {
      turns.wait = PlanWait();
      if (turns.wait) WaitForSockets(*turns.wait);
      turns.selectHasBaton = false;
      TellMainThread();
    } else if (std::exchange(turns.messageLost, false)) {
      TellMainThread();
    } else {
      SleepConditionVariableCS(&turns.changed, &ServerSection(), INFINITE);
    }
  }
  return 0;
}

bool IsSelectMessage(const MSG& message) {
  return (message.message == kClientsReadyMessage || message.message == kWakeupMessage) &&
         (!message.hwnd || message.hwnd == turns.window);
}

void HandleMessage(MSG& message) {
  if (!IsSelectMessage(message) && !PreFilterMessage(message)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  if (NewOutputPending()) FlushAllOutput();
}

// Windows hands out posted messages before input and painting, so busy clients could keep those waiting for ever.
// Looking into the queue is slow, and therefore done only now and then.
void CatchUpOnMessages() {
  constexpr Time kIntervalMillis = 15;
  constexpr int kMostMessages = 64;
  static Time lastTime = 0;
  const Time now = GetTimeInMillis();
  if (now - lastTime < kIntervalMillis) return;
  lastTime = now;
  MSG message;
  for (int count = 0; count < kMostMessages && !dispatchState.Ending(); ++count) {
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) break;
    HandleMessage(message);
  }
}

// Hands the baton over and pumps messages until it is back, or the generation is to end. WM_QUIT ends the pump too;
// false then while the select thread still holds the baton.
bool WaitForSomething() {
  const Nesting pump{dispatchState.messagePumpDepth};
  CatchUpOnMessages();
  const bool handOver = !turns.selectHasBaton;
  if (handOver) {
    turns.selectHasBaton = true;
    turns.messageLost = false;
  }
  for (bool first = true; turns.selectHasBaton && !dispatchState.Ending(); first = false) {
    MSG message;
    BOOL received = FALSE;
    {
      const Unlocked unlocked;
      if (first && handOver) WakeConditionVariable(&turns.changed);
      received = GetMessageA(&message, nullptr, 0, 0);
    }
    if (received == 0) return !turns.selectHasBaton;
    if (received > 0) HandleMessage(message);
  }
  return true;
}

void StopSelectThread(HANDLE thread) {
  turns.stop = true;
  Interrupt();
  WakeConditionVariable(&turns.changed);
  const Unlocked unlocked;
  WaitForSingleObject(thread, INFINITE);
}

}  // namespace

ServerLock::ServerLock() { EnterCriticalSection(&ServerSection()); }

ServerLock::~ServerLock() {
  // A sent message is handled inside the main thread's wait, which would not notice the output that it caused.
  const bool outermost = ServerSection().RecursionCount == 1;
  if (outermost && NewOutputPending()) Interrupt();
  LeaveCriticalSection(&ServerSection());
}

void SetSelectMessageWindow(HWND window) { turns.window = window; }

HWND SelectMessageWindow() { return turns.window; }

void DeferSelectMessage(UINT, LPARAM) {
  // The select thread gets the lock, and posts again, only when the modal loop is over.
  const ServerLock lock;
  turns.messageLost = !turns.selectHasBaton;
  WakeConditionVariable(&turns.changed);
}

void Dispatch() {
  const ServerLock lock;
  turns = {.window = turns.window, .mainThread = GetCurrentThreadId()};
  desktopHooks.InitSelectionAtoms();
  const win::Handle thread{CreateThread(nullptr, 0, &SelectThread, nullptr, 0, nullptr)};
  if (!thread) {
    // The generation ends, and the next one tries again.
    ReportErrorMessage(nullptr, Message::SelectThreadFailed);
    return;
  }
  InterruptWait = &Interrupt;
  while (!dispatchState.Ending()) {
    if (!WaitForSomething()) continue;
    if (dispatchState.Ending()) break;
    if (turns.wait) FinishWait(*turns.wait);
    turns.interrupted = false;
    ServeClientsAndWork();
  }
  StopSelectThread(thread);
  InterruptWait = nullptr;
  KillAllClients();
}

}  // namespace xserver
