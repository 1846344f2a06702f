/*
 * Loads a client definition file, validates it and starts what it describes, by one of three
 * routes. A remote client's path is posted to the client starter program, an XDMCP session is
 * requested from the command window, and a terminal session is launched as a process of its own.
 * XDMCP options and broadcast addresses are set before the request is sent, and strings travel in
 * the messages as global atoms. PrepareDefinitions belongs at the start of the server, as it
 * builds the table of start methods.
 */
#include "xserver/frontend/starter/start_definition.h"

#include <windows.h>

#include <direct.h>

#include <cctype>
#include <memory>
#include <optional>

#include "base/enums.h"
#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"
#include "base/win/guards.h"
#include "xserver/companions/definitions/definition_factory.h"
#include "xserver/companions/definitions/serial_definition.h"
#include "xserver/companions/definitions/start_methods.h"
#include "xserver/companions/definitions/xdm_definition.h"
#include "xserver/core/dispatch/client.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/os/transports.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/core/transport/address.h"
#include "xserver/core/transport/transport.h"
#include "xserver/core/xdmcp/xdmcp.h"
#include "xserver/frontend/command/command_messages.h"
#include "xserver/frontend/command/command_window.h"
#include "xserver/frontend/program/serial_link.h"
#include "xserver/frontend/starter/client_starter_link.h"
#include "xserver/frontend/text/absolute_path.h"
#include "xserver/frontend/text/host_address.h"
#include "xserver/frontend/text/terminal_command.h"

