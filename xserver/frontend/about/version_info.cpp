/*
 * Reads the version resource of a file into a VersionInfo. ReadFileVersion loads the whole
 * resource into one block, copies the fixed part, takes the first translation listed, and uses it
 * to look up each named text. A file without a resource gives nothing, while a resource without a
 * translation gives the fixed part alone.
 */
#include "xserver/frontend/about/version_info.h"

#include <vector>

#include "base/text.h"

namespace xserver {
namespace {

struct Translation {
  WORD language;
  WORD codePage;
};

std::string QueryText(const std::vector<char>& block, const Translation& translation, const char* key) {
  // Language 0x0409 with code page 0x04B0 looks under "040904b0"; both numbers need all four
  // digits.
  const std::string path =
      base::Format("\\StringFileInfo\\%04x%04x\\%s", translation.language, translation.codePage, key);
  char* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) || !text) return "";
  // The text lies inside `block`, so it is copied out; strnlen stops at the terminator, or at
  // `length` if there is none.
  return std::string(text, strnlen(text, length));
}

struct VersionText {
  const char* key;
  std::string VersionInfo::*text;
};

constexpr VersionText kVersionTexts[] = {
    {"Comments", &VersionInfo::comments},
    {"CompanyName", &VersionInfo::companyName},
    {"FileDescription", &VersionInfo::fileDescription},
    {"FileVersion", &VersionInfo::fileVersion},
    {"InternalName", &VersionInfo::internalName},
    {"LegalCopyright", &VersionInfo::legalCopyright},
    {"LegalTrademarks", &VersionInfo::legalTrademarks},
    {"OriginalFilename", &VersionInfo::originalFilename},
    {"PrivateBuild", &VersionInfo::privateBuild},
    {"ProductName", &VersionInfo::productName},
    {"ProductVersion", &VersionInfo::productVersion},
    {"SpecialBuild", &VersionInfo::specialBuild},
};

}  // namespace

bool HasVersionResource(const std::string& path) {
  DWORD ignored = 0;
  return GetFileVersionInfoSizeA(path.c_str(), &ignored) != 0;
}

std::optional<VersionInfo> ReadFileVersion(const std::string& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<char> block(size);
  if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return std::nullopt;
  VersionInfo info;
  void* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueA(block.data(), "\\", &fixed, &length) && fixed && length >= sizeof info.fixed)
    memcpy(&info.fixed, fixed, sizeof info.fixed);
  void* translations = nullptr;
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translations, &length) || !translations ||
      length < sizeof(Translation))
    return info;
  Translation translation;
  // Further translations in the list are ignored.
  memcpy(&translation, translations, sizeof translation);
  info.language = translation.language;
  info.codePage = translation.codePage;
  for (const auto& [key, text] : kVersionTexts) info.*text = QueryText(block, translation, key);
  return info;
}

std::string FormatFileVersion(const VS_FIXEDFILEINFO& fixed) {
  if (fixed.dwFileVersionMS == 0 && fixed.dwFileVersionLS == 0) return "";
  // The lowest word is not shown: 0x00070005 and 0x000C0003 give "7.05.12".
  return base::Format("%d.%02d.%d", HIWORD(fixed.dwFileVersionMS), LOWORD(fixed.dwFileVersionMS),
                      HIWORD(fixed.dwFileVersionLS));
}

}  // namespace xserver
