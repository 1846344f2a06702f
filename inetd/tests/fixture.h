// Configuring a daemon, starting it and watching it, for its tests and its benchmark.
#pragma once

#include <map>

#include "base/vqevent/report.h"
#include "inetd/common/server_record.h"
#include "inetd/common/status_area.h"
#include "inetd/common/suite_registry.h"
#include "inetd/resources/ids.h"
#include "testing/desktop.h"
#include "testing/tcp.h"

namespace inetd {

class DaemonFixture {
 public:
  DaemonFixture() { DeleteFileA(vqevent::LogFilePath().c_str()); }

  static win::RegistryKey ServerList() {
    return win::RegistryKey::Create(HKEY_LOCAL_MACHINE, "Software\\Vantorel\\Server Manager\\Server List");
  }

  // The daemon's texts for the numbers of the display names that the tests give. A number without a text gives an
  // empty name.
  static std::string DisplayName(uint32_t id) {
    static const std::map<uint32_t, std::string> names{
        {IDS_FINGER, "Finger Server"}, {IDS_TCP_ECHO, "TCP Echo Server"}, {IDS_WEB, "Web Server"}};
    const auto found = names.find(id);
    return found == names.end() ? "" : found->second;
  }

  // Servers are numbered in the order of their names. The start type goes by the display name.
  static void AddServer(const std::string& name, const ServerRecord& record, bool automatic = true) {
    ServerList().WriteBinary(name, EncodeServerRecord(record));
    WriteSuiteBool(Root::Machine, "Server Manager\\Startup Type", DisplayName(record.displayNameId), automatic);
  }

  // Returns the port.
  static int AddListener(const std::string& name, const std::string& function, Protocol protocol = Protocol::Tcp,
                         const std::string& library = "vqsimple.dll", int port = testing::FreePort(),
                         uint32_t displayNameId = 0) {
    AddServer(name, {.displayNameId = displayNameId,
                     .serviceName = "unknown-" + name,
                     .protocol = protocol,
                     .port = static_cast<uint16_t>(port),
                     .libraryName = library,
                     .functions = {.connection = function}});
    return port;
  }

  testing::Program StartDaemon() const {
    const testing::Program daemon = desktop.Start("VQINETD.exe", kStartedByManager);
    testing::WaitFor([] { return StatusView{}.Post(kRefreshRequest); }, "the daemon");
    return daemon;
  }

  // Returns when the daemon has carried it out.
  static void Ask(Request request, WPARAM index, LPARAM argument = 0) {
    const StatusView status;
    testing::Window{status->configurationWindow}.Send(request, index, argument);
  }

  static bool IsStopped(size_t index) {
    const StatusView status;
    return status->servers[index].stopped;
  }

  static bool Reported(int event) {
    const std::string log = testing::ReadFileText(vqevent::LogFilePath()).value_or("");
    return log.find(" 29/" + std::to_string(event) + ' ') != log.npos;
  }

  static bool Echoes(testing::TcpConnection& line) { return line.Send("hi") && line.Receive(2) == "hi"; }

  testing::Desktop desktop;
};

}  // namespace inetd
