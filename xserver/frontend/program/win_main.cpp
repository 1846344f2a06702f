// The X server's entry point. Only one server runs in a Windows session.
#include <windows.h>

#include "base/com/ptr.h"
#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/handles.h"
#include "xserver/companions/ztctrl/window_notifications.h"
#include "xserver/core/allocator/allocator.h"
#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/os/server_main.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/frontend/command/command_window.h"
#include "xserver/frontend/program/server_instance.h"
#include "xserver/frontend/program/startup_options.h"
#include "xserver/frontend/reports/reporting.h"

namespace xserver {
namespace {

constexpr int kExitForwarded = 1;
constexpr int kExitStartFailed = 2;
constexpr DWORD kStartWaitMillis = 300000;
constexpr DWORD kGdiBatchLimit = 100;

// Held from the start of an instance until another one could find it.
class StartMutex {
 public:
  StartMutex() : mutex_(CreateMutexA(nullptr, FALSE, "ZTSynchMutex")) {
    const DWORD result = mutex_ ? WaitForSingleObject(mutex_, kStartWaitMillis) : WAIT_FAILED;
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) mutex_.Reset();
  }
  ~StartMutex() { Release(); }

  void Release() {
    if (mutex_) ReleaseMutex(mutex_);
    mutex_.Reset();
  }

 private:
  win::Handle mutex_;
};

// Leaves a trace in the log, and the rest to Windows.
LONG WINAPI LogCrash(EXCEPTION_POINTERS* crash) {
  const EXCEPTION_RECORD& record = *crash->ExceptionRecord;
  LogInformationMessage(Message::ServerCrashed, record.ExceptionCode, base::Format("%p", record.ExceptionAddress));
  return EXCEPTION_CONTINUE_SEARCH;
}

int RunProgram(const std::string& commandLine, int showCommand) {
  frontendLink.startupCursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  const base::ScopeExit restoreCursor{[earlier = frontendLink.startupCursor] { SetCursor(earlier); }};
  StartMutex startMutex;
  if (FindServerCommandWindow()) {
    InitMessageReporting(nullptr, "");
    ForwardOptionsToRunningServer(commandLine);
    CloseMessageReporting();
    return kExitForwarded;
  }

  const win::Handle deferMutex{CreateMutexA(nullptr, FALSE, ztctrl::kWindowPositionMutexName)};
  if (!deferMutex) return kExitStartFailed;
  const com::Apartment apartment;
  const base::ScopeExit shutDown{&ShutdownServerInstance};
  if (!InitServerInstance(commandLine, showCommand, [&] { startMutex.Release(); })) return kExitStartFailed;
  SetUnhandledExceptionFilter(&LogCrash);
  GdiSetBatchLimit(kGdiBatchLimit);
  return ServerMain();
}

}  // namespace
}  // namespace xserver

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int showCommand) {
  xserver::InitMemoryPools();
  const int result = xserver::RunProgram(commandLine, showCommand);
  xserver::FreeMemoryPools();
  return result;
}
