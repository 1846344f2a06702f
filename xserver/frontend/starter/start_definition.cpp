#include "xserver/frontend/starter/start_definition.h"

#include <windows.h>

#include <optional>

#include "base/enums.h"
#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/module.h"
#include "xserver/core/dispatch/client.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/transport/transport.h"
#include "xserver/core/xdmcp/xdmcp.h"
#include "xserver/frontend/command/command_messages.h"
#include "xserver/frontend/command/command_window.h"
#include "xserver/frontend/program/serial_link.h"

namespace xserver {
namespace {

constexpr char kSection[] = "ZT Connection";
constexpr char kOldSection[] = "Client Startup";
constexpr char kClientStarterClass[] = "ZTStartClass";
constexpr char kTerminalProgram[] = "KESTA.exe";
constexpr UINT kStarterStartDefinition = WM_USER + 1;
constexpr DWORD kTextSize = 261;
constexpr int kBroadcastMethod = 3;

bool definitionStarted = false;

std::string ProfileText(const std::string& path, const char* key) {
  std::string text(kTextSize, '\0');
  text.resize(GetPrivateProfileStringA(kSection, key, "", text.data(), kTextSize, path.c_str()));
  return text;
}

int ProfileNumber(const std::string& path, const char* key, int fallback) {
  return static_cast<int>(GetPrivateProfileIntA(kSection, key, fallback, path.c_str()));
}

std::optional<DefinitionType> TypeOf(const std::string& path) {
  if (ProfileNumber(path, "Version", 0) != 0) {
    const int type = ProfileNumber(path, "Type", 1);
    if (type < 1 || type > 3) return std::nullopt;
    return DefinitionType{type};
  }
  char keys[5] = "";
  if (GetPrivateProfileStringA(kOldSection, nullptr, "", keys, sizeof keys, path.c_str()) == 0) return std::nullopt;
  return DefinitionType::RemoteClient;
}

std::string ResolveUserPath(const std::string& path) {
  const bool absolute = path.size() > 1 && (path[1] == ':' || path.starts_with("\\\\"));
  return absolute ? path : StoredSetting(StringSetting::UserDirectory) + path;
}

bool StartRemoteClient(const std::string& path) {
  HWND starter = FindWindowA(kClientStarterClass, nullptr);
  if (!starter && !StartClientStarterProgram("")) return false;
  starter = FindWindowA(kClientStarterClass, nullptr);
  if (!starter) {
    ReportErrorMessage(nullptr, Message::ClientStarterUnreachable, path, 1);
    return false;
  }
  return PostMessageA(starter, kStarterStartDefinition, GlobalAddAtomA(path.c_str()), 0);
}

bool StartXdmcpSession(const std::string& path) {
  const int clients = clientTable.nClients;
  const bool onlyWindowManager = clients == 1 && desktopHooks.LocalWindowManagerActive();
  if (clients != 0 && !onlyWindowManager && !AskYesNoMessage(nullptr, Message::AskEndSessionsForQuery)) return false;
  const int method = ProfileNumber(path, "Method", kBroadcastMethod);
  xdmcpOptions.timeoutSeconds = static_cast<int16_t>(ProfileNumber(path, "Timeout", xdmcpOptions.timeoutSeconds));
  xdmcpOptions.takeFirstHost = ProfileNumber(path, "SelectFirstRespondingHost", 0) != 0;
  XdmcpSetConnected(ProfileNumber(path, "AlwaysMaintainOneSession", 0) != 0 &&
                    !SettingOn(Setting::KeepRunningAfterLastClient));
  WPARAM host = 0;
  if (method == 1 || method == 2) {
    host = GlobalAddAtomA(std::string(base::Trim(ProfileText(path, "Host"))).c_str());
  } else {
    XdmcpRegisterBroadcastAddress(std::nullopt);
    const std::string mask = ProfileText(path, "BroadcastAddressMask");
    for (const std::string_view word : base::SplitWords(mask, " ,")) XdmcpParseBroadcastAddress(word, false);
  }
  const auto type = method == 1   ? XdmcpQueryType::Direct
                    : method == 2 ? XdmcpQueryType::Indirect
                                  : XdmcpQueryType::Broadcast;
  return SendCommandWindowMessage(kStartXdmcpMessage, host, base::ToNumber(type));
}

// A file name is passed in quotes, as stored when the user quoted it already, so that it can add no switches.
std::string Quoted(std::string_view text) {
  text = base::Trim(text);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"' && text.find('"', 1) == text.size() - 1)
    return std::string(text);
  return "\"" + base::ReplaceAll(base::Trim(text, "\""), "\"", "") + "\"";
}

bool StartTerminalSession(const std::string& path) {
  if (!transportStatus.Enabled(Transport::Loopback)) {
    ReportWarningMessage(nullptr, Message::TerminalNeedsLoopback);
    return false;
  }
  // The terminal emulator reaches the server through the serial link, which another server may hold.
  if (!IsSerialLinkActive()) return false;
  std::string program{base::Trim(base::Trim(ProfileText(path, "ExeFile")), "\"")};
  if (program.empty()) program = base::JoinPath(win::ProgramFolder(), kTerminalProgram);
  if (!win::FileExists(program)) {
    ReportErrorMessage(nullptr, Message::TerminalProgramMissing, base::ToUpper(program));
    return false;
  }
  std::string commandLine = Quoted(program);
  const std::string settings = ProfileText(path, "SettingsFile");
  if (!base::Trim(settings).empty()) commandLine += " /S " + Quoted(settings);
  const std::string script = ProfileText(path, "ScriptFile");
  if (!base::Trim(script).empty()) {
    const bool nbs = base::ToUpper(script).find(".NBS") != std::string::npos;
    commandLine += (nbs ? " /NBS " : " /YCLS ") + Quoted(script);
  }
  STARTUPINFOA startup{sizeof startup};
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    ReportErrorMessage(nullptr, Message::TerminalStartFailed, base::ToUpper(commandLine),
                       static_cast<int>(GetLastError()));
    return false;
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

}  // namespace

bool StartDefinitionFile(const std::string& given) {
  const std::string path = win::FullPath(ResolveUserPath(given));
  const std::optional<DefinitionType> type = win::FileExists(path) ? TypeOf(path) : std::nullopt;
  if (!type) {
    ReportErrorMessage(nullptr, Message::DefinitionUnreadable, path);
    return false;
  }
  definitionStarted = true;
  switch (*type) {
    case DefinitionType::RemoteClient:
      return StartRemoteClient(path);
    case DefinitionType::XdmcpSession:
      return StartXdmcpSession(path);
    case DefinitionType::TerminalSession:
      return StartTerminalSession(path);
  }
  return false;
}

bool DefinitionStarted() { return definitionStarted; }

}  // namespace xserver
