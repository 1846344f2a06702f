// What the lower layers of the terminal ask of the application shell: the main loop, the status line, the menus and
// the toolbars.
#pragma once

#include <string>
#include <string_view>

#include "terminal/common/hook.h"

namespace terminal {

enum class IdleMode {
  Transfer = 1,  // host data is left to the caller
  Message = 2,   // a message waits: nothing blocks
  Block = 3,     // waits for a message, host data or the next tick
};

enum class StatusField {
  KeyboardLock = 0,
  Recording = 1,  // 1 recording, 2 paused
  Trace = 2,
  Connection = 4,  // 1 CTS, 2 DSR, 3 DCD
  TransferServer = 5,
  Script = 6,
};

enum class StatusMode {
  Normal = 0,     // a text given with this mode replaces the description of the connection
  Message = 1,    // help for a menu item or a page
  Statement = 2,  // the script statement that is running
  UserText = 3,
  CommandLine = 4,  // the user types a command
};

// How many of the menus' commands are switched on.
enum class MenuCommands { None = 0, All = 1, Some = 2 };

// The toolbar buttons that show an on or off state.
enum class ToggleButton { Connected, HoldScreen, PrinterLogging, Capture, HelpPointer };

struct ShellHooks {
  // One step of the main loop; may be entered again from whatever it dispatches.
  Hook<void(IdleMode)> IdlePoll;
  // Whether a close is pending, the time slice is spent or a window message waits.
  Hook<bool()> ShouldYield;
  Hook<void()> DrainIdleWork;
  // Shows one buffer of host data. IdlePoll does that only while no script or automation call runs, because their waits
  // take the data themselves; a script that merely lets time pass calls this.
  Hook<void()> ProcessHostInput;
  // Feeds everything that the host has sent to the emulator, without looking at window messages.
  Hook<void()> DrainHostInput;
  Hook<void()> TerminalBeep;

  // Both give what was there before.
  Hook<int(StatusField, int value)> SetStatusField;
  Hook<StatusMode(StatusMode, std::string_view text)> SetStatusLineMode;
  Hook<StatusMode()> GetStatusLineMode;
  // The text that the mode shows.
  Hook<std::string()> GetStatusMessageText;
  // The cursor, a lock key or a mode that the status line shows has changed.
  Hook<void()> RefreshStatusLine;

  Hook<std::string()> ExpandTitleTemplate;
  Hook<void()> UpdateWindowTitle;
  // The terminal's size or font has changed: fits the main window to it, or the font to the window.
  Hook<void()> ApplyWindowSizeSetting;
  Hook<void()> UpdateFrameMenus;
  Hook<void()> UpdateSystemMenuClose;
  // Switches every command of both menus on or off, as a restriction.
  Hook<void(bool enable)> ForEachMenuCommand;
  Hook<MenuCommands()> MenuCommandsState;
  Hook<void(ToggleButton, bool on)> SetToggleButton;
};

inline ShellHooks& Shell() {
  static constinit ShellHooks hooks;
  return hooks;
}

}  // namespace terminal
