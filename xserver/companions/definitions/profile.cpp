/*
 * Passes the stored path and section to Windows on each read and write, holding no file handle in
 * between. Opening tests and records a path, while the section is set apart from it and directs
 * all later calls.
 */
#include "xserver/companions/definitions/profile.h"

#include <windows.h>

#include "base/win/files.h"
#include "xserver/companions/definitions/path_parts.h"

namespace xserver::definitions {

// The section is recorded only with a usable path, so a profile that fails to open here keeps both
// texts empty.
Profile::Profile(const std::string& path, const std::string& section) {
  if (!path.empty() && FileExistsOrCreatable(path)) {
    Open(path);
    section_ = section;
  }
}

Profile::Profile(const std::string& path) : Profile(path, kCurrentSection) { section_ = kCurrentSection; }

Profile::Profile(const DefinitionPersist& other)
    : opened_(true), path_(other.GetFileName()), section_(other.GetSection()) {}

bool Profile::Exists() const { return win::FileExists(path_); }

bool Profile::Open(const std::string& path) {
  if (path.empty()) return false;
  const bool usable = FileExistsOrCreatable(path);
  if (usable) {
    path_ = path;
    opened_ = true;
  }
  return usable;
}

int32_t Profile::GetIntDefault(const char* key, int16_t fallback) const {
  return static_cast<int32_t>(GetPrivateProfileIntA(section_.c_str(), key, fallback, path_.c_str()));
}

bool Profile::WriteInt(const char* key, int32_t value) {
  return WritePrivateProfileStringA(section_.c_str(), key, std::to_string(value).c_str(), path_.c_str());
}

// The returned length leaves out the final zero, so the resize drops the unused rest of the buffer
// but keeps the zeros between key names. The default size of 261 yields at most 260 characters.
std::string Profile::GetStringDefault(const char* key, const char* fallback, int16_t size) const {
  if (size <= 0) return "";
  std::string text(static_cast<size_t>(size), '\0');
  const DWORD length =
      GetPrivateProfileStringA(section_.c_str(), key, fallback, text.data(), static_cast<DWORD>(size), path_.c_str());
  text.resize(length);
  return text;
}

bool Profile::WriteString(const char* key, const std::optional<std::string>& text) {
  return WritePrivateProfileStringA(section_.c_str(), key, text ? text->c_str() : nullptr, path_.c_str());
}

}  // namespace xserver::definitions
