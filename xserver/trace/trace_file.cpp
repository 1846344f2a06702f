/*
 * Creates the trace file and hands it to the recorder together with a description of the system.
 * StartProtocolTrace opens the file, wraps it in a FileSink and passes it with the display facts
 * and two lookups of default settings to the overload that takes a sink. The facts are pairs of id
 * and text, drawn from supportInfo or its local substitute, from one active setting and from the
 * capabilities of the screen.
 */
#include <algorithm>
#include <cstdio>

#include "base/win/handles.h"
#include "base/win/module.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/trace/protocol_trace.h"
#include "xserver/trace/trace_link.h"

namespace xserver::trace {
namespace {

constexpr DWORD kWritePiece = 512;

class FileSink final : public TraceSink {
 public:
  explicit FileSink(win::Handle file) : file_(std::move(file)) {}
  bool Write(std::span<const uint8_t> bytes) override {
    while (!bytes.empty()) {
      // Larger blocks are split: 1300 bytes go out as 512, 512 and 276.
      const DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size(), kWritePiece));
      DWORD written = 0;
      // Zero bytes written counts as a failure, as the loop would otherwise never end.
      if (!WriteFile(file_, bytes.data(), piece, &written, nullptr) || written == 0) return false;
      // Moves on by what was really written, so a short write is continued with the rest.
      bytes = bytes.subspan(written);
    }
    return true;
  }
  // Releasing the handle first keeps the destructor from closing it a second time, and closing it
  // here lets the caller learn the result.
  bool Close() override { return CloseHandle(file_.Release()) != 0; }

 private:
  win::Handle file_;
};

std::string SystemText() {
  // The size member must be filled in before the call, or GetVersionExA fails.
  OSVERSIONINFOA version{sizeof version};
  if (!GetVersionExA(&version)) return "Windows";
  char text[160];
  std::snprintf(text, sizeof text, "Windows %s %lu.%lu (build %lu) %s",
                version.dwPlatformId == VER_PLATFORM_WIN32_NT ? "NT" : "95", version.dwMajorVersion,
                version.dwMinorVersion, version.dwBuildNumber, version.szCSDVersion);
  return text;
}

std::string ProcessorText() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  char text[96];
  std::snprintf(text, sizeof text, "architecture %u, level %u, %lu processors", system.wProcessorArchitecture,
                system.wProcessorLevel, system.dwNumberOfProcessors);
  return text;
}

std::string OwnSupportInfo(int fact) {
  switch (fact) {
    case 1:
      return win::FileVersionText(win::ModulePath(nullptr), "ProductVersion");
    case 2:
      return SystemText();
    case 3:
      return __DATE__ " " __TIME__;
    case 4:
      return ProcessorText();
    default:
      return {};
  }
}

// An installed supportInfo answers for every fact; the local answers serve only when there is
// none, and give empty text beyond 4.
std::string Support(int fact) { return supportInfo ? supportInfo(fact) : OwnSupportInfo(fact); }

std::vector<DisplayFact> CollectDisplayFacts() {
  std::vector<DisplayFact> facts;
  const auto add = [&facts](int id, std::string text) {
    facts.push_back({static_cast<uint16_t>(id), std::move(text)});
  };
  // The ids of the facts are not the numbers asked of Support: fact 1 takes answer 2, fact 2
  // answer 1, and facts 6 to 8 answers 5 to 7.
  add(1, Support(2));
  add(2, Support(1));
  add(19, Support(19));
  add(3, Support(3));
  add(5, Support(4));
  for (int id = 6; id <= 8; ++id) add(id, Support(id - 1));
  for (int id = 9; id <= 13; ++id) add(id, Support(id));
  add(39, std::to_string(ActiveSetting(Setting::DefaultVisualClass)));
  for (int id = 14; id <= 18; ++id) add(id, Support(id));
  const HDC screen = GetDC(nullptr);
  const auto cap = [screen](int index) { return GetDeviceCaps(screen, index); };
  const auto hex = [](int value) {
    char text[16];
    // Prints the low 16 bits with prefix and four digits, so 0x26 becomes 0x0026. Zero gets no
    // prefix and comes out as 000000.
    std::snprintf(text, sizeof text, "%#06hx", static_cast<unsigned short>(value));
    return std::string(text);
  };
  // The order fixes the ids, from 20 for HORZSIZE to 27 for PLANES, so a new entry must not go in
  // between.
  constexpr int kDecimalCaps[] = {HORZSIZE, VERTSIZE, HORZRES, VERTRES, LOGPIXELSX, LOGPIXELSY, BITSPIXEL, PLANES};
  int id = 20;
  for (const int index : kDecimalCaps) add(id++, std::to_string(cap(index)));
  const int bits = cap(BITSPIXEL);
  // The number of colours: 24 bits give 16777216 and 32 bits 4294967296. The shift stops at 63, as
  // a 64-bit value cannot be shifted further.
  add(28, bits < 31 ? std::to_string(1LL << bits) : std::to_string(1ULL << std::min(bits, 63)));
  add(30, std::to_string(cap(SIZEPALETTE)));
  add(31, std::to_string(cap(NUMRESERVED)));
  add(32, std::to_string(cap(COLORRES)));
  add(29, hex(cap(CLIPCAPS)));
  constexpr int kHexCaps[] = {RASTERCAPS, CURVECAPS, LINECAPS, POLYGONALCAPS, TEXTCAPS};
  // The five hexadecimal values take the ids 33 to 37, again by their order.
  id = 33;
  for (const int index : kHexCaps) add(id++, hex(cap(index)));
  ReleaseDC(nullptr, screen);
  return facts;
}

}  // namespace

bool StartProtocolTrace(const std::string& path, TraceStartFlags flags) {
  const DWORD attributes =
      FILE_ATTRIBUTE_NORMAL | (flags.Has(TraceStartFlag::WriteThrough) ? FILE_FLAG_WRITE_THROUGH : 0);
  // An existing file is emptied at this point. Other programs may read the trace while it is being
  // written, but not write to it.
  win::Handle file{
      CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, attributes, nullptr)};
  if (!file) {
    LogInformationMessage(Message::TraceFileFailed, path);
    return false;
  }
  const HCURSOR earlier = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  TraceStartInfo info{CollectDisplayFacts(), [](int id) { return traceLink.NumericDefault(Setting(id)); },
                      [](int id) { return traceLink.StringDefault(StringSetting(id)); }};
  // The sink owns the file from here on. The cursor is put back whether or not the start succeeds.
  const bool started = StartProtocolTrace(std::make_unique<FileSink>(std::move(file)), flags, info);
  SetCursor(earlier);
  return started;
}

}  // namespace xserver::trace
