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
#include "xserver/core/transport/address.h"
#include "xserver/core/transport/transport.h"
#include "xserver/core/xdmcp/xdmcp.h"
#include "xserver/frontend/command/command_messages.h"
#include "xserver/frontend/command/command_window.h"
#include "xserver/frontend/program/serial_link.h"
#include "xserver/frontend/starter/client_starter_link.h"

namespace xserver {
namespace {

constexpr char kSection[] = "ZT Connection";
constexpr char kOldSection[] = "Client Startup";
constexpr char kClientStarterClass[] = "ZTStartClass";
constexpr char kTerminalProgram[] = "KESTA.exe";
constexpr UINT kStarterStartDefinition = WM_USER + 1;
constexpr DWORD kTextSize = 261;
constexpr int kBroadcastMethod = 3;
constexpr size_t kLongestBroadcastMask = 255;
constexpr char kTemporaryExtension[] = "ztt";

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

// Numbers and dots are an address, even an incomplete one; anything else names a host, which gives its first address.
// A name that is not found stays as it is, and is reported as no address.
std::string BroadcastAddressText(std::string_view word) {
  if (word.find_first_not_of("0123456789.") == std::string_view::npos) return std::string(word);
  const std::optional<HostEntry> host = TransGetHostByName(std::string(word), Transport::Tcp);
  return host ? DottedAddress(host->addresses.front()) : std::string(word);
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
    const HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    XdmcpRegisterBroadcastAddress(std::nullopt);
    const std::string mask = ProfileText(path, "BroadcastAddressMask").substr(0, kLongestBroadcastMask);
    bool added = false;
    for (const std::string_view word : base::SplitWords(mask, " ,")) {
      added = XdmcpParseBroadcastAddress(BroadcastAddressText(word), false) || added;
    }
    // The server core then broadcasts on this host's network.
    if (!added) XdmcpParseBroadcastAddress("", false);
    SetCursor(cursor);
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

// A file that this system can start as a Windows program of either width.
bool IsWindowsProgram(const std::string& path) {
  DWORD kind = 0;
  return GetBinaryTypeA(path.c_str(), &kind) && (kind == SCS_32BIT_BINARY || kind == SCS_64BIT_BINARY);
}

bool StartTerminalSession(const std::string& path) {
  if (!transportStatus.Enabled(Transport::Loopback)) {
    ReportWarningMessage(nullptr, Message::TerminalNeedsLoopback);
    return false;
  }
  // The terminal emulator reaches the server through the serial link, which another server may hold.
  if (!IsSerialLinkActive()) return false;
  const std::string stored{base::Trim(ProfileText(path, "ExeFile"))};
  std::string program = stored;
  if (program.starts_with('"')) {
    const std::string_view inside = base::Trim(std::string_view(program).substr(1));
    const size_t end = inside.find('"');
    if (end == std::string_view::npos || end == 0) {
      ReportErrorMessage(nullptr, Message::TerminalProgramBadlyQuoted, stored);
      return false;
    }
    program = std::string(inside.substr(0, end));
  }
  if (program.empty()) program = base::JoinPath(win::ProgramFolder(), kTerminalProgram);
  if (!IsWindowsProgram(program)) {
    ReportErrorMessage(nullptr, Message::TerminalNotAProgram, program);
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
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      ReportErrorMessage(nullptr, Message::TerminalProgramMissing, base::ToUpper(commandLine));
    else if (error == ERROR_BAD_EXE_FORMAT)
      ReportErrorMessage(nullptr, Message::TerminalNotAProgram, commandLine);
    else
      ReportErrorMessage(nullptr, Message::ClientStarterUnreachable, base::ToUpper(commandLine),
                         static_cast<int>(error));
    return false;
  }
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

// The client starter runs a remote client's login script and knows what it needs; a terminal session's program and
// files are checked as it starts.
bool IsStartable(const std::string& path, DefinitionType type) {
  if (type != DefinitionType::XdmcpSession) return true;
  return ProfileNumber(path, "Method", kBroadcastMethod) == kBroadcastMethod ||
         !base::Trim(ProfileText(path, "Host")).empty();
}

// The client starter leaves a temporary copy of a definition that it hands to the server under the same name.
void DeleteTemporaryCopy(const std::string& path) {
  const std::string name{base::StemOf(path)};
  const std::string copy = StoredSetting(StringSetting::UserDirectory) + name + "." + kTemporaryExtension;
  if (win::FileExists(copy) && TypeOf(copy) && ProfileNumber(copy, "Temporary", 0) != 0) DeleteFileA(copy.c_str());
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
  if (!IsStartable(path, *type)) {
    ReportErrorMessage(nullptr, Message::DefinitionIncomplete, path);
    if (const HWND starter = GetClientStarterHandle(); IsIconic(starter)) ShowWindow(starter, SW_RESTORE);
    OpenInClientStarter(path);
    return false;
  }
  switch (*type) {
    case DefinitionType::RemoteClient:
      return StartRemoteClient(path);
    case DefinitionType::XdmcpSession: {
      const bool started = StartXdmcpSession(path);
      DeleteTemporaryCopy(path);
      return started;
    }
    case DefinitionType::TerminalSession: {
      const bool started = StartTerminalSession(path);
      DeleteTemporaryCopy(path);
      return started;
    }
  }
  return false;
}

bool DefinitionStarted() { return definitionStarted; }

}  // namespace xserver
