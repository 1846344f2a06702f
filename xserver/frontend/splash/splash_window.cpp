/*
 * Runs one splash window from a single static record that holds the window, its thread timer and
 * the time left. Showing the window starts the countdown, and each tick lowers it until the tick
 * callback takes the window down. The closing functions end in the same two steps, stopping the
 * timer and destroying the window, and both steps do nothing when there is nothing left to end.
 * Ticks arrive only while the thread dispatches messages.
 */
#include "xserver/frontend/splash/splash_window.h"

#include <algorithm>

#include "base/path.h"
#include "base/win/files.h"
#include "base/win/guards.h"
#include "base/win/module.h"
#include "xserver/frontend/splash/picture_window.h"

namespace xserver {
namespace {

constexpr UINT kTickMillis = 100;
constexpr char kLogoForManyColours[] = "ztlogo8.bmp";
constexpr char kLogo[] = "ztlogo.bmp";
constexpr int kSmallestWidth = 640;
constexpr int kSmallestHeight = 480;
constexpr int kFewestBitsForLogo = 2;
constexpr int kBitsForManyColours = 8;
constexpr int kVgaColours = 16;
constexpr int kVgaBits = 4;

struct Splash {
  HWND window = nullptr;
  UINT_PTR timer = 0;
  DWORD totalMillis = 0;
  DWORD remainingMillis = 0;
  DWORD minimumMillis = 0;
  bool timerRunning = false;
};

Splash splash;

void StopTimer() {
  if (splash.timerRunning) KillTimer(nullptr, splash.timer);
  splash.timer = 0;
  splash.timerRunning = false;
}

void DestroyWindowOnly() {
  if (splash.window) DestroyPictureWindow(splash.window);
  splash.window = nullptr;
}

void CALLBACK SplashTick(HWND, UINT, UINT_PTR, DWORD) {
  if (splash.remainingMillis != 0 && splash.window && IsWindow(splash.window)) {
    // The minimum keeps the unsigned count from wrapping: 50 left becomes 0, and the next tick
    // closes the window.
    splash.remainingMillis -= std::min<DWORD>(splash.remainingMillis, kTickMillis);
    return;
  }
  StopTimer();
  DestroyWindowOnly();
}

int ColourBits(HDC screen) {
  const bool palette = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0;
  if (!palette && GetDeviceCaps(screen, NUMCOLORS) == kVgaColours) return kVgaBits;
  return GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
}

}  // namespace

std::optional<std::string> FindLogoBitmap() {
  const win::WindowDc screen{nullptr};
  if (!screen) return std::nullopt;
  const int bits = ColourBits(screen);
  if (GetDeviceCaps(screen, HORZRES) < kSmallestWidth || GetDeviceCaps(screen, VERTRES) < kSmallestHeight ||
      bits < kFewestBitsForLogo)
    return std::nullopt;
  const std::string folder = win::ProgramFolder();
  // With 8 bits or more, a missing first file falls through to the plain logo.
  if (bits >= kBitsForManyColours) {
    const std::string logo = base::JoinPath(folder, kLogoForManyColours);
    if (win::FileExists(logo)) return logo;
  }
  const std::string logo = base::JoinPath(folder, kLogo);
  if (win::FileExists(logo)) return logo;
  return std::nullopt;
}

HWND ShowSplashWindow(const std::string& file, HINSTANCE instance, HWND, DWORD totalMillis, DWORD minimumMillis) {
  // While a splash is up, a second call changes nothing and ignores its arguments.
  if (splash.window || splash.timerRunning) return splash.window;
  splash.window = CreatePictureWindow(file.c_str(), 0, instance, nullptr, nullptr);
  if (!splash.window) {
    splash = {};
    return nullptr;
  }
  splash.totalMillis = totalMillis;
  splash.remainingMillis = totalMillis;
  splash.minimumMillis = std::min(minimumMillis, totalMillis);
  splash.timer = SetTimer(nullptr, 0, kTickMillis, &SplashTick);
  splash.timerRunning = splash.timer != 0;
  // Without a timer no tick would count down, so CloseSplashWindow skips its wait.
  if (!splash.timerRunning) splash.remainingMillis = 0;
  return splash.window;
}

void CloseSplashWindow() {
  if (splash.timerRunning) {
    MSG message;
    // Time shown is total less remaining: 20000 - 19300 = 700, so a minimum of 1000 waits three
    // more ticks. The filter leaves input messages queued, and a dispatched tick may itself end
    // the splash, hence the repeated test of timerRunning.
    while (splash.timerRunning && splash.totalMillis - splash.remainingMillis < splash.minimumMillis &&
           splash.remainingMillis != 0 && GetMessageA(&message, nullptr, WM_TIMER, WM_TIMER) > 0)
      DispatchMessageA(&message);
    StopTimer();
  }
  DestroyWindowOnly();
}

void DropSplashWindow() {
  // Zero makes the wait loop's condition false at once.
  splash.remainingMillis = 0;
  CloseSplashWindow();
}

void DestroySplashWindow() {
  StopTimer();
  DestroyWindowOnly();
}

}  // namespace xserver
