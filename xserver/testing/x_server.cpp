#include "xserver/testing/x_server.h"

#include <algorithm>
#include <stdexcept>

namespace testing {
namespace {

constexpr char kSettingsKey[] = "HKCU\\Software\\Vantorel\\X\\Configurations\\Default";
constexpr int kFirstDisplayPort = 6000;
constexpr int kResetCommand = 0x60;

size_t Occurrences(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

XServer::XServer(const XServerOptions& options) : port_(FreePort()) {
  WriteSettingsInto(kSettingsKey);
  for (const auto& [id, value] : options.numbers) Set(id, value);
  for (const auto& [id, value] : options.strings) Set(id, value);
  for (const auto& [name, contents] : options.files) UserDirectory().Write(name, contents);
  if (!options.start) return;
  Start(options.arguments);
  WaitUntilReady();
}

void XServer::Start(const std::string& arguments) {
  // The first two keep the client starter from coming up.
  program_ = desktop_.Start("ZT.exe", "-nfcs -nm " + arguments);
}

// A connection that is refused for its protocol version proves the request loop, and counts as no client.
void XServer::WaitUntilReady() const {
  std::optional<TcpConnection> probe;
  const auto answers = [&] {
    if (const auto code = program_.ExitCode())
      throw std::runtime_error{"the X server ended with " + std::to_string(*code) + "; its log:\n" + Log()};
    if (!probe && (probe = TcpConnection::TryConnect(port_))) probe->Send(std::string("l\0\0\0\0\0\0\0\0\0\0\0", 12));
    return probe && !probe->ReceiveSome(Duration{20}).empty();
  };
  WaitFor(answers, "the X server to answer");
}

void XServer::Set(Setting id, int value) {
  Desktop::WriteRegistry(kSettingsKey, std::to_string(static_cast<int>(id)), static_cast<uint32_t>(value));
}

void XServer::Set(StringSetting id, const std::string& value) {
  Desktop::WriteRegistry(kSettingsKey, std::to_string(static_cast<int>(id)), value);
}

void XServer::WriteSettingsInto(const std::string& key) const {
  const auto name = [](auto id) { return std::to_string(static_cast<int>(id)); };
  Desktop::WriteRegistry(key, name(Setting::DisplayNumber), static_cast<uint32_t>(port_ - kFirstDisplayPort));
  Desktop::WriteRegistry(key, name(Setting::BindAnyAddress), 0u);
  Desktop::WriteRegistry(key, name(StringSetting::LocalTcpAddress), "127.0.0.1");
  Desktop::WriteRegistry(key, name(Setting::DisableSplash), 1u);
  Desktop::WriteRegistry(key, name(StringSetting::UserDirectory), UserDirectory().WindowsPath());
}

std::optional<std::string> XServer::Stored(int id) { return Desktop::ReadRegistry(kSettingsKey, std::to_string(id)); }

std::string XServer::DisplayName() const { return "127.0.0.1:" + std::to_string(port_ - kFirstDisplayPort); }

RawClient XServer::ConnectRaw(base::ByteOrder order) const {
  RawClient client{port_, order};
  const SetupAnswer answer = client.SetUp();
  if (!answer.Accepted()) throw std::runtime_error{"the X server refused a client: " + answer.Reason()};
  return client;
}

std::string XServer::WithEnvironment(const std::string& command) const {
  return "export DISPLAY=" + DisplayName() + " XAUTHORITY=" + ShellQuote(UserDirectory().Path("Xauthority")) + "\n" +
         command;
}

CommandResult XServer::Run(const std::string& command) const { return RunCommand(WithEnvironment(command)); }

std::unique_ptr<HostProcess> XServer::StartClient(const std::string& command) const {
  return std::make_unique<HostProcess>(WithEnvironment(command));
}

void XServer::Reset() const {
  const auto resets = [&] { return Occurrences(Log(), "(ZT2001)"); };
  const size_t before = resets();
  CommandWindow().Post(kWmSysCommand, kResetCommand);
  WaitFor([&] { return resets() > before || Desktop::MessageBoxText(); }, "the X server to reset");
  if (resets() == before) Desktop::AnswerMessageBox(kXYes);
  WaitFor([&] { return resets() > before; }, "the X server to reset");
  WaitUntilReady();
}

Window XServer::CommandWindow() const {
  return Desktop::WaitForWindow({.className = "ZTCommandClass", .hiddenToo = true});
}

Window XServer::LinkedClientStarter() {
  constexpr int kStarterLog = 1;
  const Window starter = Desktop::WaitForWindow({.className = "ZTStartClass", .hiddenToo = true});
  WaitFor(
      [&] {
        const auto notes = starter.Child({.id = kStarterLog, .hiddenToo = true}).Items();
        return std::ranges::any_of(
            notes, [](const std::string& note) { return note.find("takes the requests") != std::string::npos; });
      },
      "the server's link to the client starter");
  return starter;
}

Window XServer::TopLevel(const std::string& title) { return Desktop::WaitForWindow({"ZTClientClass", title}); }

std::string XServer::Log() const { return UserDirectory().Read("ZT.LOG").value_or(""); }

}  // namespace testing
