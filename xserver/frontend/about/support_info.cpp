#include "xserver/frontend/about/support_info.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "base/enums.h"
#include "base/path.h"
#include "base/text.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/report/report.h"
#include "xserver/core/transport/transport.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/frontend/about/local_time.h"
#include "xserver/frontend/program/user_identity.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/trace/protocol_trace.h"

namespace xserver {
namespace {

constexpr int kKilobyte = 1024;

struct ReportLine {
  Message label;
  SupportFact fact;
};

constexpr ReportLine kNetworkLines[] = {
    {Message::LabelInternetAddress, SupportFact::InternetAddress},
    {Message::LabelTransports, SupportFact::Transports},
    {Message::LabelSockets, SupportFact::SocketsDescription},
    {Message::LabelClients, SupportFact::ConnectedClients},
};

constexpr ReportLine kSystemLines[] = {
    {Message::LabelUserDirectory, SupportFact::UserDirectory},
    {Message::LabelScreenSize, SupportFact::DisplaySize},
    {Message::LabelDepth, SupportFact::DisplayDepth},
    {Message::LabelProcessor, SupportFact::Processor},
    {Message::LabelTotalMemory, SupportFact::TotalMemory},
    {Message::LabelAvailableMemory, SupportFact::AvailableMemory},
    {Message::LabelSystem, SupportFact::SystemVersion},
};

struct TransportName {
  Transport transport;
  Message name;
};

constexpr TransportName kTransportNames[] = {
    {Transport::Tcp, Message::TransportTcpName},
    {Transport::DECnet, Message::TransportDecnetName},
    {Transport::Loopback, Message::TransportLoopbackName},
};

// The compiler's "Mmm dd yyyy" and "hh:mm:ss".
std::string BuildDateTime() {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::string_view date = __DATE__;
  const std::string_view time = __TIME__;
  const auto month = std::ranges::find_if(
      kMonths, [&](const char* name) { return base::EqualsIgnoringCase(name, date.substr(0, 3)); });
  const auto number = [](std::string_view text, int otherwise) {
    return base::ParseNumber(base::Trim(text)).value_or(otherwise);
  };
  return FormatBuildDateTime(number(date.substr(4, 2), 1), static_cast<int>(month - std::begin(kMonths)) % 12 + 1,
                             number(date.substr(7, 4), 2000), number(time.substr(0, 2), 0),
                             number(time.substr(3, 2), 0), number(time.substr(6, 2), 0));
}

std::string SystemVersion() {
  OSVERSIONINFOA version{sizeof version};
  if (!GetVersionExA(&version)) return "";
  std::string text = FormatMessageString(Message::WindowsNtBuild) + std::to_string(version.dwBuildNumber);
  if (version.szCSDVersion[0]) text += std::string(": ") + version.szCSDVersion;
  return text + FormatMessageString(Message::WindowsVersionNumbers, static_cast<int>(version.dwMajorVersion),
                                    static_cast<int>(version.dwMinorVersion));
}

std::string Processor() {
  SYSTEM_INFO system{};
  GetNativeSystemInfo(&system);
  const bool intel = system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
                     system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL;
  std::string text = FormatMessageString(intel ? Message::ProcessorIntel : Message::ProcessorOther);
  if (system.dwNumberOfProcessors > 1)
    text += FormatMessageString(Message::ProcessorCount, static_cast<int>(system.dwNumberOfProcessors));
  return text;
}

std::string Transports() {
  std::string names;
  for (const auto& [transport, name] : kTransportNames)
    if (transportStatus.Enabled(transport)) names += FormatMessageString(name) + "    ";
  return names.empty() ? FormatMessageString(Message::TransportNoneName) : std::string(base::TrimRight(names));
}

// The host's own address is a setting too: the administration extension counts a client from it as local.
std::string KeptAs(StringSetting setting, std::string address) {
  if (ActiveSetting(setting) != address) {
    ActiveSetting(setting) = address;
    StoreSetting(setting, address);
  }
  return address;
}

std::string InternetAddress() {
  if (!transportStatus.Enabled(Transport::Tcp) && !transportStatus.Enabled(Transport::Loopback))
    return FormatMessageString(Message::NoInternetAddress);
  const uint32_t address = transportStatus.internetAddress;
  return KeptAs(StringSetting::HostTcpAddress, base::Format("%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF,
                                                            (address >> 8) & 0xFF, address & 0xFF));
}

std::string Memory(bool available) {
  MEMORYSTATUSEX memory{sizeof memory};
  if (!GlobalMemoryStatusEx(&memory)) return "";
  const auto kilobytes = (available ? memory.ullAvailPhys : memory.ullTotalPhys) / kKilobyte;
  return FormatMessageString(Message::Kilobytes, static_cast<int64_t>(kilobytes));
}

std::string DisplaySize() {
  return FormatMessageString(Message::PixelSize, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

std::string DisplayDepth() {
  const HDC screen = GetDC(nullptr);
  const int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  ReleaseDC(nullptr, screen);
  return std::to_string(depth);
}

constexpr int kPseudoColor = 3;
constexpr int kMostSocketsShown = 64;
constexpr int kDeepestPaletteDisplay = 8;

std::string DecnetAddress() {
  if (!transportStatus.Enabled(Transport::DECnet)) return FormatMessageString(Message::NoDecnetAddress);
  const unsigned address = transportStatus.decnetAddress;
  return KeptAs(StringSetting::HostDecnetAddress, base::Format("%u.%u", address >> 10, address & 0x3FF));  // area, node
}

std::string MaxSockets() {
  if (transportStatus.socketsDescription.empty()) return FormatMessageString(Message::NoSocketLibrary);
  return std::to_string(std::min(transportStatus.maxSockets, kMostSocketsShown));
}

std::string DefaultVisual() {
  const int visualClass = static_cast<int>(gdiDefaultVisualClass());
  if (gdiGetScreenDepth() > kDeepestPaletteDisplay && visualClass == kPseudoColor)
    return FormatMessageString(Message::PseudoColorOnTrueColor);
  return FormatMessageString(Message::VisualClassName, visualClass);
}

std::string DisplayDriver() {
  DISPLAY_DEVICEA device{.cb = sizeof device};
  std::string name = EnumDisplayDevicesA(nullptr, 0, &device, 0) ? device.DeviceString : "";
  const HDC screen = GetDC(nullptr);
  const int version = GetDeviceCaps(screen, DRIVERVERSION);
  ReleaseDC(nullptr, screen);
  const std::string versionText =
      version / 4096 != 0 ? base::Format("%x.%x.%-2d", version / 4096, (version / 256) & 0xF, version & 0xFF)
                          : base::Format("%x.%-2d", version / 256, version & 0xFF);
  return name + FormatMessageString(Message::DriverVersionSeparator) + versionText;
}

std::string ScreenSize() {
  if (!ScreenWindowMode() || !ScreenWindow() || !screenInfo.screen)
    return FormatMessageString(Message::NoSocketLibrary);
  return FormatMessageString(Message::PixelSize, TheScreen().width, TheScreen().height);
}

std::string Report(std::span<const ReportLine> lines) {
  std::string report;
  for (const auto& [label, fact] : lines) {
    if (!report.empty()) report += '|';
    report += FormatMessageString(label) + '\t' + GetSupportInfo(fact);
  }
  return report;
}

}  // namespace

std::string GetSupportInfo(SupportFact fact) {
  switch (fact) {
    case SupportFact::ProductVersion:
      return FormatMessageString(Message::VersionFormat, "7", "00");
    case SupportFact::ProductTitle:
      return FormatMessageString(Message::Caption) + FormatMessageString(Message::ProductPlatform);
    case SupportFact::BuildDate:
      return BuildDateTime();
    case SupportFact::Processor:
      return Processor();
    case SupportFact::SystemVersion:
      return SystemVersion();
    case SupportFact::InternetAddress:
      return InternetAddress();
    case SupportFact::DecnetAddress:
      return DecnetAddress();
    case SupportFact::MaxSockets:
      return MaxSockets();
    case SupportFact::DefaultVisual:
      return DefaultVisual();
    case SupportFact::DisplayDriver:
      return DisplayDriver();
    case SupportFact::ScreenSize:
      return ScreenSize();
    case SupportFact::WindowMode:
      return FormatMessageString(ScreenWindowMode() ? Message::ScreenWindowModeName : Message::DesktopModeName);
    case SupportFact::Transports:
      return Transports();
    case SupportFact::SocketsDescription:
      return transportStatus.socketsDescription.empty() ? FormatMessageString(Message::NoSocketsDescription)
                                                        : transportStatus.socketsDescription;
    case SupportFact::ConnectedClients:
      return std::to_string(clientTable.nClients);
    case SupportFact::DisplaySize:
      return DisplaySize();
    case SupportFact::DisplayDepth:
      return DisplayDepth();
    case SupportFact::UserDirectory:
      return ztctrl::GetString(StringSetting::UserDirectory);
    case SupportFact::TotalMemory:
    case SupportFact::AvailableMemory:
      return Memory(fact == SupportFact::AvailableMemory);
  }
  return "";
}

void InstallSupportInfo() {
  trace::supportInfo = [](int fact) { return GetSupportInfo(SupportFact{fact}); };
}

std::string BuildNetworkReport() { return Report(kNetworkLines); }

namespace {

// A value of the report holds no "|", which ends a line, and no tab, which ends a column.
std::string ReportValue(std::string_view text) {
  std::string value{text};
  for (char& c : value)
    if (c == '|' || c == '\t') c = ' ';
  return value;
}

// Who runs the server, when its settings are kept per user: the user, and the name of the profile.
std::string IdentityLines() {
  const std::string& user = IdentifiedUser();
  if (user.empty()) return "";
  std::string lines = '|' + FormatMessageString(Message::LabelUser) + '\t' + ReportValue(user);
  const std::string profile{base::FileNameOf(UserProfileFile())};
  if (profile.empty()) return lines;
  const size_t extension = base::ToLower(profile).find(".ini");
  return lines + '|' + FormatMessageString(Message::LabelProfile) + '\t' + ReportValue(profile.substr(0, extension));
}

}  // namespace

std::string BuildSystemReport() {
  const std::span<const ReportLine> lines{kSystemLines};
  return Report(lines.first(1)) + IdentityLines() + '|' + Report(lines.subspan(1));
}

std::string BuildNetworkCounterLines() {
  using Count = int TransportCounters::*;
  constexpr std::pair<Message, Count> kCounterLines[] = {
      {Message::LabelOpenSockets, &TransportCounters::openSockets},
      {Message::LabelOpenConnections, &TransportCounters::openConnections},
      {Message::LabelAcceptedConnections, &TransportCounters::accepted},
  };
  std::string text = "  ";
  for (const auto& [label, count] : kCounterLines) {
    text += '|' + FormatMessageString(label);
    for (const auto& [transport, name] : kTransportNames)
      if (transportStatus.Enabled(transport)) text += base::Format("\t%d", transportStatus.Counters(transport).*count);
  }
  return text;
}

std::string BuildTransportNames() {
  std::string names;
  for (const auto& [transport, name] : kTransportNames) {
    if (!transportStatus.Enabled(transport)) continue;
    if (!names.empty()) names += '|';
    names += FormatMessageString(name);
  }
  return names;
}

}  // namespace xserver