namespace xserver {
namespace {

using definitions::Attribute;
using definitions::DefinitionBase;
using definitions::DefinitionType;
using definitions::XdmcpMethod;

constexpr UINT kStarterStartDefinition = WM_USER + 1;
constexpr size_t kLongestBroadcastMask = 255;

// Set once a file has been loaded, before it is validated, and not cleared again here, so a
// definition that is then refused counts too.
bool definitionStarted = false;

// The process's current folders, as the C library keeps them for each drive.
const CurrentFolders& ProcessFolders() {
  // The C library numbers drives from 1, so 3 becomes 'C' in one direction and 'c' becomes 3 in
  // the other.
  static const CurrentFolders folders{
      .drive = [] { return static_cast<char>('A' + _getdrive() - 1); },
      .folderOf = [](char drive) -> std::optional<std::string> {
        char folder[MAX_PATH];
        const int number = std::toupper(static_cast<unsigned char>(drive)) - 'A' + 1;
        // Fails for a drive that does not exist or a folder too long for the buffer; the caller
        // then gets no folder.
        if (!_getdcwd(number, folder, sizeof folder)) return std::nullopt;
        return folder;
      },
  };
  return folders;
}

std::string ResolveUserPath(const std::string& path) {
  // Hands the user directory and the process's folders to the function of the same name in the
  // enclosing namespace.
  return xserver::ResolveUserPath(path, StoredSetting(StringSetting::UserDirectory), ProcessFolders());
}

// A method is offered for a transport that this machine can use and that is switched on.
bool Usable(Transport transport) { return !TransportUnavailable(transport) && transportStatus.Enabled(transport); }

bool StartRemoteClient(const std::string& path) {
  if (!FindStarterProgramWindow() && !StartClientStarterProgram("")) return false;
  // Looked for a second time, because a program that has started need not have its window yet.
  if (!FindStarterProgramWindow()) {
    ReportErrorMessage(nullptr, Message::ClientStarterUnreachable, path, 1);
    return false;
  }
  // A global atom carries the path, since a pointer would mean nothing in another process. A true
  // result says that the message was posted, not that the client is running.
  return PostToClientStarterProgram(kStarterStartDefinition, GlobalAddAtomA(path.c_str()), 0);
}

// A word that is not a dotted address names a host, which gives its first address. A name that is not found stays as
// it is, and is reported as no address.
std::string BroadcastAddressText(std::string_view word) {
  std::string text{word};
  if (!CheckHostAddressText(text)) return text;
  const std::optional<HostEntry> host = TransGetHostByName(text, Transport::Tcp);
  // Relies on a host that was found having at least one address.
  return host ? DottedAddress(host->addresses.front()) : text;
}

bool StartXdmcpSession(DefinitionBase& definition) {
  const int clients = clientTable.nClients;
  // A local window manager that is the only client does not count as a session to lose. With no
  // clients, or just that one, the user is not asked; with two clients, or one other client, a No
  // ends the start here.
  const bool onlyWindowManager = clients == 1 && desktopHooks.LocalWindowManagerActive();
  if (clients != 0 && !onlyWindowManager && !AskYesNoMessage(nullptr, Message::AskEndSessionsForQuery)) return false;
  const auto method = XdmcpMethod{definition.GetInt(Attribute::Method)};
  // These options are set before the command window is told to start the query, so that the query
  // runs with this definition's values.
  xdmcpOptions.timeoutSeconds = static_cast<int16_t>(definition.GetInt(Attribute::Timeout));
  xdmcpOptions.takeFirstHost = definition.GetInt(Attribute::SelectFirstRespondingHost) != 0;
  // Both conditions are needed: the definition asks for one session to be maintained, and the
  // server is not set to keep running after its last client.
  XdmcpSetConnected(definition.GetInt(Attribute::AlwaysMaintainOneSession) != 0 &&
                    !SettingOn(Setting::KeepRunningAfterLastClient));
  // Stays 0 for a broadcast, whose addresses are registered directly instead of travelling with
  // the message.
  WPARAM host = 0;
  if (method == XdmcpMethod::Direct || method == XdmcpMethod::Indirect) {
    host = GlobalAddAtomA(std::string(base::Trim(definition.GetString(Attribute::Host))).c_str());
  } else if (method == XdmcpMethod::Broadcast) {
    // Looking up host names can take a while, so the wait cursor shows until the addresses are
    // registered.
    const HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    XdmcpRegisterBroadcastAddress(std::nullopt);
    // A longer mask is cut at this length, which may shorten its last word.
    const std::string mask = definition.GetString(Attribute::BroadcastAddressMask).substr(0, kLongestBroadcastMask);
    bool added = false;
    for (const std::string_view word : base::SplitWords(mask, " ,")) {
      // The parse stands before the || so that it runs for each word. The other way round, the
      // first success would keep the remaining words from being registered.
      added = XdmcpParseBroadcastAddress(BroadcastAddressText(word), false) || added;
    }
    // The server core then broadcasts on this host's network.
    if (!added) XdmcpParseBroadcastAddress("", false);
    SetCursor(cursor);
  }
  // The command window takes the method as the kind of query; any other switches XDMCP off.
  return SendCommandWindowMessage(kStartXdmcpMessage, host, base::ToNumber(method));
}

bool StartTerminalSession(DefinitionBase& definition) {
  if (!transportStatus.Enabled(Transport::Loopback)) {
    ReportWarningMessage(nullptr, Message::TerminalNeedsLoopback);
    return false;
  }
  // The terminal emulator reaches the server through the serial link, which another server may hold.
  if (!IsSerialLinkActive()) return false;
  const std::string exeFile = definition.GetString(Attribute::ExeFile);
  // The definition's text may be quoted, so the program's path is taken out of it first;
  // unbalanced quoting yields nothing and is reported with the text as given.
  const std::optional<TerminalProgram> found = TerminalProgramOf(exeFile);
  if (!found) {
    ReportErrorMessage(nullptr, Message::TerminalProgramBadlyQuoted, std::string(base::Trim(exeFile)));
    return false;
  }
  const std::string& program = found->program;
  // Tested before the launch, so that a file of another kind gets a message of its own.
  if (!definitions::IsWin32Executable(program)) {
    ReportErrorMessage(nullptr, Message::TerminalNotAProgram, program);
    return false;
  }
  // Not const, because CreateProcessA takes the command line as a writable buffer.
  std::string commandLine = TerminalCommandLine(exeFile, definition.GetString(Attribute::SettingsFile),
                                                definition.GetString(Attribute::ScriptFile));
  STARTUPINFOA startup{sizeof startup};
  PROCESS_INFORMATION started{};
  // The reason of a failure, before the cursor is put back.
  const DWORD error = [&]() -> DWORD {
    const win::WaitCursor waiting;
    // Naming the program separately keeps Windows from working it out of the command line. The
    // emulator inherits no handles and starts in the server's current folder.
    return CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &started)
               ? ERROR_SUCCESS
               : GetLastError();
  }();
  if (error != ERROR_SUCCESS) {
    // A missing file and a missing folder share one message; failures without a text of their own
    // are reported with their error number.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      ReportErrorMessage(nullptr, Message::TerminalProgramMissing, base::ToUpper(commandLine));
    else if (error == ERROR_BAD_EXE_FORMAT)
      ReportErrorMessage(nullptr, Message::TerminalNotAProgram, commandLine);
    else
      ReportErrorMessage(nullptr, Message::ClientStarterUnreachable, base::ToUpper(commandLine),
                         static_cast<int>(error));
    return false;
  }
  // Closing the handles does not end the emulator. Nothing here waits for it, and open handles
  // would keep its process object alive after it exits.
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

bool StartDefinition(DefinitionBase& definition, const std::string& path) {
  // Only a remote client needs the path, as another program starts it; the other two are started
  // from the loaded definition.
  switch (definition.GetType()) {
    case DefinitionType::RemoteClient:
      return StartRemoteClient(path);
    case DefinitionType::XdmcpSession:
      return StartXdmcpSession(definition);
    case DefinitionType::TerminalSession:
      return StartTerminalSession(definition);
  }
  // Reached only by a type outside the three above.
  return false;
}

}  // namespace

bool StartDefinitionFile(const std::string& given) {
  const std::string path = ResolveUserPath(given);
  definitions::DefinitionFactory factory;
  // A file that does not exist and one that the factory cannot load both end as null and give the
  // same message.
  const std::unique_ptr<DefinitionBase> definition = win::FileExists(path) ? factory.Load(path) : nullptr;
  if (!definition) {
    ReportErrorMessage(nullptr, Message::DefinitionUnreadable, path);
    return false;
  }
  // Comes before Validate and the start functions, which work on the definition's values.
  definition->LoadFromFile();
  definitionStarted = true;
  // Only this bit stops the start; other bits in the result are ignored.
  if (definition->Validate() & definitions::kValidationFailed) {
    ReportErrorMessage(nullptr, Message::DefinitionIncomplete, path);
    // A minimised client starter is restored first, so that the user sees the definition opened
    // there to be completed.
    if (const HWND starter = GetClientStarterHandle(); IsIconic(starter)) ShowWindow(starter, SW_RESTORE);
    OpenInClientStarter(path);
    return false;
  }
  // The result is kept, not returned at once, so that temporary copies are removed after a failed
  // start too. A remote client's copy stays, because its path has only just been posted and the
  // client starter may not have read it yet.
  const bool started = StartDefinition(*definition, path);
  // The client starter leaves a temporary copy of a definition that it hands to the server under the same name.
  if (definition->GetType() != DefinitionType::RemoteClient)
    definitions::DeleteTemporaryDefinitions(StoredSetting(StringSetting::UserDirectory),
                                            std::string(base::StemOf(path)) + ".");
  return started;
}

bool DefinitionStarted() { return definitionStarted; }

void PrepareDefinitions() {
  const bool tcp = Usable(Transport::Tcp);
  // Kerberos is probed only when TCP is usable, since the && skips the probe otherwise.
  definitions::BuildStartMethodTable({.tcp = tcp, .decnet = Usable(Transport::DECnet)},
                                     tcp && definitions::ProbeKerberos());
  definitions::DeleteTemporaryDefinitions(StoredSetting(StringSetting::UserDirectory));
}

}  // namespace xserver
