// lumwm: the X server's local window manager. It manages the display that "-d :N" names until the server writes
// "(end)" to the root window's LUMWM_EXECUTE property.
#include <winsock2.h>

#include <string>

#include "base/command_line.h"
#include "base/text.h"
#include "base/win/socket.h"
#include "xserver/companions/lumwm/display/x_display.h"
#include "xserver/companions/lumwm/frame_manager.h"

namespace {

constexpr int kExitEnded = 0;
constexpr int kExitAnotherManager = 2;
constexpr int kExitNoDisplay = 3;

struct Target {
  std::string host = "127.0.0.1";
  int display = 0;
};

// ":N", "HOST:N" or "HOST:N.S"; "::N" names DECnet, which is reached here as the local host.
std::optional<Target> ParseDisplay(std::string_view text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  Target target;
  const std::string_view host = base::TrimRight(text.substr(0, colon), ":");
  if (!host.empty()) target.host = std::string(host);
  std::string_view number = text.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  const auto display = base::ParseNumber(number);
  if (!display || *display < 0) return std::nullopt;
  target.display = *display;
  return target;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  const std::vector<std::string> arguments = base::SplitCommandLine(commandLine);
  std::optional<Target> target = Target{};
  for (size_t index = 0; index + 1 < arguments.size(); ++index)
    if (arguments[index] == "-d") target = ParseDisplay(arguments[index + 1]);
  if (!target) return kExitNoDisplay;
  const win::Winsock winsock;
  const std::unique_ptr<lumwm::XDisplay> display = lumwm::OpenDisplay(target->host, target->display);
  if (!display) return kExitNoDisplay;
  switch (lumwm::FrameManager{display->x}.Run()) {
    case lumwm::RunResult::Ended:
      return kExitEnded;
    case lumwm::RunResult::AnotherManagerRuns:
      return kExitAnotherManager;
    default:
      return kExitNoDisplay;
  }
}
