// What the lower layers need of the Windows program around the server, and the switches and flags
// that they share with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "xserver/core/report/report.h"
#include "xserver/core/support/hook.h"

namespace xserver {

enum class WindowsPlatform : uint8_t { Unknown = 0, NT = 3, Windows95 = 4, Win32s = 5 };

// What the user may do; start-up options and settings take these away.
struct Permissions {
  bool clientStarter = true;
  bool endServer = true;
  bool decorations = true;
  bool splashWindow = true;
  bool settingsDialog = true;
  bool trace = true;
};

struct FrontendState {
  Permissions permissions;
  std::string programName;
  WindowHandle commandWindow = nullptr;
  bool startMinimized = false;
  int logLevel = 0;
  bool logAllSettings = false;
  bool debugSockets = false;
  bool resetConfirmed = false;        // the next reset or close asks no question
  bool shutDownRequested = false;     // an administrator ends the server: no setting makes the close ask or refuse
  bool windowManagerPending = false;  // start it when the next client connects
  bool trapExtension = true;          // the options "xtrap" and "xtrap-" set and clear it
  int openConnectionQuestions = 0;    // the user is being asked whether to admit a connection
};

inline FrontendState frontendState;

struct FrontendHooks {
  Hook<WindowsPlatform()> GetWindowsPlatform{WindowsPlatform::NT};
  Hook<std::string(const std::string& path)> FullPathIfExists;  // empty when it does not
  Hook<void()> SettingsLoaded;

  // The course of ServerMain, in the order of the calls.
  Hook<void()> ServerStarting;       // the sockets listen
  Hook<void()> ServerClientCreated;  // first generation only
  Hook<void()> RootWindowCreated;    // before the input devices
  Hook<void()> FontsInitialized;     // first generation only
  Hook<void()> ApplyFontSettings;    // sets the font path, the default font and the root cursor
  Hook<void()> GenerationStarted;    // just before the request loop
  Hook<void()> GenerationEnded;      // the screen is gone
  Hook<void()> ServerResetting;      // before the settings are loaded again
  Hook<void()> ServerTerminating;

  Hook<void()> PostResetCommand;  // to the command window
  Hook<void()> PostCloseCommand;
  Hook<void()> StartLocalWindowManager;
  Hook<void()> StopLocalWindowManager;
  Hook<void()> StartWindowManagerTimer;
  Hook<void()> TransportCountersChanged;
  Hook<void(WindowHandle owner)> ShowTraceDialog;  // the protocol trace fills it

  // XDMCP.
  Hook<bool()> IsStartupTimerPending;
  Hook<void(std::optional<Message>)> ShowProgressNotice;  // none: the notice without text
  Hook<void()> CloseProgressNotice;
  Hook<void()> UpdateXdmcpChooser;
  Hook<void()> CloseXdmcpChooser;
};

inline FrontendHooks frontendHooks;

}  // namespace xserver
