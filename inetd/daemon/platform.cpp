#include "inetd/daemon/platform.h"

#include <process.h>

#include "base/win/window.h"
#include "inetd/daemon/events.h"

namespace inetd {

Platform CurrentPlatform() {
  constexpr DWORD kFirstNtWithTaskbar = 4;
  OSVERSIONINFOA version{.dwOSVersionInfoSize = sizeof version};
  GetVersionExA(&version);
  if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return Platform::Windows95;
  if (version.dwPlatformId != VER_PLATFORM_WIN32_NT) return Platform::Unsupported;
  return version.dwMajorVersion >= kFirstNtWithTaskbar ? Platform::Nt : Platform::EarlyNt;
}

bool Thread::Start(std::function<void()> body) {
  body_ = std::move(body);
  handle_.Reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Run, this, 0, nullptr)));
  if (!handle_) ReportError(Event::ThreadFailed);
  return handle_;
}

void Thread::Join() {
  if (handle_) WaitForSingleObject(handle_, INFINITE);
  handle_.Reset();
}

unsigned __stdcall Thread::Run(void* self) {
  static_cast<Thread*>(self)->body_();
  return 0;
}

void RunMessageLoop(HANDLE ending) {
  while (win::PumpMessages())
    if (MsgWaitForMultipleObjects(1, &ending, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) return;
}

}  // namespace inetd
