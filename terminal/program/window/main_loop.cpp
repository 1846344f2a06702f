#include "terminal/program/window/main_loop.h"

#include <utility>

#include "terminal/common/session_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/common/ticks.h"
#include "terminal/connect/connection/connect_commands.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/engine/window/host_data.h"
#include "terminal/input/executor.h"
#include "terminal/input/keyboard.h"
#include "terminal/input/paste.h"
#include "terminal/program/window/shell_commands.h"
#include "terminal/program/window/transfer_keys.h"
#include "terminal/services/app_windows.h"
#include "terminal/shell/frame/status_line.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal {
namespace {

// After host data more is likely to follow at once, so the loop looks this often before it goes to sleep.
constexpr int kEagerPolls = 100;
// A flood must not keep DrainIdleWork and DrainHostInput from returning.
constexpr int kLongestDrainTicks = kTicksPerSecond;

struct Loop {
  bool quit = false;
  int eagerPolls = 0;
  std::int64_t refreshedTick = 0;
  std::int64_t polledTick = 0;
  std::int64_t lookedMs = 0;
  // Set while idle work runs from inside the host's data (a character printed as it arrives): the emulator is in the
  // middle of that data, and the receive buffer may be in use, so the host is not served then.
  bool insideHostData = false;
} loop;

bool IsScriptInControl() { return Scripts().IsScriptRunning() || App().state.Has(AppState::AutomationCall); }

bool IsClosePending() { return App().closePending || App().state.Has(AppState::Closing); }

// A script sees the pending close and stops first.
void PostPendingClose() {
  if (!IsClosePending() || IsScriptInControl() || std::exchange(App().closeRequested, true)) return;
  PostMessageA(MainWindow(), WM_CLOSE, 0, 0);
}

void RefreshFrame() {
  const std::int64_t tick = CurrentTick();
  if (std::exchange(loop.refreshedTick, tick) == tick) return;
  RefreshStatusLine();
  RefreshToolbarButtons();
}

bool DispatchOneMessage() {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) return false;
  if (message.message == WM_QUIT) {
    loop.quit = App().closePending = App().closeRequested = true;
  } else if (!FilterModelessMessage(message) && !(message.hwnd == MainWindow() && PreTranslateKey(message))) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

// Tells whether there was anything to show.
bool ProcessHostInput() {
  if (IsHostDataHeld() || App().state.Has(AppState::Transfer) || !ReadHostData()) return false;
  {
    const ScopedFlags pending(App().state, AppState::HostDataPending);
    ProcessHostData();
  }
  RunDeferredConnectionKey();
  loop.eagerPolls = kEagerPolls;
  return true;
}

// Tells whether the loop has reason to go round again at once.
bool ServeHost(IdleMode mode) {
  if (mode == IdleMode::Transfer || App().state.Has(AppState::Transfer) || loop.insideHostData) return false;
  if (!IsScriptInControl() && IsSettingOn(SettingId::ProcessDataComm)) return ProcessHostInput();
  return Session().receive.empty() && ReadHostData();
}

void Sleep() {
  if (loop.eagerPolls > 0 && !IsScriptInControl()) {
    if (IsSettingOn(SettingId::MinimizeCpuUsage)) --loop.eagerPolls;
    return;
  }
  // While bytes wait that nobody takes, more of them are no reason to wake.
  if (Session().receive.empty() && !IsHostDataHeld())
    return WaitForHostActivity(std::chrono::milliseconds(kTickMilliseconds));
  MsgWaitForMultipleObjectsEx(0, nullptr, kTickMilliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

// Tells whether it found anything to do.
bool RunIdleStep(IdleMode mode) {
  loop.polledTick = CurrentTick();
  if (mode != IdleMode::Transfer) PostPendingClose();
  const bool pasting = mode != IdleMode::Transfer && ContinuePaste();
  RunConnectionIdleStep();
  RefreshFrame();
  const bool dispatched = DispatchOneMessage();
  if (mode == IdleMode::Transfer) RunPendingKeyDuringTransfer();
  // A key goes to the host before the next of the host's data is looked at.
  const bool keyWaits = dispatched && PendingKey().has_value();
  return keyWaits || ServeHost(mode) || dispatched || (pasting && GetSetting(SettingId::PasteDelay) == 0);
}

void IdlePoll(IdleMode mode) {
  if (!RunIdleStep(mode) && mode == IdleMode::Block && !loop.quit) Sleep();
}

// Looking at the message queue is slow, so that is done at most once a millisecond.
bool ShouldYield() {
  if (App().yieldSkipCount > 0) return --App().yieldSkipCount < 0;
  const std::int64_t now = NowMilliseconds();
  if (IsClosePending() || now / kTickMilliseconds != loop.polledTick) return true;
  if (std::exchange(loop.lookedMs, now) == now) return false;
  MSG message;
  return PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
}

template <class Step>
void Drain(Step step) {
  const std::int64_t deadline = CurrentTick() + kLongestDrainTicks;
  while (step() && CurrentTick() < deadline) {
  }
}

void DrainHostInput() {
  Drain([] {
    if (IsHostDataHeld() || !ReadHostData()) return false;
    IsSettingOn(SettingId::ProcessDataComm) ? ProcessHostData() : Session().receive.Clear();
    return true;
  });
}

}  // namespace

void InstallMainLoop() {
  ShellHooks& shell = Shell();
  shell.IdlePoll = IdlePoll;
  shell.ShouldYield = ShouldYield;
  shell.ProcessHostInput = [] { ProcessHostInput(); };
  shell.DrainHostInput = DrainHostInput;
  shell.DrainIdleWork = [] {
    const bool outer =
        std::exchange(loop.insideHostData, loop.insideHostData || App().state.Has(AppState::HostDataPending));
    Drain([] {
      return RunIdleStep(IdleMode::Message) |
             (!loop.insideHostData && IsSettingOn(SettingId::ProcessDataComm) && ProcessHostInput());
    });
    loop.insideHostData = outer;
  };
}

void RunMainLoop() {
  while (!loop.quit && IsWindow(MainWindow())) {
    if (!RunPendingKey()) IdlePoll(IdleMode::Block);
    RunDeferredConnectionRequests();
  }
}

}  // namespace terminal
