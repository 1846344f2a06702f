#include "xserver/frontend/text/absolute_path.h"

#include <cctype>

#include "base/text.h"

namespace xserver {
namespace {

constexpr char kBackslash = '\\';

// Windows takes either separator.
bool IsSeparator(char c) { return c == kBackslash || c == '/'; }
bool IsLetterOrDigit(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool HasDrive(std::string_view path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

std::string Cut(std::string path) {
  if (path.size() > kLongestAbsolutePath) path.resize(kLongestAbsolutePath);
  return path;
}

}  // namespace

std::string MakeAbsolutePath(std::string_view path, std::string_view base, const CurrentFolders& current) {
  const bool unc = path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
  const bool rooted = HasDrive(path) && path.size() > 2 && IsSeparator(path[2]);
  if (path.size() <= 2 || unc || rooted) return Cut(std::string(path));
  if (HasDrive(path)) {
    const char drive = path[0];
    const std::string_view name = path.substr(2);
    if (const std::optional<std::string> folder = current.folderOf(drive)) {
      const std::string_view kept = base::TrimRight(*folder, "\\/");
      return Cut(std::string(kept) + kBackslash + std::string(name));
    }
    return Cut(base::Format("%c:%c%.*s", drive, kBackslash, static_cast<int>(name.size()), name.data()));
  }
  if (IsSeparator(path[0]) && IsLetterOrDigit(path[1]))
    return Cut(base::Format("%c:%.*s", current.drive(), static_cast<int>(path.size()), path.data()));
  return Cut(std::string(base) + std::string(path));
}

std::string ResolveUserPath(std::string_view path, std::string_view userDirectory, const CurrentFolders& current) {
  if (path.find(kUsersPathMarker) != std::string_view::npos) return std::string(path);
  return MakeAbsolutePath(path, userDirectory, current);
}

}  // namespace xserver
