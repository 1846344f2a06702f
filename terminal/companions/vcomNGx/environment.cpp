#include "base/win/socket.h"
// Windows Sockets must come before the other Windows headers.
#include <optional>

#include "base/enums.h"
#include "base/win/window.h"
#include "terminal/companions/vcomNGx/environment.h"
#include "terminal/companions/vcomNGx/port_table.h"

namespace terminal::vcom {
namespace {

Environment environment;
std::optional<win::Winsock> winsock;
bool tracingOff = false;

}  // namespace

Error Initialise(Environment given, DataFormat& lineCode) {
  environment = std::move(given);
  lineCode = kEightBitFormat;
  return winsock.emplace() ? Error::None : Error::NetworkUnavailable;
}

void Release() {
  OpenPorts().clear();
  winsock.reset();
}

const Environment& CurrentEnvironment() { return environment; }

void SetTracingOff(bool off) { tracingOff = off; }

void Trace(const std::string& event) {
  if (!tracingOff) OutputDebugStringA(("vcomNGx: " + event + "\n").c_str());
}

UINT RequestMessage(Request request) {
  static const UINT messages[] = {
      RegisterWindowMessageA("ZYV_Vantorel_AskSettingsFile"),
      RegisterWindowMessageA("ZYV_Vantorel_SaveSettingsFile"),
      RegisterWindowMessageA("ZYV_Vantorel_LoadSettingsFile"),
      RegisterWindowMessageA("ZYV_Vantorel_DisplayConnectionStatus"),
      RegisterWindowMessageA("ZYV_Generate_Settings_Filename"),
      RegisterWindowMessageA("ZYV_Vantorel_IsScriptFileName"),
      RegisterWindowMessageA("ZYV_ConnectionSetup_OKConnect"),
  };
  return messages[base::ToNumber(request)];
}

LRESULT SendRequest(HWND window, Request request, HWND owner, const void* argument) {
  if (!window) return 0;
  return SendMessageA(window, RequestMessage(request), reinterpret_cast<WPARAM>(owner), win::ToParam(argument));
}

}  // namespace terminal::vcom
