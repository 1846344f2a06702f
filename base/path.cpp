#include "base/path.h"

#include <algorithm>

#include "base/text.h"

namespace base {
namespace {

bool IsSlash(char c) { return c == '\\' || c == '/'; }
bool HasDrive(std::string_view path) { return path.size() >= 2 && IsLetter(path[0]) && path[1] == ':'; }

// Windows opens a device for these names in any folder and with any extension.
bool NamesDevice(std::string_view name) {
  const std::string stem = ToUpper(TrimRight(name.substr(0, name.find('.')), " "));
  // The superscript digits one, two and three of the ANSI code page count as digits here.
  constexpr std::string_view kSuperscripts = "\xB9\xB2\xB3";
  if (stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")))
    return IsDigit(stem[3]) || kSuperscripts.find(stem[3]) != kSuperscripts.npos;
  constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};
  return std::ranges::count(kDevices, stem) > 0;
}

}  // namespace

std::string_view FileNameOf(std::string_view path) {
  if (HasDrive(path)) path.remove_prefix(2);
  return path.substr(path.find_last_of("\\/") + 1);
}

std::string_view FolderOf(std::string_view path) {
  path.remove_suffix(FileNameOf(path).size());
  const size_t rootLength = HasDrive(path) ? 3 : 1;
  if (path.size() > rootLength) path.remove_suffix(1);
  return path;
}

std::string_view StemOf(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  return name.substr(0, name.rfind('.'));
}

std::string_view StripFileExtension(std::string_view name) {
  constexpr size_t kDotFromEnd = 4;
  if (name.size() < kDotFromEnd || name[name.size() - kDotFromEnd] != '.') return name;
  return name.substr(0, name.size() - kDotFromEnd);
}

std::string_view ExtensionOf(std::string_view path) { return FileNameOf(path).substr(StemOf(path).size()); }

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path{folder};
  if (!path.empty() && !IsSlash(path.back())) path += '\\';
  return path.append(name);
}

bool IsAbsolutePath(std::string_view path) { return HasDrive(path) || (!path.empty() && IsSlash(path[0])); }

std::string SafeFileName(std::string_view remoteName) {
  // Windows drops trailing dots and blanks itself, which would turn ".. " into the parent folder.
  std::string name{TrimRight(remoteName.substr(remoteName.find_last_of("\\/") + 1), ". ")};
  constexpr std::string_view kForbidden = "<>:\"|?*";
  for (char& c : name)
    if (static_cast<unsigned char>(c) < ' ' || kForbidden.find(c) != kForbidden.npos) c = '_';
  if (name.empty() || NamesDevice(name)) name.insert(0, "_");
  return name;
}

}  // namespace base
