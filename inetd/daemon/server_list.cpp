#include "inetd/daemon/server_list.h"

#include "base/nlr/language.h"
#include "base/win/module.h"
#include "inetd/common/suite_registry.h"
#include "inetd/daemon/events.h"
#include "inetd/resources/ids.h"

namespace inetd {
namespace {

std::string Text(UINT id) { return win::LoadText(nlr::GetResourceInstance(), id); }

// Of a value of the server list, with its terminator.
constexpr size_t kValueNameSize = 128;

ServerRecord SimpleServer(UINT nameId, const char* service, Protocol protocol, uint16_t port, const char* function,
                          uint32_t flags = 0) {
  return {nameId, service, protocol, ServerKind::Listener, port, "vqsimple.dll", {.connection = function}, flags};
}

// The library servers name their functions by a common prefix, and differ in only three of them.
struct LibraryFunctions {
  std::string prefix;
  const char* start;
  const char* stop;
  const char* statusView = nullptr;
};

ServerRecord LibraryServer(UINT nameId, const char* service, const char* library, const LibraryFunctions& names,
                           uint32_t flags = 1) {
  const std::string& prefix = names.prefix;
  const FunctionNames functions{.configure = prefix + "ConfigurationUI",
                                .activityLog = prefix + "ActivityLogUI",
                                .start = prefix + names.start,
                                .stop = prefix + names.stop,
                                .statusView = names.statusView ? prefix + names.statusView : "",
                                .query = prefix + "IsServerRunning",
                                .showWindow = prefix + "ShowWindow",
                                .hideWindow = prefix + "HideWindow",
                                .deleteWindow = prefix + "DeleteWindow"};
  return {nameId, service, Protocol::Tcp, ServerKind::Library, 0, library, functions, flags};
}

bool WriteDefaultServerList(const win::RegistryKey& key) {
  const ServerRecord defaults[] = {
      LibraryServer(IDS_FINGER, "fgr", "vqfgrsgu.dll", {"VqFingers", "StartServer", "StopServer"}),
      LibraryServer(IDS_FTP, "ftp", "vqftpsgu.dll",
                    {"VqFtps", "StartServer", "FlagServerToTerminateAskUser", "RealTimeUI"}),
      SimpleServer(IDS_IDENTIFICATION, "auth", Protocol::Tcp, 113, "Identification", 1),
      LibraryServer(IDS_LINE_PRINTER, "lpd", "vqlpdui.dll", {"VqLpd", "RunServer", "StopServer", "StatusUI"}),
      SimpleServer(IDS_TCP_CHARGEN, "chargen", Protocol::Tcp, 19, "TCPCharGen"),
      SimpleServer(IDS_TCP_DISCARD, "discard", Protocol::Tcp, 9, "TCPDiscard"),
      SimpleServer(IDS_TCP_ECHO, "echo", Protocol::Tcp, 7, "TCPecho"),
      SimpleServer(IDS_UDP_DISCARD, "discard", Protocol::Udp, 9, "UDPDiscard"),
      SimpleServer(IDS_UDP_ECHO, "echo", Protocol::Udp, 7, "UDPEcho"),
      LibraryServer(IDS_TFTP, "tftp", "vqtftp.dll", {"VqTftps", "StartServer", "StopServer", "StatusUI"}),
      LibraryServer(IDS_WEB, "web", "vqwebsgu.dll", {"VqWebs", "StartServer", "StopServer"}, 0),
  };
  for (const ServerRecord& record : defaults) {
    if (key.WriteBinary(Text(record.displayNameId), EncodeServerRecord(record))) continue;
    ReportError(Event::DefaultRecordFailed);
    return false;
  }
  return true;
}

bool IsServerUsable(const ServerRecord& record) {
  return ReadSuiteBool(Root::Machine, Text(IDS_SERVERS_ENABLED_KEY), record.serviceName, true) &&
         FindServerLibrary(record.libraryName);
}

ConfiguredServer Configure(const ServerRecord& record) {
  const std::string name = Text(record.displayNameId).substr(0, kDisplayNameSize - 1);
  return {record, name, ReadSuiteBool(Root::Machine, Text(IDS_STARTUP_TYPE_KEY), name, false)};
}

}  // namespace

std::vector<ConfiguredServer> LoadServerList() {
  const auto key =
      win::RegistryKey::Create(HKEY_LOCAL_MACHINE, SuiteRootPath() + Text(IDS_SERVER_LIST_KEY), KEY_ALL_ACCESS);
  if (!key) {
    ReportError(Event::ServerListKeyFailed);
    return {};
  }
  if (key.ValueNames().empty() && !WriteDefaultServerList(key)) {
    ReportError(Event::ServerListReadFailed);
    return {};
  }

  // A value that cannot be read as a record, or whose name is too long, ends the reading, and no server is loaded.
  std::vector<ConfiguredServer> servers;
  for (const std::string& name : key.ValueNames()) {
    const auto record = name.size() < kValueNameSize
                            ? DecodeServerRecord(key.ReadBinary(name).value_or(base::ByteVector{}))
                            : std::nullopt;
    if (!record) {
      ReportError(Event::ServerListReadFailed);
      return {};
    }
    if (servers.size() < kMaxServers && IsServerUsable(*record)) servers.push_back(Configure(*record));
  }
  return servers;
}

bool StoreStartType(const std::string& displayName, bool automatic) {
  return WriteSuiteBool(Root::Machine, Text(IDS_STARTUP_TYPE_KEY), displayName, automatic);
}

}  // namespace inetd
