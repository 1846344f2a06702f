/*
 * Turns the state of the machine and the running server into short texts, one for each fact
 * number. GetSupportInfo picks the helper for a fact; the log, the protocol trace's hook and the
 * two report builders ask it for their facts. The helpers read Windows, `transportStatus`, the
 * screen records and the settings at the time of the call, and this code keeps only the memory
 * facts of the last system report. Asking for an internet or DECnet address can also write a
 * setting, so such a query is not purely a read.
 */
#include "xserver/frontend/about/support_info.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/enums.h"
#include "base/path.h"
#include "base/text.h"
#include "base/win/module.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/core/dispatch/dispatch.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/report/report.h"
#include "xserver/core/transport/transport.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/frontend/about/local_time.h"
#include "xserver/frontend/platform/launch_program.h"
#include "xserver/frontend/program/free_resources.h"
#include "xserver/frontend/program/server_hooks.h"
#include "xserver/frontend/program/user_identity.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/trace/protocol_trace.h"

namespace xserver {
namespace {

constexpr int kKilobyte = 1024;
constexpr size_t kLongestFact = 261;                      // the room of a fact, its end included
constexpr Message kNoneShown = Message::NoSocketLibrary;  // "None"

struct TransportName {
  Transport transport;
  Message name;
};

// The order matters: both the counter columns and the names from BuildTransportNames follow this
// table, which is what keeps each count under its own transport.
constexpr TransportName kTransportNames[] = {
    {Transport::Tcp, Message::TransportTcpName},
    {Transport::DECnet, Message::TransportDecnetName},
    {Transport::Loopback, Message::TransportLoopbackName},
};

// The compiler's "Mmm dd yyyy" and "hh:mm:ss".
std::string BuildDateTime() {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The compiler pads a one-digit day with a blank, so the two characters at 4 can be " 5"; Trim
  // removes the blank before the number is parsed.
  const std::string_view date = __DATE__;
  const std::string_view time = __TIME__;
  const auto month = std::ranges::find_if(
      kMonths, [&](const char* name) { return base::EqualsIgnoringCase(name, date.substr(0, 3)); });
  const auto number = [](std::string_view text, int otherwise) {
    return base::ParseNumber(base::Trim(text)).value_or(otherwise);
  };
  // The position in kMonths counts from 0, so "Mar" at 2 becomes month 3. A name that is not found
  // gives position 12, which the remainder turns into 0 and so into month 1 instead of 13.
  return FormatBuildDateTime(number(date.substr(4, 2), 1), static_cast<int>(month - std::begin(kMonths)) % 12 + 1,
                             number(date.substr(7, 4), 2000), number(time.substr(0, 2), 0),
                             number(time.substr(3, 2), 0), number(time.substr(6, 2), 0))
      .text;
}

// Windows 98 reports itself as version 4.10 and later; Windows 95 as 4.0.
constexpr DWORD kFirstWindows98Minor = 10;
constexpr DWORD kLowBuildBits = 0xFFFF;  // Windows 95 and 98 keep their version in the high word

// Looks at the minor number alone, so the answer means something only when the platform is already
// known to be VER_PLATFORM_WIN32_WINDOWS; both callers test that first.
bool IsWindows98(const OSVERSIONINFOA& version) { return version.dwMinorVersion >= kFirstWindows98Minor; }

std::string SystemVersion() {
  // The structure's first member must hold its size before the call, or GetVersionExA fails. On
  // failure the fact is empty.
  OSVERSIONINFOA version{sizeof version};
  if (!GetVersionExA(&version)) return "";
  std::string build;
  Message name = Message::OtherWindowsBuild;
  switch (version.dwPlatformId) {
    case VER_PLATFORM_WIN32_NT:
      name = Message::WindowsNtBuild;
      build = std::to_string(version.dwBuildNumber);
      break;
    case VER_PLATFORM_WIN32_WINDOWS:
      name = IsWindows98(version) ? Message::Windows98Build : Message::Windows95Build;
      // A build number of 0x040A07CE carries version 4.10 in its high word; the mask leaves
      // 0x07CE, shown as 1998.
      build = std::to_string(version.dwBuildNumber & kLowBuildBits);
      break;
    default:
      build = std::to_string(version.dwBuildNumber & kLowBuildBits);
      break;
  }
  std::string text = FormatMessageString(name) + build;
  // On Windows NT this string names the installed service pack and is empty without one. It is
  // added for that platform only, after a colon.
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.szCSDVersion[0])
    text += std::string(": ") + version.szCSDVersion;
  return text + FormatMessageString(Message::WindowsVersionNumbers, static_cast<int>(version.dwMajorVersion),
                                    static_cast<int>(version.dwMinorVersion), build);
}

std::string ProductPlatform() {
  OSVERSIONINFOA version{sizeof version};
  if (GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
    return FormatMessageString(IsWindows98(version) ? Message::ProductPlatform98 : Message::ProductPlatform95);
  return FormatMessageString(Message::ProductPlatform);
}

constexpr DWORD kIntel386 = 386;
constexpr DWORD kIntel486 = 486;
constexpr DWORD kIntelPentium = 586;

std::string Processor() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  std::string text;
  // Only the Intel branch looks at the processor type. A type other than 386, 486 or 586 gets the
  // general Intel text, so a new value needs no change here to be reported.
  switch (GetProcessorKind()) {
    case ProcessorKind::Intel:
      text = FormatMessageString(system.dwProcessorType == kIntel386       ? Message::Processor386
                                 : system.dwProcessorType == kIntel486     ? Message::Processor486
                                 : system.dwProcessorType == kIntelPentium ? Message::ProcessorPentium
                                                                           : Message::ProcessorIntel);
      break;
    case ProcessorKind::Alpha:
      text = FormatMessageString(Message::ProcessorAlpha);
      // The level stands between the two parts of the Alpha text: 21064 adds " 21064", and 0 adds
      // nothing.
      if (system.wProcessorLevel != 0) text += base::Format(" %d", static_cast<int>(system.wProcessorLevel));
      text += FormatMessageString(Message::ProcessorAlphaEnd);
      break;
    default:
      text = FormatMessageString(Message::ProcessorOther);
      break;
  }
  if (system.dwNumberOfProcessors > 1)
    text += FormatMessageString(Message::ProcessorCount, static_cast<int>(system.dwNumberOfProcessors));
  return text;
}

std::string Transports() {
  std::string names;
  // Four blanks follow each name, the last one included, so a text that is not empty ends in
  // blanks.
  for (const auto& [transport, name] : kTransportNames)
    if (transportStatus.Enabled(transport)) names += FormatMessageString(name) + "    ";
  return names.empty() ? FormatMessageString(Message::TransportNoneName) : names;
}

// The host's own address is a setting too: the administration extension counts a client from it as local.
std::string KeptAs(StringSetting setting, std::string address) {
  // The setting is written only when the address has changed, so repeated reports do not store it
  // again. The active value and the stored one change together.
  if (ActiveSetting(setting) != address) {
    ActiveSetting(setting) = address;
    StoreSetting(setting, address);
  }
  return address;
}

std::string InternetAddress() {
  // Either of the two transports is enough for an address to be shown. With neither up, the
  // function returns before KeptAs, and the setting keeps its earlier address.
  if (!transportStatus.Enabled(Transport::Tcp) && !transportStatus.Enabled(Transport::Loopback))
    return FormatMessageString(Message::NoInternetAddress);
  // The most significant byte is printed first: a top byte of 0x7F makes the text begin with
  // "127.".
  const uint32_t address = transportStatus.internetAddress;
  return KeptAs(StringSetting::HostTcpAddress, base::Format("%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF,
                                                            (address >> 8) & 0xFF, address & 0xFF));
}

std::string Memory(bool available) {
  MEMORYSTATUSEX memory{sizeof memory};
  if (!GlobalMemoryStatusEx(&memory)) return "";
  // The byte counts are 64 bits wide and stay so through the division, so large memories are not
  // cut off: 8589934592 bytes become 8388608 kilobytes.
  const auto kilobytes = (available ? memory.ullAvailPhys : memory.ullTotalPhys) / kKilobyte;
  return FormatMessageString(Message::Kilobytes, static_cast<int64_t>(kilobytes));
}

std::string FreeResources(zttc32::ResourceKind kind) {
  const auto percent = FreeResourcesPercent(kind);
  // The number takes at least two places, so 7 reads " 7%". A percentage that could not be had
  // gives an empty text, not 0%.
  return percent ? base::Format("%2d%%", static_cast<int>(*percent)) : "";
}

std::string FreeMemory() {
  const auto bytes = FreeMemoryBytes();
  return bytes ? FormatMessageString(Message::Kilobytes, static_cast<int64_t>(*bytes / kKilobyte)) : "";
}

std::string DisplaySize() {
  // These two metrics measure the primary monitor; further monitors do not count.
  return FormatMessageString(Message::PixelSize, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

constexpr int kPseudoColor = 3;
constexpr int kMostSocketsShown = 64;
constexpr int kDeepestPaletteDisplay = 8;
constexpr int kDeepestDirectDepth = 23;  // beyond it the X screen's depth says more than the display's

// The display's own depth where it is one that X clients see as it is; else the X screen's.
std::string DisplayDepth() {
  // A display of 16 bits whose default visual is not PseudoColor reads "16". At 8 or 24 bits, or
  // with PseudoColor, the root depth of the X screen is given instead. A missing visual class
  // compares unequal to PseudoColor, so it does not rule out the display's own depth.
  const int display = gdiGetScreenDepth();
  if (display > kDeepestPaletteDisplay && display <= kDeepestDirectDepth &&
      gdiDefaultVisualClass() != VisualClass::PseudoColor)
    return std::to_string(display);
  // Both tests come before TheScreen() is read, so a question asked before there is a screen gets
  // "0".
  return std::to_string(ScreenWindow() && screenInfo.screen ? TheScreen().rootDepth : 0);
}

std::string DecnetAddress() {
  if (!transportStatus.Enabled(Transport::DECnet)) return FormatMessageString(Message::NoDecnetAddress);
  const unsigned address = transportStatus.decnetAddress;
  // The node takes the low ten bits and the area those above: 1029 is 1 * 1024 + 5 and reads
  // "1.5".
  return KeptAs(StringSetting::HostDecnetAddress, base::Format("%u.%u", address >> 10, address & 0x3FF));  // area, node
}

std::string MaxSockets() {
  // Without a sockets description the limit reads as none. Otherwise it is capped for display:
  // 2000 reads "64", while 32 stays "32".
  if (transportStatus.socketsDescription.empty()) return FormatMessageString(kNoneShown);
  return std::to_string(std::min(transportStatus.maxSockets, kMostSocketsShown));
}

// The class names are messages in the order of the class numbers.
std::string DefaultVisual() {
  // A missing class counts as StaticGray. PseudoColor on a display deeper than 8 bits is reported
  // as DirectColor. Otherwise the class number is an offset from the first name's message number:
  // class 3 on an 8-bit display takes the third message after VisualStaticGray, so those messages
  // must stay consecutive.
  const int visualClass = static_cast<int>(gdiDefaultVisualClass().value_or(VisualClass::StaticGray));
  if (gdiGetScreenDepth() > kDeepestPaletteDisplay && visualClass == kPseudoColor)
    return FormatMessageString(Message::VisualDirectColor);
  return FormatMessageString(static_cast<Message>(base::ToNumber(Message::VisualStaticGray) + visualClass));
}

constexpr char kVideoMapKey[] = "HARDWARE\\DEVICEMAP\\VIDEO";
constexpr char kFirstVideoDevice[] = "\\Device\\Video0";
constexpr char kServicesPart[] = "\\Services";
constexpr size_t kPastServices = 10;  // past "\Services\", where the driver's key follows
constexpr char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services";

std::optional<std::string> RegistryText(HKEY root, const std::string& key, const char* value) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return std::nullopt;
  char text[kLongestFact] = "";
  // One byte is held back because a registry string may be stored without its terminator; after
  // the call `size` is the number of bytes read, and the zero goes there. A value that does not
  // fit makes the query fail, and the caller gets nothing instead of a shortened text.
  DWORD size = sizeof text - 1;
  DWORD type = 0;
  const LONG result = RegQueryValueExA(opened, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  // Closed before the result is examined, so that the key is released on the failing paths too.
  RegCloseKey(opened);
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_MULTI_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  text[std::min<size_t>(size, sizeof text - 1)] = '\0';
  return std::string(text);  // of a list, the first name
}

// The first video device names the registry key of its driver; the driver's key says which display drivers it
// installed.
std::string GetDisplayDriverName() {
  // For example, a device value ending in "\Services\vga\Device0" leads to the key
  // "SYSTEM\CurrentControlSet\Services\vga\Device0". Whatever control set the value itself names
  // is dropped in favour of the current one.
  const auto device = RegistryText(HKEY_LOCAL_MACHINE, kVideoMapKey, kFirstVideoDevice);
  const size_t services = device ? device->find(kServicesPart) : std::string::npos;
  // The length test keeps the start of substr inside the string, since a start past the end
  // throws. A value that ends in "\Services" fails it and gives the unknown-driver text.
  if (services != std::string::npos && services + kPastServices <= device->size()) {
    const std::string driverKey = std::string(kServicesKey) + "\\" + device->substr(services + kPastServices);
    if (const auto name = RegistryText(HKEY_LOCAL_MACHINE, driverKey, "InstalledDisplayDrivers")) return *name;
  }
  return FormatMessageString(Message::DisplayDriverUnknown);
}

std::string DisplayDriver() {
  const bool nt = GetWindowsPlatform() == WindowsPlatform::NT;
  std::string name;
  if (nt) {
    name = GetDisplayDriverName();
  } else {
    char driver[kLongestFact] = "";
    // An ini file named without a path is looked for in the Windows directory; a missing entry
    // gives an empty name.
    GetPrivateProfileStringA("boot.description", "display.drv", "", driver, sizeof driver, "system.ini");
    name = driver;
  }
  const HDC screen = GetDC(nullptr);
  const int version = GetDeviceCaps(screen, DRIVERVERSION);
  ReleaseDC(nullptr, screen);
  std::string versionText;
  // Off Windows NT, both parts are hexadecimal: 0x0400 gives "4.0 ", its last part padded to two
  // places. On NT the last part is decimal: 0x4003 gives "4.0.3 " from the top digit, the next
  // digit and the low byte, while 0x0351, with no top digit, gives "3.81".
  if (!nt)
    versionText = base::Format("%x.%-2x", version / 256, version & 0xFF);
  else if (version / 4096 != 0)
    versionText = base::Format("%x.%x.%-2d", version / 4096, (version / 256) & 0xF, version & 0xFF);
  else
    versionText = base::Format("%x.%-2d", version / 256, version & 0xFF);
  // Within the fact's room: the separator only where the version fits after it.
  const std::string separator = FormatMessageString(Message::DriverVersionSeparator);
  // The strict comparison leaves a place for the terminator. A name of 256 characters with "3.81"
  // makes 260, so the version is added but a separator no longer fits; at 257 the name stands
  // alone.
  if (name.size() + versionText.size() < kLongestFact) {
    if (name.size() + separator.size() + versionText.size() < kLongestFact) name += separator;
    name += versionText;
  }
  return name;
}

std::string ScreenSize() {
  // The X screen has a size worth showing only in screen window mode, and the two further tests
  // keep TheScreen() from being read before it exists.
  if (!ScreenWindowMode() || !ScreenWindow() || !screenInfo.screen) return FormatMessageString(kNoneShown);
  return FormatMessageString(Message::PixelSize, TheScreen().width, TheScreen().height);
}

}  // namespace

std::string GetSupportInfo(SupportFact fact) {
  switch (fact) {
    case SupportFact::ProductVersion:
      return FormatMessageString(Message::VersionFormat, "7", "00");
    case SupportFact::ProductTitle:
      return FormatMessageString(Message::Caption) + ProductPlatform();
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
    case SupportFact::Build:
      return win::FileVersionText(win::ModulePath(nullptr), "FileVersion");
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
    case SupportFact::FreeGdiResources:
      return FreeResources(zttc32::kGdiResources);
    case SupportFact::FreeUserResources:
      return FreeResources(zttc32::kUserResources);
    case SupportFact::FreeMemory:
      return FreeMemory();
  }
  // Reached by a number outside the enumeration, such as 8. The trace hook makes a SupportFact of
  // whatever int it is given, so this end must stay.
  return "";
}

namespace {

struct LoggedFact {
  SupportFact fact;
  Message message;
};

constexpr LoggedFact kStartingFacts[] = {
    {SupportFact::ProductTitle, Message::TraceFactProduct},
    {SupportFact::ProductVersion, Message::TraceFactVersion},
    {SupportFact::Build, Message::TraceFactBuild},
    {SupportFact::BuildDate, Message::TraceFactBuildDate},
};

constexpr LoggedFact kRunningFacts[] = {
    {SupportFact::Processor, Message::TraceFactProcessor},
    {SupportFact::SystemVersion, Message::TraceFactSystemVersion},
    {SupportFact::DisplayDriver, Message::TraceFactDisplayDriver},
    {SupportFact::DisplaySize, Message::TraceFactDisplaySize},
    {SupportFact::DisplayDepth, Message::TraceFactXScreenDepth},
    {SupportFact::SocketsDescription, Message::TraceFactSockets},
    {SupportFact::Transports, Message::TraceFactTransports},
    {SupportFact::InternetAddress, Message::TraceFactTcpAddress},
    {SupportFact::DecnetAddress, Message::TraceFactDecnetAddress},
    {SupportFact::MaxSockets, Message::TraceFactMostSockets},
};

}  // namespace

void LogStartingFacts() {
  for (const auto& [fact, message] : kStartingFacts) LogInformationMessage(message, GetSupportInfo(fact));
}

void LogRunningFacts() {
  LogInformationMessage(Message::ServerRunning, GetSupportInfo(SupportFact::BuildDate));
  for (const auto& [fact, message] : kRunningFacts) {
    // Only the display driver is dropped when its text is empty. Another fact without text still
    // gets its line, so a query that failed can be seen in the log.
    const std::string text = GetSupportInfo(fact);
    // A display driver that names itself with nothing is left out.
    if (!text.empty() || fact != SupportFact::DisplayDriver) LogInformationMessage(message, text);
  }
}

void InstallSupportInfo() {
  trace::supportInfo = [](int fact) { return GetSupportInfo(SupportFact{fact}); };
}

namespace {

// A value of the report holds no "|", which ends a line, and no tab, which ends a column.
std::string ReportValue(std::string_view text) {
  std::string value{text};
  // Each separator is replaced by one blank, so the length stays the same: "a|b" becomes "a b".
  // Without this, a value from outside could split a line or add a column.
  for (char& c : value)
    if (c == '|' || c == '\t') c = ' ';
  return value;
}

// Lines of a label and a value, each line after the first preceded by "|".
class ReportText {
 public:
  // Only the value is cleaned. The label goes in as its message has it, so a message used as a
  // label must hold neither "|" nor a tab.
  ReportText& Line(Message label, std::string_view value) {
    return Raw(FormatMessageString(label) + '\t' + ReportValue(value));
  }
  ReportText& Line(Message label, SupportFact fact) { return Line(label, GetSupportInfo(fact)); }
  // A line whose tabs are its own.
  ReportText& Raw(const std::string& line) {
    if (!text_.empty()) text_ += '|';
    text_ += line;
    return *this;
  }
  // Moves the text out of the builder, so this is the last call on a report.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

struct TransportSockets {
  Transport transport;
  Message label;
};

constexpr TransportSockets kTransportSockets[] = {
    {Transport::Tcp, Message::LabelTcpSockets},
    {Transport::DECnet, Message::LabelDecnetSockets},
    {Transport::Loopback, Message::LabelLoopbackSockets},
};

// Who runs the server, when its settings are kept per user: the user, and the name of the profile.
void AddIdentityLines(ReportText& report) {
  // Without a user there are no identity lines at all; with a user but no profile file, the user's
  // line stands alone.
  const std::string& user = IdentifiedUser();
  if (user.empty()) return;
  report.Line(Message::LabelUser, user);
  const std::string profile{base::FileNameOf(UserProfileFile())};
  if (profile.empty()) return;
  // The search runs on a lower-case copy but the cut is made in the original, so "Desk.INI" gives
  // "Desk". If ".ini" is not found, the whole name stays.
  report.Line(Message::LabelProfile, profile.substr(0, base::ToLower(profile).find(".ini")));
}

// Counts the terminator, so ReadMemoryFacts keeps at most 24 characters of each fact.
constexpr size_t kMemoryFactRoom = 25;
// Empty until BuildSystemReport first runs, and replaced by each later run. Comparing it with
// ReadMemoryFacts shows whether the displayed figures are out of date.
std::vector<std::string> shownMemoryFacts;  // those of the last system report

}  // namespace

std::string BuildNetworkReport() {
  ReportText report;
  const bool tcp = transportStatus.Enabled(Transport::Tcp);
  if (tcp) report.Line(Message::LabelInternetAddress, SupportFact::InternetAddress);
  if (transportStatus.Enabled(Transport::DECnet)) report.Line(Message::LabelDecnetAddress, SupportFact::DecnetAddress);
  report.Line(Message::LabelTransports, SupportFact::Transports);
  for (const auto& [transport, label] : kTransportSockets) {
    if (transportStatus.Enabled(transport))
      report.Line(label, FormatMessageString(transportStatus.libraryName[base::ToNumber(transport)]));
  }
  if (tcp) {
    // Windows Sockets may describe itself in two lines; the second goes below the first.
    const std::string description = GetSupportInfo(SupportFact::SocketsDescription);
    // With "A\r\nB\r\nC", `end` is 1 and `second` is 3, so "A" goes beside the label, "B" below
    // it, and "C" is left out. With a single line, `end` is npos: the first substr takes it all,
    // and the second search finds nothing.
    const size_t end = description.find_first_of("\r\n");
    report.Line(Message::LabelSockets, description.substr(0, end));
    const size_t second = description.find_first_not_of("\r\n", end);
    if (second != std::string::npos) {
      const std::string rest = description.substr(second);
      // The leading tab is an empty label, which puts the text in the value column. Raw does not
      // clean its line, hence the explicit ReportValue.
      report.Raw('\t' + ReportValue(rest.substr(0, rest.find_first_of("\r\n"))));
    }
  }
  if (!transportStatus.socketsDescription.empty()) report.Line(Message::LabelMostSockets, SupportFact::MaxSockets);
  return report.Take();
}

std::vector<std::string> ReadMemoryFacts() {
  // BuildSystemReport picks these facts by position, so a change of order here must be made there
  // too.
  static constexpr SupportFact kNtFacts[] = {SupportFact::TotalMemory, SupportFact::AvailableMemory};
  static constexpr SupportFact kWindows95Facts[] = {SupportFact::FreeMemory, SupportFact::FreeGdiResources,
                                                    SupportFact::FreeUserResources};
  const bool nt = GetWindowsPlatform() == WindowsPlatform::NT;
  std::vector<std::string> facts;
  for (const SupportFact fact :
       nt ? std::span<const SupportFact>(kNtFacts) : std::span<const SupportFact>(kWindows95Facts))
    facts.push_back(GetSupportInfo(fact).substr(0, kMemoryFactRoom - 1));
  return facts;
}

const std::vector<std::string>& ShownMemoryFacts() { return shownMemoryFacts; }

std::string BuildSystemReport() {
  // Read once, so that the figures in the report and those kept for ShownMemoryFacts are the same.
  std::vector<std::string> memory = ReadMemoryFacts();
  ReportText report;
  report.Line(Message::LabelUserDirectory, SupportFact::UserDirectory);
  const std::optional<std::string> area = ztctrl::SettingsAreaForSupport();
  const std::string& configuration = ztctrl::CurrentConfiguration();
  // With a settings area the value reads as area, backslash and configuration; without one it is
  // the configuration alone.
  report.Line(Message::LabelSettings,
              area ? base::Format("%s\\%s", area->c_str(), configuration.c_str()) : configuration);
  AddIdentityLines(report);
  report.Line(Message::LabelDisplayDriver, SupportFact::DisplayDriver);
  report.Line(Message::LabelDefaultVisual, SupportFact::DefaultVisual);
  report.Line(Message::LabelDepth, SupportFact::DisplayDepth);
  if (ScreenWindowMode()) report.Line(Message::LabelScreenSize, SupportFact::ScreenSize);
  report.Line(Message::LabelWindowMode,
              FormatMessageString(ScreenWindowMode() ? Message::ScreenWindowWindowMode : Message::DesktopWindowMode));
  // The window manager's kind is itself a message number, so the cast is enough to get its name.
  report.Line(Message::LabelWindowManager, FormatMessageString(static_cast<Message>(desktop.wmKind)));
  report.Line(Message::LabelProcessor, SupportFact::Processor);
  if (GetWindowsPlatform() == WindowsPlatform::NT) {
    report.Line(Message::LabelTotalMemory, memory[0]);
    report.Line(Message::LabelAvailableMemory, memory[1]);
  } else {
    report.Line(Message::LabelFreeGdiResources, memory[1]);
    report.Line(Message::LabelFreeUserResources, memory[2]);
    // Free memory comes first in the facts but last in the report, so the indexes here run 1, 2,
    // 0.
    report.Line(Message::LabelFreeMemory, memory[0] + FormatMessageString(Message::FreeMemoryNote));
  }
  // Must come after the lines above, which still read `memory`; the move takes its contents away.
  shownMemoryFacts = std::move(memory);
  report.Line(Message::LabelSystem, SupportFact::SystemVersion);
  return report.Take();
}

std::string BuildNetworkCounterLines() {
  using Count = int TransportCounters::*;
  // Pointers to members let one loop read a different counter for each line; a further counter
  // needs only a further entry here.
  constexpr std::pair<Message, Count> kCounterLines[] = {
      {Message::LabelOpenSockets, &TransportCounters::openSockets},
      {Message::LabelOpenConnections, &TransportCounters::openConnections},
      {Message::LabelAcceptedConnections, &TransportCounters::accepted},
  };
  // The two blanks form the first line, and each counter line then brings its own "|". With two
  // transports up the text is two blanks, then "|", a label, a tab, a count, a tab and a count,
  // and so on.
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
  // Skips the same transports as BuildNetworkCounterLines and keeps the same order, so the nth
  // name belongs to the nth count. With no transport up the result is empty.
  for (const auto& [transport, name] : kTransportNames) {
    if (!transportStatus.Enabled(transport)) continue;
    if (!names.empty()) names += '|';
    names += FormatMessageString(name);
  }
  return names;
}

}  // namespace xserver
