#include "testing/agent/probe_link.h"

#include <algorithm>

#include "base/win/module.h"

namespace testing::agent {

Packet AskProbe(HWND window, const Packet& request) {
  constexpr UINT kTimeoutMs = 20'000;
  static const win::Library probe = win::LoadSuiteLibrary("desktop_probe.dll");
  thread_local const HANDLE memory =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kProbeMemorySize,
                         ProbeMemoryName(GetCurrentThreadId()).c_str());
  const win::MappedView view{MapViewOfFile(memory, FILE_MAP_WRITE, 0, 0, 0)};
  auto* bytes = static_cast<uint8_t*>(view.Get());
  std::ranges::copy(Encode(request), bytes);

  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  if (thread == 0) return {};
  const auto procedure = win::FindExport<std::remove_pointer_t<HOOKPROC>>(probe, "ProbeHook");
  const win::Hook hook{SetWindowsHookExA(WH_CALLWNDPROC, procedure, probe, thread)};
  if (!hook || !SendMessageTimeoutA(window, RegisterWindowMessageA(kProbeMessage), GetCurrentThreadId(), 0, SMTO_NORMAL,
                                    kTimeoutMs, nullptr))
    return {};
  Packet answer = Decode({bytes, kProbeMemorySize});
  return answer.verb == request.verb ? Packet{} : answer;
}

}  // namespace testing::agent
