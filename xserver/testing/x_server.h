// A running X server for one test, on a display of its own and with a user directory of its own.
//
//   XServer server{{.numbers = {{Setting::ScreenWindowMode, 1}}}};
//   XClient client = server.Connect();
//   EXPECT_EQ(server.Run("xdpyinfo").status, 0);
#pragma once

#include <map>
#include <memory>

#include "testing/desktop.h"
#include "testing/host_process.h"
#include "xserver/core/settings/setting_table.h"
#include "xserver/testing/raw_client.h"
#include "xserver/testing/x_client.h"

namespace testing {

using xserver::Setting;
using xserver::StringSetting;

// The buttons of the server's message boxes, for Desktop::AnswerMessageBox.
enum XServerButton { kXOk = 32700, kXCancel = 32701, kXYes = 32705, kXNo = 32706 };

struct XServerOptions {
  std::map<Setting, int> numbers;
  std::map<StringSetting, std::string> strings;
  std::map<std::string, std::string> files;  // put into the user directory
  std::string arguments;
  bool start = true;  // otherwise the test calls Start
};

class XServer {
 public:
  explicit XServer(const XServerOptions& options = {});

  // Starts the program; only WaitUntilReady waits for it.
  void Start(const std::string& arguments = {});
  void WaitUntilReady() const;

  // Stores a setting. The server loads most of them only at a start or a reset.
  static void Set(Setting id, int value);
  static void Set(StringSetting id, const std::string& value);
  static std::optional<std::string> Stored(int id);
  // Writes this server's display, address and user directory into another configuration's key, such as
  // HKLM\Software\Vantorel\X\Configurations\office, for a start that takes that configuration.
  void WriteSettingsInto(const std::string& key) const;

  int Port() const { return port_; }
  // As DISPLAY wants it.
  std::string DisplayName() const;

  XClient Connect() const { return XClient{DisplayName()}; }
  RawClient ConnectRaw(base::ByteOrder order = base::ByteOrder::Little) const;

  // A bash command with DISPLAY set, and with an XAUTHORITY in the user directory.
  CommandResult Run(const std::string& command) const;
  std::unique_ptr<HostProcess> StartClient(const std::string& command) const;

  // Resets the server, agreeing to close any clients, and waits for the next generation.
  void Reset() const;
  Window CommandWindow() const;
  // The client starter's window, once the server has linked itself to it and takes its requests.
  static Window LinkedClientStarter();
  // The Windows window of the top-level X window with this title.
  static Window TopLevel(const std::string& title);

  std::string Log() const;
  const TempFolder& UserDirectory() const { return desktop_.Folder(); }
  const Desktop& TheDesktop() const { return desktop_; }
  const Program& Process() const { return program_; }

 private:
  std::string WithEnvironment(const std::string& command) const;

  Desktop desktop_;
  int port_;
  Program program_;
};

}  // namespace testing
