// The communications library as a whole: what it is told at start-up, and the requests that it sends to the program.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "terminal/companions/vcomNGx/settings/connection_settings.h"

namespace terminal::vcom {

struct Limits {
  int serialPorts = 0;  // how many the setup dialog offers; 0: those that the system has
  int characterDelayBlock = 16;
  int telnetSessions = 255;
};

struct Environment {
  HMODULE resources = nullptr;  // holds the library's dialogs
  std::string directoryFile;    // the connection directory
  std::function<Limits()> limits = [] { return Limits{}; };
  std::string registryKey;  // under HKEY_CURRENT_USER, where the library keeps its own values; empty: nowhere
};

// The format that carries all eight bits of a byte.
inline constexpr DataFormat kEightBitFormat = DataFormat::None8;

Error Initialise(Environment environment);
// Ends every connection.
void Release();
const Environment& CurrentEnvironment();

// While tracing is not switched off, connections are noted in the debugger's output.
void SetTracingOff(bool off);
void Trace(const std::string& event);

// Each is a registered window message to the connection's window, with the owner for dialogs in wParam.
enum class Request {
  AskSettingsFile,           // lParam: SettingsFileRequest*; non-zero when a name was chosen
  SaveSettingsFile,          // lParam: Connection*; a SaveAnswer
  LoadSettingsFile,          // lParam: const char*, the path; non-zero when loaded
  DisplayConnectionStatus,   // lParam: const char*, the text
  GenerateSettingsFileName,  // lParam: Connection*, whose settings file is to be proposed
  IsScriptFileName,          // lParam: Connection*; non-zero when its connect script is acceptable
  SetupConfirmed,            // lParam: Connection*, as the setup dialog has changed it
};

struct SettingsFileRequest {
  std::string name;
  int filterIndex = 1;
};

enum class SaveAnswer { Done = 0, Cancelled = 0x8000, BadName = 0x8001 };

UINT RequestMessage(Request request);
LRESULT SendRequest(HWND window, Request request, HWND owner, const void* argument);

}  // namespace terminal::vcom
