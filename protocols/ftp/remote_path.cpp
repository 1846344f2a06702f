/*
 * Joins and splits server paths by the form of the text alone, with no knowledge of the server.
 * Small predicates tell DOS and VMS forms apart, and whatever fits neither is treated as a UNIX
 * path. Splitting builds its levels by repeated joining, so both directions share one set of
 * rules.
 */
#include "protocols/ftp/remote_path.h"

#include "protocols/ftp/words.h"

namespace ftp {
namespace {

constexpr std::string_view kVmsRoot = "000000";

bool IsDosPath(std::string_view path) {
  const bool drive =
      path.size() >= 3 && base::IsLetter(path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  return drive || path.starts_with('\\');
}

// Where the directory of a VMS path opens.
std::size_t VmsBracket(std::string_view path) {
  // A slash rules VMS out, so "/pub/[x]" stays a UNIX path. Otherwise the bracket must open the
  // path or follow a colon, and must be closed.
  if (path.find('/') != path.npos) return path.npos;
  const auto open = path.find('[');
  const bool atStart = open == 0 || (open != path.npos && path[open - 1] == ':');
  return atStart && path.find(']', open) != path.npos ? open : path.npos;
}

bool IsVmsDirectory(std::string_view path) { return path.ends_with(']') && VmsBracket(path) != path.npos; }

char SeparatorOf(std::string_view path) { return IsDosPath(path) && path.find('/') == path.npos ? '\\' : '/'; }

bool IsAbsolute(std::string_view name, std::string_view directory) {
  // A DOS or VMS name counts as absolute only under a directory of the same form, since elsewhere
  // it may be an ordinary file name.
  return directory.empty() || name.starts_with('/') || (IsDosPath(directory) && IsDosPath(name)) ||
         (IsVmsDirectory(directory) && VmsBracket(name) != name.npos);
}

std::vector<PathLevel> SplitVmsPath(std::string_view path) {
  const auto inside = VmsBracket(path) + 1;
  const std::string root = std::string{path.substr(0, inside)} + std::string{kVmsRoot} + ']';
  std::vector<PathLevel> levels{{root, root}};
  for (const std::string_view name : base::SplitWords(path.substr(inside), ".]")) {
    // The root level is already there, so "D:[000000.A]" gives the same levels as "D:[A]".
    if (name != kVmsRoot) levels.push_back({JoinRemotePath(levels.back().path, name), std::string{name}});
  }
  return levels;
}

}  // namespace

std::string JoinRemotePath(std::string_view directory, std::string_view name) {
  if (IsAbsolute(name, directory) || !IsVmsDirectory(directory)) return JoinRemoteFile(directory, name);
  std::string path{directory.substr(0, directory.size() - 1)};
  // The root's placeholder gives way to the first real name: "D:[000000]" and "A" make "D:[A]",
  // while "D:[A]" and "B" make "D:[A.B]".
  if (const auto inside = VmsBracket(directory) + 1; path.substr(inside) == kVmsRoot) {
    path.resize(inside);
  } else {
    path += '.';
  }
  return path.append(name) + ']';
}

std::string JoinRemoteFile(std::string_view directory, std::string_view name) {
  if (IsAbsolute(name, directory)) return std::string{name};
  std::string path{directory};
  const char separator = SeparatorOf(directory);
  if (!IsVmsDirectory(directory) && !directory.ends_with(separator)) path += separator;
  return path.append(name);
}

std::vector<PathLevel> SplitRemotePath(std::string_view path) {
  if (IsVmsDirectory(path)) return SplitVmsPath(path);
  const char separator = SeparatorOf(path);
  const auto firstSeparator = path.find(separator);
  // The root keeps its separator, as in "/" or "C:\". A path without a separator is a single
  // level.
  const std::string root{firstSeparator == path.npos ? path : path.substr(0, firstSeparator + 1)};
  if (root.empty()) return {};
  std::vector<PathLevel> levels{{root, root}};
  for (const std::string_view name : base::SplitWords(path.substr(root.size()), {&separator, 1}))
    levels.push_back({JoinRemotePath(levels.back().path, name), std::string{name}});
  return levels;
}

RemoteFile SplitRemoteFile(std::string_view path) {
  const auto bracket = VmsBracket(path);
  // A bracket at the very start may belong to a plain name such as "[draft] a.txt", so a device
  // must precede it.
  const bool vms = bracket != path.npos && bracket > 0;
  const auto last = path.rfind(vms ? ']' : SeparatorOf(path));
  if (last == path.npos) return {"", std::string{path}};
  // Dropping the separator of "/a" or "C:\a" would leave "" or "C:", which no longer name the
  // root.
  const bool keepSeparator = vms || last == 0 || path[last - 1] == ':';
  return {std::string{path.substr(0, last + (keepSeparator ? 1 : 0))}, std::string{path.substr(last + 1)}};
}

}  // namespace ftp
