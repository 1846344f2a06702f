// What the desktop integration needs of the Windows program around the server, which fills the table.
#pragma once

#include <windows.h>

#include <string>

#include "xserver/core/hooks/frontend_hooks.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/capture/captured_image.h"

namespace xserver {

struct WindowRec;

// The server's codes of WM_SYSCOMMAND, on system menus and to its command window.
enum class ServerCommand : UINT {
  ClientStarter = 0x20,
  About = 0x30,
  Settings = 0x40,
  Trace = 0x50,
  Reset = 0x60,
  Export = 0x70,
  CopyGraphics = 0x80,
  CopyWindow = 0x90,
  ChooseSelection = 0xA0,
  ToggleScreenWindow = 0xB0,
  Help = 0xD0,
  SiteHelp = 0xE0,
  DisplayChanged = 0x160,
};

enum class CaptureKind { Area, Window };

// The title of the performance tuner's window, which is kept on top.
inline constexpr char kTunerWindowTitle[] = "Vantorel X Performance Tuner";

struct FrontendLink {
  bool watchPointer = true;  // cleared by the option "hm"
  bool watchWindows = true;  // cleared by "hg"
  bool logImePaste = false;  // set by "ime"
  bool restartRequested = false;
  bool tunerStarted = false;
  HCURSOR startupCursor = nullptr;  // the cursor before the program started, put back once the screen window exists

  // The command window and the system menus.
  Hook<void(bool defer)> DeferCommandWindowMessages;
  Hook<void(HWND, HMENU)> AddServerSystemMenuItems;
  Hook<void(HWND, HMENU)> BuildFileHistoryMenu;
  Hook<bool(HWND, UINT, WPARAM, LPARAM)> HandleServerMenuCommand;
  Hook<void()> StartXdmcpBroadcast;
  Hook<void()> RestartServerProgram;

  // Other windows of the program.
  Hook<void(bool enabled)> EnableAboutBoxRefresh;
  Hook<void()> RefreshAboutBoxList;
  Hook<void()> CloseKeyboardToolWindow;
  Hook<void(bool shown)> ScreenWindowShown;  // for the client starter
  Hook<HWND()> GetClientStarterHandle;
  Hook<void()> ReleaseClientStarter;
  Hook<void(HWND)> TrackIconicWindow;
  Hook<void(HWND)> UntrackIconicWindow;

  // The options of the window's client, which fall back to the stored settings.
  Hook<int32_t(WindowRec&, Setting)> GetClientResourceInt;
  Hook<std::string(WindowRec&)> LanguageToggleKeys;  // with its quotes and escapes decoded
  Hook<int()> KeyboardLanguageMode{-1};              // -1 while no client has toggle keys
  Hook<int()> UserInterfaceLanguage;

  // The capture dialogs.
  Hook<bool()> OutputDialogOpen;
  Hook<bool()> ExportDialogOpen;
  Hook<void()> CloseCaptureDialogs;
  Hook<void()> NotifyCaptureDialog;
  Hook<void(CaptureKind, CapturedImage)> OpenCopyOutputDialog;
  Hook<bool(HWND owner, Message title, Message filter, const char* extension, std::string& path)> BrowseForFileName;
};

inline FrontendLink frontendLink;

inline void PostServerCommand(ServerCommand command) {
  if (frontendState.commandWindow)
    PostMessageA(frontendState.commandWindow, WM_SYSCOMMAND, static_cast<WPARAM>(command), 0);
}

}  // namespace xserver
