/*
 * Tidies, tests, shortens and looks up file names, partly as plain text and partly by asking
 * Windows, and wraps a few file operations that report through Checked. FullName builds on
 * CanonicalName, so both accept names as a user types them. Relative names depend on the current
 * folder of the process, which ChangeFolder moves.
 */
#include "terminal/companions/filk6x/names.h"

#include <algorithm>

#include "base/path.h"
#include "base/text.h"
#include "base/win/files.h"

namespace terminal::filk {
namespace {

constexpr int kLongestDateText = 80;
constexpr std::string_view kEllipsis = "...";

// Asking for no access rights is enough to read a file's identity, and OPEN_EXISTING never creates
// one. Folders give nothing, since CreateFileA opens them only with a backup flag.
std::optional<BY_HANDLE_FILE_INFORMATION> Identify(const std::string& name) {
  BY_HANDLE_FILE_INFORMATION information;
  const win::Handle file{
      CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr)};
  if (!file || !GetFileInformationByHandle(file, &information)) return std::nullopt;
  return information;
}

}  // namespace

std::string CanonicalName(std::string_view name) { return base::ReplaceAll(base::Trim(name, " \t\""), "/", "\\"); }

std::string FullName(std::string_view name) { return win::FullPath(CanonicalName(name)); }

// Expansion must change nothing but case, so a name with forward slashes or surrounding blanks is
// not full.
bool IsFullName(std::string_view name) { return base::EqualsIgnoringCase(FullName(name), name); }

bool IsValidName(std::string_view name) {
  const auto forbidden = [](unsigned char c) {
    return c < ' ' || std::string_view{"<>\"|*?"}.find(c) != std::string_view::npos;
  };
  if (base::FileNameOf(name).empty() || name.size() >= MAX_PATH || std::ranges::any_of(name, forbidden)) return false;
  // Only a drive's colon may stand: in an absolute path the search starts after "C:", so
  // "C:\a.txt:x" is refused.
  return name.find(':', base::IsAbsolutePath(name) ? 2 : 0) == name.npos;
}

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != name.npos; }

std::string LongName(const std::string& path) {
  char name[MAX_PATH];
  const DWORD length = GetLongPathNameA(path.c_str(), name, MAX_PATH);
  // Zero means failure, and MAX_PATH or more a buffer too small; either way the path comes back as
  // given.
  return length > 0 && length < MAX_PATH ? name : path;
}

std::string ShortenedName(const std::string& path, size_t length) {
  if (path.size() <= length || length <= kEllipsis.size()) return path.substr(0, length);
  std::string head = path.substr(0, path.find('\\') + 1);
  if (head.size() + kEllipsis.size() >= length) head.clear();
  const size_t earliest = path.size() - (length - head.size() - kEllipsis.size());
  const size_t separator = path.find('\\', earliest);
  return head.append(kEllipsis) + path.substr(separator == path.npos ? earliest : separator);
}

std::string RelativeName(const std::string& path, const std::string& folder) {
  const std::string prefix = base::JoinPath(folder, "");
  return base::StartsWithIgnoringCase(path, prefix) ? path.substr(prefix.size()) : path;
}

bool Exists(const std::string& name) { return win::FileExists(name); }

std::optional<std::string> FullNameOfExisting(std::string_view folder, std::string_view name) {
  const std::string canonical = CanonicalName(name);
  if (canonical.empty()) return std::nullopt;
  const std::string path = base::IsAbsolutePath(canonical) ? canonical : base::JoinPath(folder, canonical);
  if (!Exists(path)) return std::nullopt;
  return FullName(path);
}

std::optional<std::string> SearchFile(const std::string& name) {
  if (Exists(name)) return FullName(name);
  // Only a bare name is searched for; one with a folder must exist as written.
  if (name.empty() || base::FileNameOf(name) != name) return std::nullopt;
  char path[MAX_PATH];
  const DWORD length = SearchPathA(nullptr, name.c_str(), nullptr, MAX_PATH, path, nullptr);
  if (length == 0 || length >= MAX_PATH || !Exists(path)) return std::nullopt;
  return path;
}

std::vector<std::string> MatchingFiles(const std::string& pattern) {
  std::vector<std::string> names;
  for (const WIN32_FIND_DATAA& found : win::FindFiles(pattern)) {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
  }
  std::ranges::sort(names, base::LessIgnoringCase{});
  return names;
}

bool IsSameFile(const std::string& first, const std::string& second) {
  const auto a = Identify(first);
  const auto b = Identify(second);
  // Volume and file index together identify a file, so two spellings or two hard links of one file
  // compare equal.
  return a && b && a->dwVolumeSerialNumber == b->dwVolumeSerialNumber && a->nFileIndexHigh == b->nFileIndexHigh &&
         a->nFileIndexLow == b->nFileIndexLow;
}

std::optional<Attributes> ReadAttributes(const std::string& name) {
  const DWORD bits = GetFileAttributesA(name.c_str());
  // The failure value has every bit set and would otherwise pass for a read-only folder.
  if (bits == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return Attributes{(bits & FILE_ATTRIBUTE_READONLY) != 0, (bits & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

bool Delete(const std::string& name) { return Checked(DeleteFileA(name.c_str())); }
// An existing file at `to` is not overwritten; the call fails instead.
bool Rename(const std::string& from, const std::string& to) { return Checked(MoveFileA(from.c_str(), to.c_str())); }
bool MakeFolder(const std::string& path) { return Checked(CreateDirectoryA(path.c_str(), nullptr)); }
std::string CurrentFolder() { return win::CurrentFolder(); }
bool ChangeFolder(const std::string& path) { return Checked(SetCurrentDirectoryA(path.c_str())); }

SYSTEMTIME Now() {
  SYSTEMTIME time;
  GetLocalTime(&time);
  return time;
}

std::string DateText(const SYSTEMTIME& time) {
  // Starting empty makes a failed formatting return an empty text.
  char text[kLongestDateText] = "";
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, text, kLongestDateText);
  return text;
}

std::string TimeText(const SYSTEMTIME& time) {
  char text[kLongestDateText] = "";
  GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, text, kLongestDateText);
  return text;
}

}  // namespace terminal::filk
