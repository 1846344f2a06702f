// The host-session shell: one host session of the framework, served to other programs through automation.
#include <windows.h>

#include <memory>
#include <new>

#include "base/text.h"
#include "hostsession/companions/heap/object_heap.h"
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

// The exit code of a start that ends before the session is opened.
constexpr int kEarlyFailure = 1;

struct AppDeleter {
  void operator()(hostsession::shell::ShellApp* app) const {
    app->~ShellApp();
    q7heap::ObjectFree(app);
  }
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  if (const int registered = RegistrationSwitch(commandLine); registered >= 0) return registered;
  // The application object is made zero-filled, on the framework's object heap.
  void* room = q7heap::ObjectAllocate(sizeof(hostsession::shell::ShellApp));
  if (!room) return kEarlyFailure;
  const std::unique_ptr<hostsession::shell::ShellApp, AppDeleter> app{
      new (room) hostsession::shell::ShellApp(instance, previous, commandLine, show)};
  hostsession::shell::SetTheApp(app.get());
  const int code = app->Run();
  hostsession::shell::SetTheApp(nullptr);
  return code;
}
