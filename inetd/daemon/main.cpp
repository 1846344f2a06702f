// VQINETD: runs as an NT service, as a Windows 95 service process, or as an ordinary program with a tray icon.
#include "base/nlr/language.h"
#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/module.h"
#include "inetd/daemon/events.h"
#include "inetd/daemon/main_window.h"
#include "inetd/daemon/service.h"
#include "inetd/daemon/worker.h"

namespace inetd {
namespace {

bool AsksToUnload(std::string_view commandLine) {
  const std::string_view line = base::TrimLeft(commandLine, " \t");
  return base::StartsWithIgnoringCase(line, "/u") || base::StartsWithIgnoringCase(line, "-u");
}

// On Windows 95 this keeps the process running when the user logs off.
void BecomeServiceProcess() {
  constexpr DWORD kSimpleService = 1;
  ReportInformation(Event::StartingAsServiceProcess);
  const auto registerProcess =
      win::FindExport<DWORD WINAPI(DWORD, DWORD)>(GetModuleHandleA("KERNEL32.DLL"), "RegisterServiceProcess");
  if (!registerProcess) {
    ReportError(Event::NoRegisterServiceProcess);
  } else if (!registerProcess(GetCurrentProcessId(), kSimpleService)) {
    ReportError(Event::RegisterServiceProcessFailed);
  }
}

int RunAsProgram(Platform platform) {
  Worker worker{/*insideService=*/false};
  MainWindow window{/*trayAllowed=*/platform != Platform::EarlyNt};
  if (!window.Open() || !worker.Start()) return 0;
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return static_cast<int>(message.wParam);
}

int Run(std::string_view commandLine) {
  const bool serviceMode = commandLine.empty() || commandLine == "ZYV_WIN95_SERVICE";
  const Platform platform = CurrentPlatform();
  if (platform == Platform::Unsupported) {
    ReportError(Event::UnsupportedPlatform);
    return 0;
  }
  if (serviceMode && platform != Platform::Windows95) {
    RunAsService();
    return 0;
  }
  if (const HWND running = FindWindowA(kMainWindowClass, nullptr)) {
    if (AsksToUnload(commandLine)) PostMessageA(running, WM_CLOSE, 0, 0);
    return 0;
  }
  if (serviceMode) {
    BecomeServiceProcess();
  } else {
    ReportInformation(Event::StartingAsProgram);
  }
  return RunAsProgram(platform);
}

}  // namespace
}  // namespace inetd

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, char* commandLine, int) {
  nlr::InitLanguageResources(instance, "inetd_");
  const base::ScopeExit freeLanguage{nlr::FreeLanguageResources};
  return inetd::Run(commandLine);
}
