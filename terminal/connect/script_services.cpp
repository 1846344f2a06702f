/*
 * Turns waits and times of day into tick deadlines, times the current connection, and raises or
 * minimises windows for scripts. The connection clock rests on two variables, the port last seen
 * and the tick at which it appeared; asking for the elapsed seconds refreshes both first, so a new
 * port that nobody has reported yet still restarts the count.
 */
#include "terminal/connect/script_services.h"

#include <utility>

#include "base/text.h"
#include "base/win/window.h"
#include "terminal/connect/connect_hooks.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/services/app_windows.h"

namespace terminal {
namespace {

constexpr int64_t kTicksPerDay = 1570909;
constexpr size_t kTitleCompared = 80;

int64_t startTick = CurrentTick();
vcom::PortHandle countedPort = vcom::kNoPort;

void Activate(HWND window) {
  SetForegroundWindow(window);
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
}

BOOL CALLBACK ActivateIfTitled(HWND window, LPARAM wanted) {
  const std::string& title = *win::FromParam<const std::string>(wanted);
  const bool same =
      base::EqualsIgnoringCase(win::WindowText(window).substr(0, kTitleCompared), title.substr(0, kTitleCompared));
  if (same) Activate(window);
  // False ends the enumeration, so only the first window with a matching title is activated.
  return !same;
}

}  // namespace

int64_t TickDeadline(int64_t milliseconds, bool timeOfDay) {
  int64_t ticks = milliseconds / kTickMilliseconds;
  if (timeOfDay) ticks -= MillisecondsOfDay() / kTickMilliseconds;
  // A time that has passed today comes out negative, and a day's ticks move it to tomorrow: -1091
  // becomes 1569818.
  if (timeOfDay && ticks < 0) ticks += kTicksPerDay;
  return CurrentTick() + ticks;
}

void NoteConnectionState() {
  const vcom::PortHandle port = IsConnected() ? HostPort() : vcom::kNoPort;
  // Losing the port leaves startTick alone, so the seconds run on until another port appears.
  if (std::exchange(countedPort, port) != port && port != vcom::kNoPort) startTick = CurrentTick();
}

std::string ElapsedSecondsText() {
  NoteConnectionState();
  return std::to_string((CurrentTick() - startTick) / kTicksPerSecond);
}

std::string OemCodePageText() { return std::to_string(GetOEMCP()); }

std::string WindowHandleText() { return std::to_string(reinterpret_cast<uintptr_t>(MainWindow())); }

void ShowTerminalWindow() { Activate(MainWindow()); }

void MinimiseAndActivate(const std::string& title) {
  ShowWindow(MainWindow(), SW_MINIMIZE);
  if (const HWND commandWindow = ConnectUp().CommandWindow(); IsWindow(commandWindow)) {
    ShowWindow(commandWindow, SW_MINIMIZE);
  }
  if (!title.empty()) EnumWindows(ActivateIfTitled, win::ToParam(&title));
}

}  // namespace terminal
