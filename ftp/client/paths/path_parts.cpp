#include "ftp/client/paths/path_parts.h"

#include <windows.h>

#include <winnetwk.h>

namespace ftp {
namespace {

constexpr int kShareBackslashes = 4;

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// The positions just after each separator beyond `from`, stepping over double-byte characters.
size_t AfterLastSeparator(std::string_view path, size_t from) {
  size_t after = std::string_view::npos;
  for (size_t i = from; i < path.size(); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (IsSeparator(path[i])) after = i + 1;
  }
  return after;
}

// Whether the last character is a backslash of its own, not the trail byte of a double-byte one.
bool EndsWithBackslash(std::string_view path) {
  bool last = false;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
      ++i;
      last = false;
      continue;
    }
    last = path[i] == '\\';
  }
  return last;
}

}  // namespace

std::optional<std::string> GetFullDirectory(const char* directory) {
  char current[MAX_PATH] = "";
  if (directory && *directory) {
    char earlier[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, earlier);
    if (!SetCurrentDirectoryA(directory)) return std::nullopt;
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, current);
    SetCurrentDirectoryA(earlier);
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
  } else {
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, current);
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
  }
  std::string full = current;
  if (EndsWithBackslash(full)) return full;
  // The backslash must fit too.
  if (full.size() + 1 >= MAX_PATH) return std::nullopt;
  return full + '\\';
}

std::optional<std::string> GetCurrentDirectoryWithSlash() { return GetFullDirectory(nullptr); }

size_t GetPathRoot(std::string_view path, std::string* root, std::string* mapped) {
  if (path.size() < 2) return 0;
  if (path[1] == ':') {
    if (root) *root = std::string{path.substr(0, 2)};
    return 2;
  }
  if (path.substr(0, 2) == "\\\\") {
    size_t i = 0;
    int backslashes = 0;
    for (; i < path.size() && backslashes < kShareBackslashes; ++i) backslashes += path[i] == '\\';
    if (backslashes < 3) return 0;
    const size_t end = backslashes == kShareBackslashes ? i - 1 : path.size();
    const std::string candidate{path.substr(0, end)};
    if (!root && !mapped) return end;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      const std::string drive = std::string{letter} + ":";
      if (GetDriveTypeA((drive + "\\").c_str()) != DRIVE_REMOTE) continue;
      char connection[MAX_PATH] = "";
      DWORD size = MAX_PATH;
      if (WNetGetConnectionA(drive.c_str(), connection, &size) != NO_ERROR) continue;
      if (lstrcmpiA(connection, candidate.c_str()) != 0) continue;
      const std::string lower = std::string{static_cast<char>(letter - 'A' + 'a')} + ":";
      if (root) *root = lower;
      if (mapped) *mapped = lower + std::string{path.substr(end)};
      return end;
    }
    if (root) *root = candidate;
    return end;
  }
  if (root) {
    const std::string current = GetCurrentDirectoryWithSlash().value_or("");
    const size_t own = GetPathRoot(current, nullptr, nullptr);
    *root = current.substr(0, own);
  }
  return 0;
}

std::string GetFileNamePart(std::string_view path) {
  const size_t root = GetPathRoot(path, nullptr, nullptr);
  const size_t after = AfterLastSeparator(path, root);
  if (after != std::string_view::npos) return std::string{path.substr(after)};
  return std::string{path.substr(root)};
}

std::optional<std::string> GetDirectoryPart(std::string_view path) {
  const size_t root = GetPathRoot(path, nullptr, nullptr);
  const size_t after = AfterLastSeparator(path, root);
  if (after == std::string_view::npos && root == 0) return std::nullopt;
  return std::string{path.substr(0, after == std::string_view::npos ? root : after)};
}

std::string LastPathComponent(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if ((path[i] == '\\' || path[i] == ':') && i + 1 < path.size() && path[i + 1] != '\\') start = i + 1;
  }
  return std::string{path.substr(start)};
}

std::string QuoteIfNeeded(const std::string& argument) {
  return argument.find_first_of(" \t") == std::string::npos ? argument : "\"" + argument + "\"";
}

}  // namespace ftp
