// The host-session shell: one host session of the framework, served to other programs through automation.
#include <windows.h>

#include <memory>

#include "base/text.h"
#include "hostsession/shell/app/shell_app.h"
#include "hostsession/shell/program/registration.h"

namespace {

// The standard switches of a local COM server, which register it and end.
int RegistrationSwitch(const char* commandLine) {
  const std::string_view line = base::Trim(commandLine ? commandLine : "");
  if (base::EqualsIgnoringCase(line, "/RegServer") || base::EqualsIgnoringCase(line, "-RegServer")) {
    return hostsession::shell::RegisterSessionServer() ? 0 : 1;
  }
  if (base::EqualsIgnoringCase(line, "/UnregServer") || base::EqualsIgnoringCase(line, "-UnregServer")) {
    return hostsession::shell::UnregisterSessionServer() ? 0 : 1;
  }
  return -1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  if (const int registered = RegistrationSwitch(commandLine); registered >= 0) return registered;
  auto app = std::make_unique<hostsession::shell::ShellApp>(instance, previous, commandLine, show);
  hostsession::shell::SetTheApp(app.get());
  const int code = app->Run();
  hostsession::shell::SetTheApp(nullptr);
  return code;
}
