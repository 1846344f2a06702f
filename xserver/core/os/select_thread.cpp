#include "xserver/core/os/select_thread.h"

#include <atomic>

#include "base/win/handles.h"
#include "xserver/core/connection/client_io.h"
#include "xserver/core/connection/connection.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/report/report.h"
#include "xserver/core/scheduler/wait_cycle.h"
#include "xserver/core/scheduler/wait_handlers.h"
#include "xserver/core/scheduler/work_queue.h"
#include "xserver/core/support/nesting.h"

namespace xserver {
namespace {

// How long the main thread may go on serving clients that hold whole requests before it returns the baton.
constexpr DWORD kServingSliceMillis = 15;

CRITICAL_SECTION& ServerSection() {
  static CRITICAL_SECTION* const section = [] {
    auto* created = new CRITICAL_SECTION;
    InitializeCriticalSection(created);
    return created;
  }();
  return *section;
}

// Lets go of the server lock, which the select thread holds exactly once, for a scope.
class Unlocked {
 public:
  Unlocked() { LeaveCriticalSection(&ServerSection()); }
  Unlocked(const Unlocked&) = delete;
  Unlocked& operator=(const Unlocked&) = delete;
  ~Unlocked() { EnterCriticalSection(&ServerSection()); }
};

// How long a window procedure waits for the select thread to reach its wait for the baton before it suspends it.
constexpr DWORD kLongestWaitForBatonWaitMillis = 200;

struct SelectThreadState {
  win::Handle semaphore;  // the baton: one token
  win::Handle thread;
  DWORD mainThread = 0;
  HWND window = nullptr;
  // Tells this generation's messages from those that a former one left in the queue.
  WPARAM turn = 0;
  // Set by the select thread before it posts; read by the main thread, which then holds the baton.
  std::optional<SocketWait> found;
  bool mainHoldsBaton = false;
  std::atomic<bool> waitingForBaton = false;
  std::atomic<bool> selectThreadSuspended = false;
};

SelectThreadState state;

void ReleaseSelectSemaphore() { ReleaseSemaphore(state.semaphore.Get(), 1, nullptr); }

void TakeSelectSemaphore() {
  state.waitingForBaton = true;
  WaitForSingleObject(state.semaphore.Get(), INFINITE);
  state.waitingForBaton = false;
}

// Hands the baton to the main thread.
void PostToMainThread(UINT message, LPARAM value) {
  const Unlocked unlocked;  // a window procedure may suspend this thread when a modal loop takes the message
  if (!state.window || !PostMessageA(state.window, message, state.turn, value))
    PostThreadMessageA(state.mainThread, message, state.turn, value);
}

void Select(SocketWait& wait) {
  const Unlocked unlocked;
  wait.result = TransSelectInterruptible(wait.sets, wait.timeoutMillis);
  wait.error = TransLastError();
}

// The inner loop of a cycle, with the baton held; it ends when the baton was returned or handed over.
void RunCycle() {
  while (true) {
    if (dispatchState.Ending()) return ReleaseSelectSemaphore();
    state.found = PrepareSelect();
    if (!state.found) return PostToMainThread(kClientsReadyMessage, socketSets.Ready().Count());
    if (dispatchState.Ending()) return ReleaseSelectSemaphore();
    SocketWait& wait = *state.found;
    Select(wait);
    if (GrabBroken(wait)) {
      state.found.reset();
      return PostToMainThread(kClientsReadyMessage, -1);
    }
    if (wait.result > 0) {
      NoteSelectResult(wait);
      // The wakeup handlers run before the clients are served, without a turn of their own.
      if (!socketSets.Ready().Empty()) return PostToMainThread(kClientsReadyMessage, socketSets.Ready().Count());
    }
    const SocketWait found = wait;
    PostToMainThread(kWakeupMessage, found.result);
    {
      const Unlocked unlocked;
      TakeSelectSemaphore();
    }
    if (dispatchState.Ending()) return ReleaseSelectSemaphore();
    if (found.result <= 0) {
      AfterEmptySelect(found);
      return ReleaseSelectSemaphore();
    }
    // Sockets other than the clients' were ready: new connections are accepted at the top.
  }
}

DWORD WINAPI SelectThread(void*) {
  while (!dispatchState.Ending()) {
    TakeSelectSemaphore();
    const ServerLock lock;
    RunCycle();
  }
  return 0;
}

bool IsSelectMessage(const MSG& message) {
  return (message.message == kClientsReadyMessage || message.message == kWakeupMessage) &&
         (!message.hwnd || message.hwnd == state.window);
}

void HandleMessage(MSG& message) {
  if (PreFilterMessage(message)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
  if (NewOutputPending()) {
    const ServerLock lock;
    FlushAllOutput();
  }
}

// The message pump. Gives the number of ready clients, -1 for a server grab to break, or 0; the main thread then
// holds the baton when the select thread handed it over.
int WaitForSomething() {
  const Nesting pump{dispatchState.messagePumpDepth};
  while (!dispatchState.Ending()) {
    MSG message;
    const BOOL received = GetMessageA(&message, nullptr, 0, 0);
    if (received == 0) return 0;
    if (received < 0) continue;
    ResumeSelectThread();
    if (!IsSelectMessage(message)) {
      HandleMessage(message);
      continue;
    }
    if (message.wParam != state.turn) continue;
    state.mainHoldsBaton = true;
    const auto value = static_cast<int>(message.lParam);
    if (state.found) RunWakeupHandlers(*state.found);
    state.found.reset();
    return message.message == kWakeupMessage ? 0 : value;
  }
  return 0;
}

// The baton goes back only from its holder, so that a second token cannot let both threads in.
void ReturnBaton() {
  if (std::exchange(state.mainHoldsBaton, false)) ReleaseSelectSemaphore();
}

bool StartSelectThread() {
  state.semaphore.Reset(CreateSemaphoreA(nullptr, 1, 1, nullptr));
  if (!state.semaphore) {
    ReportErrorMessage(nullptr, Message::SelectSemaphoreFailed);
    return false;
  }
  state.thread.Reset(CreateThread(nullptr, 0, &SelectThread, state.window, CREATE_SUSPENDED, nullptr));
  if (!state.thread) {
    state.semaphore.Reset();
    ReportErrorMessage(nullptr, Message::SelectThreadFailed);
    return false;
  }
  ResumeThread(state.thread.Get());
  return true;
}

// The generation is ending: a select is cut short, and one token lets a thread that waits for the baton reach the
// top of its cycle, where it ends.
void StopSelectThread() {
  TransInterruptSelect();
  ResumeSelectThread();
  state.mainHoldsBaton = false;
  ReleaseSelectSemaphore();
  WaitForSingleObject(state.thread.Get(), INFINITE);
  state.thread.Reset();
  state.semaphore.Reset();
  state.found.reset();
}

}  // namespace

ServerLock::ServerLock() { EnterCriticalSection(&ServerSection()); }

ServerLock::~ServerLock() { LeaveCriticalSection(&ServerSection()); }

void SetSelectMessageWindow(HWND window) { state.window = window; }

HWND SelectMessageWindow() { return state.window; }

void SuspendSelectThread(UINT, WPARAM wParam) {
  if (wParam != state.turn || !state.thread || state.selectThreadSuspended) return;
  // Right after its post the thread is on its way to the baton; suspended there it holds nothing.
  const DWORD start = GetTickCount();
  while (!state.waitingForBaton && GetTickCount() - start < kLongestWaitForBatonWaitMillis) Sleep(0);
  if (SuspendThread(state.thread.Get()) == static_cast<DWORD>(-1)) return;
  state.selectThreadSuspended = true;
  state.found.reset();
  ReleaseSelectSemaphore();
}

void ResumeSelectThread() {
  if (state.selectThreadSuspended.exchange(false)) ResumeThread(state.thread.Get());
}

void Dispatch() {
  state.mainThread = GetCurrentThreadId();
  ++state.turn;
  state.mainHoldsBaton = false;
  desktopHooks.InitSelectionAtoms();
  if (!StartSelectThread()) return;
  // The select waits its full time, but the end of the generation does not wait for it.
  InterruptWait = [] {
    if (dispatchState.Ending()) TransInterruptSelect();
  };
  OnSelectThread = [] { return GetCurrentThreadId() != state.mainThread; };
  while (!dispatchState.Ending()) {
    const int ready = WaitForSomething();
    if (ready < 0) {
      BreakServerGrab();
    } else if (ready > 0 && !dispatchState.Ending()) {
      // Clients that still hold whole requests are served again before the baton goes back, for one slice at most:
      // each hand-over costs both threads several calls into the system, which small requests would pay one by one.
      const DWORD start = GetTickCount();
      do {
        ServeReadyClients();
        // Clients passed over for their priority are found again by the next select, along with any higher ones.
        socketSets.readable = {};
      } while (!socketSets.Ready().Empty() && !dispatchState.Ending() && state.mainHoldsBaton &&
               GetTickCount() - start < kServingSliceMillis);
    }
    if (state.mainHoldsBaton) ProcessMainThreadWork();
    ReturnBaton();
  }
  StopSelectThread();
  InterruptWait = nullptr;
  OnSelectThread = nullptr;
  KillAllClients();
}

}  // namespace xserver
