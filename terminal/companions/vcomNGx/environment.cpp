/*
 * Keeps what the whole library shares: the environment given at start-up, the Winsock session and
 * the tracing switch. It also packs the file request into a record of bytes and carries requests
 * to the program as window messages. Initialise has to come before the network is used, and
 * Release ends its use.
 */
#include "base/win/socket.h"
// Windows Sockets must come before the other Windows headers.
#include <algorithm>
#include <optional>
#include <span>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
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
  // The ports go first, since open sockets need Winsock to be still running.
  OpenPorts().clear();
  winsock.reset();
}

const Environment& CurrentEnvironment() { return environment; }

SettingsFileRequest SettingsFileRequest::Of(std::string_view name, int filterIndex) {
  SettingsFileRequest request;
  request.SetName(name);
  base::ByteWriter index;
  index.U32(static_cast<uint32_t>(filterIndex));
  std::ranges::copy(index.View(), request.bytes.begin() + kFilterIndexAt);
  return request;
}

std::string SettingsFileRequest::Name() const {
  base::ByteReader in{bytes};
  return std::string{in.FixedText(kNameField)};
}

void SettingsFileRequest::SetName(std::string_view name) {
  const auto field = std::span{bytes}.first(kNameField);
  // Zeros first, so that nothing of a longer earlier name stays behind. The copy stops one byte
  // short of the field, which leaves the final NUL in place.
  std::ranges::fill(field, 0);
  std::ranges::copy(name.substr(0, kNameField - 1), field.begin());
}

int SettingsFileRequest::FilterIndex() const {
  base::ByteReader in{bytes};
  in.Seek(kFilterIndexAt);
  return static_cast<int>(in.U32());
}

void SetTracingOff(bool off) { tracingOff = off; }

void Trace(const std::string& event) {
  if (!tracingOff) OutputDebugStringA(("vcomNGx: " + event + "\n").c_str());
}

UINT RequestMessage(Request request) {
  // Registered once, in the order of Request, whose number is the index. The program gets the same
  // message numbers by registering the same strings.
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
  // Without a window the answer is 0. SendMessage returns only after the window has handled the
  // message, so the argument need not outlast the call.
  if (!window) return 0;
  return SendMessageA(window, RequestMessage(request), reinterpret_cast<WPARAM>(owner), win::ToParam(argument));
}

}  // namespace terminal::vcom
