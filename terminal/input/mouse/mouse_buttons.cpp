/*
 * Works out whether the left and right buttons are exchanged by asking several sources in turn.
 * GetMouseButtonLayout takes the user's registry value when there is one and the system metric
 * otherwise; if that gives no swap, it also asks the settings files. The readers return an empty
 * optional for "no word on it", which a caller can tell from a definite no. Nothing is cached, so
 * a change made while the program runs is seen by the next call.
 */
#include "terminal/input/mouse/mouse_buttons.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace terminal {
namespace {

constexpr char kMouseKeyTail[] = "\\Control Panel\\Microsoft Input Devices\\Mouse";
constexpr char kSharedUser[] = ".Default";
constexpr char kPrimaryButton[] = "PrimaryButton";
constexpr DWORD kSwappedInRegistry = 3;
constexpr UINT kSwappedInIni = 1;  // a value above this one
constexpr BYTE kMostSubAuthorities = 20;
constexpr char kDriverModule[] = "mouse.drv";
constexpr char kIniSection[] = "mouse";
// A bare name is looked up in the Windows directory; the second one starts at the root of the
// current drive.
constexpr const char* kIniFiles[] = {"mouse.ini", "\\mouse\\mouse.ini"};

bool IsWindowsNt() {
  OSVERSIONINFOA version{sizeof version};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExA(&version);
#pragma GCC diagnostic pop
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// The pattern must take exactly one unsigned long. The longest text made here, "-4294967295", has
// 11 characters and fits.
std::string Format(const char* pattern, unsigned long value) {
  char text[16];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// The driver's own settings file first, then the usual names; the first non-zero value decides.
std::optional<bool> ReadPrimaryButtonFromIni() {
  std::vector<std::string> files;
  if (HMODULE driver = GetModuleHandleA(kDriverModule)) {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(driver, path, sizeof path);
    std::string name(path, length);
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos && length > 0) {
      files.push_back(name.substr(0, dot) + ".ini");
    }
  }
  for (const char* file : kIniFiles) files.emplace_back(file);
  for (const std::string& file : files) {
    const UINT value = GetPrivateProfileIntA(kIniSection, kPrimaryButton, 0, file.c_str());
    if (value != 0) return value > kSwappedInIni;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> GetUserSidString() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::nullopt;
  DWORD size = 0;
  // This call is expected to fail; it is there to learn the size.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  const bool read = size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  if (!read) return std::nullopt;
  // The SID lies inside the buffer, so the buffer has to live until the text is finished.
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  if (!IsValidSid(sid)) return std::nullopt;
  const BYTE count = *GetSidSubAuthorityCount(sid);
  if (count >= kMostSubAuthorities) return std::nullopt;
  const SID_IDENTIFIER_AUTHORITY* authority = GetSidIdentifierAuthority(sid);
  std::string text = Format("S-%lu-", SID_REVISION);
  const BYTE* bytes = authority->Value;
  // The six bytes are one big-endian number. If it fits in 32 bits it is written in decimal, so 0,
  // 0, 0, 0, 0, 5 becomes "5"; a larger one is written as twelve hexadecimal digits.
  if (bytes[0] != 0 || bytes[1] != 0) {
    char wide[20];
    std::snprintf(wide, sizeof wide, "0x%02hx%02hx%02hx%02hx%02hx%02hx", static_cast<unsigned short>(bytes[0]),
                  static_cast<unsigned short>(bytes[1]), static_cast<unsigned short>(bytes[2]),
                  static_cast<unsigned short>(bytes[3]), static_cast<unsigned short>(bytes[4]),
                  static_cast<unsigned short>(bytes[5]));
    text += wide;
  } else {
    const unsigned long value = (static_cast<unsigned long>(bytes[2]) << 24) |
                                (static_cast<unsigned long>(bytes[3]) << 16) |
                                (static_cast<unsigned long>(bytes[4]) << 8) | bytes[5];
    text += Format("%lu", value);
  }
  for (BYTE i = 0; i < count; ++i) text += Format("-%lu", *GetSidSubAuthority(sid, i));
  return text;
}

std::optional<bool> ReadPrimaryButtonForUser() {
  std::string key = kSharedUser;
  if (IsWindowsNt()) {
    const auto sid = GetUserSidString();
    if (!sid) return std::nullopt;
    key = *sid;
  }
  key += kMouseKeyTail;
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_USERS, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) return std::nullopt;
  // Any value of four bytes counts, whatever type it was stored with.
  DWORD value = 0;
  DWORD size = sizeof value;
  // The size goes in as the room there is: a longer value fails, and a shorter one is refused by
  // the size check below.
  const LONG read = RegQueryValueExA(opened, kPrimaryButton, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(opened);
  if (read != ERROR_SUCCESS || size != sizeof value) return std::nullopt;
  return value == kSwappedInRegistry;
}

bool IsMouseSwapped() {
  // Tests whether there is an answer, not what it is: a registry value that says "not swapped"
  // keeps the metric from being asked.
  if (const auto swapped = ReadPrimaryButtonForUser()) return *swapped;
  return GetSystemMetrics(SM_SWAPBUTTON) != 0;
}

MouseButtonLayout GetMouseButtonLayout() {
  MouseButtonLayout layout;
  layout.swapped = IsMouseSwapped() || ReadPrimaryButtonFromIni().value_or(false);
  return layout;
}

}  // namespace terminal
