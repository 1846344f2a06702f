// ztrestart: starts the X server again once the running one has ended, with the command line that it is given.
// The server starts it just before it ends, for changes that need a new start.
#include <windows.h>

#include <string>

#include "base/path.h"
#include "base/win/module.h"
#include "base/win/process.h"

namespace {

constexpr char kCommandWindowClass[] = "ZTCommandClass";
constexpr char kServerProgram[] = "ZT.exe";
constexpr DWORD kPatienceMillis = 60000;
constexpr DWORD kPollMillis = 100;
constexpr int kExitStarted = 0;
constexpr int kExitServerStays = 1;
constexpr int kExitNotStarted = 2;

bool ServerEnded() {
  for (DWORD waited = 0; waited < kPatienceMillis; waited += kPollMillis) {
    if (!FindWindowA(kCommandWindowClass, nullptr)) return true;
    Sleep(kPollMillis);
  }
  return false;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  if (!ServerEnded()) return kExitServerStays;
  const std::string server = base::JoinPath(win::ProgramFolder(), kServerProgram);
  return win::StartProgram(server, commandLine).has_value() ? kExitStarted : kExitNotStarted;
}
