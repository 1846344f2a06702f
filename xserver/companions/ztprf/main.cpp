// ztprf: the performance tuner. For each drawing choice of the server it times the drawing that the choice affects,
// once with the choice off and once on, in an X window of its own, and keeps the faster value in the settings.
// "-d :N" names the display, "-h FILE" the help file and "-f" the first start.
#include <winsock2.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/command_line.h"
#include "base/text.h"
#include "base/win/socket.h"
#include "xserver/companions/lumwm/display/x_display.h"
#include "xserver/companions/lumwm/wire/x_connection.h"
#include "xserver/companions/settings_dialog/settings_dialog_messages.h"
#include "xserver/companions/ztctrl/settings_store.h"

namespace {

using lumwm::XConnection;
using lumwm::XId;
using xserver::Setting;

constexpr char kTitle[] = "Vantorel X Performance Tuner";
constexpr char kCommandWindowClass[] = "ZTCommandClass";
constexpr uint32_t kStringType = 31;
constexpr uint32_t kWmName = 39;
constexpr uint16_t kWidth = 400;
constexpr uint16_t kHeight = 300;
constexpr int kRuns = 3;
constexpr int kShapes = 400;
constexpr int kExitTuned = 0;
constexpr int kExitNoDisplay = 3;
constexpr int kExitNoServer = 4;

enum WindowAttribute : uint32_t { kBackPixel = 1u << 1, kOverrideRedirect = 1u << 9 };
enum GcValue : uint32_t { kGcForeground = 1u << 2, kGcLineWidth = 1u << 4 };

enum class Drawing { Lines, Circles, Ellipses };

struct Choice {
  Setting setting;
  Drawing drawing;
  const char* name;
};

constexpr Choice kChoices[] = {
    {Setting::GdiLines, Drawing::Lines, "lines"},
    {Setting::GdiCircles, Drawing::Circles, "circles"},
    {Setting::GdiEllipses, Drawing::Ellipses, "ellipses"},
};

// The server takes the new value at once, as from its settings dialog's drawing page.
void ApplyToServer(HWND server, Setting setting, int32_t value) {
  ztctrl::SetNumeric(setting, value);
  SendMessageA(server, xserver::kSettingsPageShown, static_cast<WPARAM>(xserver::SettingsPage::Drawing), 0);
  SendMessageA(server, xserver::kSettingsApplied, static_cast<WPARAM>(setting), 0);
  SendMessageA(server, xserver::kSettingsPageLeft, 0, 0);
  SendMessageA(server, xserver::kSettingsEnded, 0, 0);
}

void Draw(XConnection& x, XId window, XId gc, Drawing drawing) {
  if (drawing == Drawing::Lines) {
    std::vector<XConnection::Segment> segments;
    for (int i = 0; i < kShapes; ++i)
      segments.push_back({static_cast<int16_t>(i % kWidth), 0, static_cast<int16_t>(kWidth - i % kWidth),
                          static_cast<int16_t>(kHeight - 1)});
    x.PolySegment(window, gc, segments);
    return;
  }
  std::vector<XConnection::Arc> arcs;
  for (int i = 0; i < kShapes; ++i) {
    const auto size = static_cast<uint16_t>(20 + i % 200);
    const auto height = drawing == Drawing::Circles ? size : static_cast<uint16_t>(size / 2 + 5);
    arcs.push_back({static_cast<int16_t>(i % 150), static_cast<int16_t>(i % 80), size, height, 0, 360 * 64});
  }
  x.PolyArc(window, gc, arcs);
}

double SecondsFor(XConnection& x, XId window, XId gc, Drawing drawing) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  double best = INFINITY;
  for (int run = 0; run < kRuns; ++run) {
    QueryPerformanceCounter(&start);
    Draw(x, window, gc, drawing);
    x.Sync();
    QueryPerformanceCounter(&end);
    best = std::min(best, static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
  }
  return best;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  int displayNumber = 0;
  const std::vector<std::string> arguments = base::SplitCommandLine(commandLine);
  for (size_t index = 0; index + 1 < arguments.size(); ++index) {
    if (arguments[index] != "-d") continue;
    const std::string_view text = arguments[index + 1];
    displayNumber = base::ParseNumber(text.substr(text.rfind(':') + 1)).value_or(-1);
  }
  const HWND server = FindWindowA(kCommandWindowClass, nullptr);
  if (!server) return kExitNoServer;
  const win::Winsock winsock;
  const std::unique_ptr<lumwm::XDisplay> display =
      displayNumber < 0 ? nullptr : lumwm::OpenDisplay("127.0.0.1", displayNumber);
  if (!display) return kExitNoDisplay;
  XConnection& x = display->x;
  const XId window = x.NewId();
  x.CreateInputOutputWindow(window, x.Root(), 20, 20, kWidth, kHeight, kBackPixel | kOverrideRedirect,
                            {x.WhitePixel(), 1});
  x.ChangeProperty(window, kWmName, kStringType, kTitle);
  x.MapWindow(window);
  const XId gc = x.NewId();
  x.CreateGC(gc, window, kGcForeground | kGcLineWidth, {x.BlackPixel(), 0});
  x.Sync();
  for (const Choice& choice : kChoices) {
    double seconds[2];
    for (const int32_t value : {0, 1}) {
      ApplyToServer(server, choice.setting, value);
      seconds[value] = SecondsFor(x, window, gc, choice.drawing);
    }
    ApplyToServer(server, choice.setting, seconds[1] < seconds[0] ? 1 : 0);
  }
  x.DestroyWindow(window);
  x.Sync();
  return kExitTuned;
}
