#include "xserver/companions/definitions/path_parts.h"

#include <windows.h>

#include <cstdlib>

#include "base/win/files.h"
#include "base/win/handles.h"

namespace xserver::definitions {
namespace {

constexpr size_t kLongestPart = 260;

}  // namespace

bool FileExistsOrCreatable(const std::string& path) {
  if (path.empty()) return false;
  if (win::FileExists(path)) return true;
  const win::Handle trial{CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr)};
  return trial.Get() != nullptr;
}

std::string PathParts::Cut(const std::string& text) { return text.substr(0, kLongestPart); }

void PathParts::Clear() { *this = PathParts(); }

void PathParts::SetPath(const std::string& path) {
  if (path.empty()) return Clear();
  Split(win::FullPath(path));
}

void PathParts::Split(const std::string& path) {
  char drive[_MAX_DRIVE] = "", directory[_MAX_DIR] = "", name[_MAX_FNAME] = "", extension[_MAX_EXT] = "";
  _splitpath(path.c_str(), drive, directory, name, extension);
  full_ = Cut(path);
  drive_ = drive;
  directory_ = directory;
  name_ = name;
  extension_ = extension;
}

void PathParts::SetNameAndExtensionFrom(const std::string& path) {
  PathParts other;
  other.Split(path);
  name_ = other.name_;
  extension_ = other.extension_;
}

void PathParts::SetFolder(const std::string& folder) {
  std::string text = folder;
  if (!text.empty() && text.back() != '\\' && text.back() != '/') text += '\\';
  PathParts other;
  other.Split(text);
  drive_ = other.drive_;
  directory_ = other.directory_;
}

void PathParts::SetExtension(const std::string& extension) {
  extension_ = Cut(extension.empty() || extension.front() == '.' ? extension : "." + extension);
}

std::string PathParts::FullPath() const { return drive_ + directory_ + name_ + extension_; }

std::string PathParts::NameWithExtension() const { return name_ + extension_; }

std::string PathParts::Folder() const {
  std::string folder = drive_ + directory_;
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}

bool PathParts::Exists() const { return win::FileExists(FullPath()); }

}  // namespace xserver::definitions
