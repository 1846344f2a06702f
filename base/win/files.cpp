#include "base/win/files.h"

#include <atomic>

#include "base/path.h"
#include "base/text.h"

namespace win {
namespace {

// Calls a function that, given too small a buffer, answers the size it needs.
template <class Query>
std::string QueryPath(Query query) {
  std::string path(query(0, nullptr), '\0');
  const DWORD length = query(static_cast<DWORD>(path.size()), path.data());
  path.resize(length < path.size() ? length : 0);
  return path;
}

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateFolders(const std::string& path) {
  if (FolderExists(path)) return true;
  const std::string parent{base::FolderOf(path)};
  if (!parent.empty() && parent != path) CreateFolders(parent);
  return CreateDirectoryA(path.c_str(), nullptr) || (GetLastError() == ERROR_ALREADY_EXISTS && FolderExists(path));
}

std::string FullPath(const std::string& path) {
  return QueryPath([&](DWORD size, char* buffer) { return GetFullPathNameA(path.c_str(), size, buffer, nullptr); });
}

std::string ShortPath(const std::string& path) {
  const std::string shortPath =
      QueryPath([&](DWORD size, char* buffer) { return GetShortPathNameA(path.c_str(), buffer, size); });
  return shortPath.empty() ? path : shortPath;
}

std::string LongPath(const std::string& path) {
  const std::string longPath =
      QueryPath([&](DWORD size, char* buffer) { return GetLongPathNameA(path.c_str(), buffer, size); });
  return longPath.empty() ? path : longPath;
}

std::string CurrentFolder() { return QueryPath(GetCurrentDirectoryA); }

std::string TempFolder() { return QueryPath(GetTempPathA); }

std::vector<WIN32_FIND_DATAA> FindFiles(const std::string& pattern) {
  std::vector<WIN32_FIND_DATAA> entries;
  WIN32_FIND_DATAA entry;
  const FindHandle search{FindFirstFileA(pattern.c_str(), &entry)};
  for (bool found = search; found; found = FindNextFileA(search, &entry)) {
    const std::string_view name = entry.cFileName;
    if (name != "." && name != "..") entries.push_back(entry);
  }
  return entries;
}

Handle OpenForReading(const std::string& path) {
  return Handle{CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
}

std::optional<base::ByteVector> ReadWholeFile(const std::string& path, size_t maxSize) {
  const Handle file = OpenForReading(path);
  LARGE_INTEGER size;
  if (!file || !GetFileSizeEx(file, &size)) return std::nullopt;
  if (size.HighPart != 0 || size.LowPart > maxSize) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return std::nullopt;
  }
  base::ByteVector bytes(size.LowPart);
  DWORD read = 0;
  if (!bytes.empty() && !ReadFile(file, bytes.data(), size.LowPart, &read, nullptr)) return std::nullopt;
  bytes.resize(read);
  return bytes;
}

bool WriteAll(HANDLE file, base::ByteSpan bytes) {
  for (DWORD written = 0; !bytes.empty(); bytes = bytes.subspan(written)) {
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
  }
  return true;
}

FileReplacement::FileReplacement(std::string path) : path_(std::move(path)) {
  static std::atomic<unsigned> serial;
  do {
    const std::string name =
        base::JoinPath(base::FolderOf(path_), base::Format("~%lx-%x.tmp", GetCurrentProcessId(), ++serial));
    file_.Reset(CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    error_ = file_ ? ERROR_SUCCESS : GetLastError();
    if (file_) temporary_ = name;
  } while (error_ == ERROR_FILE_EXISTS);
  SetLastError(error_);
}

FileReplacement::~FileReplacement() {
  const DWORD callersError = GetLastError();
  file_.Reset();
  if (!temporary_.empty()) DeleteFileA(temporary_.c_str());
  SetLastError(callersError);
}

bool FileReplacement::Write(base::ByteSpan bytes) {
  if (*this && !WriteAll(file_, bytes)) error_ = GetLastError();
  return static_cast<bool>(*this);
}

const std::string& FileReplacement::HandOver() {
  file_.Reset();
  return temporary_;
}

bool FileReplacement::Commit() {
  // The new contents reach the disk before their name does, so that a crash leaves the old file or the new one whole.
  if (file_ && *this && !FlushFileBuffers(file_)) error_ = GetLastError();
  file_.Reset();
  if (!*this) {
    SetLastError(error_);
    return false;
  }
  if (!MoveFileExA(temporary_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return false;
  temporary_.clear();
  return true;
}

bool ReplaceFileContents(const std::string& path, base::ByteSpan bytes) {
  FileReplacement replacement{path};
  replacement.Write(bytes);
  return replacement.Commit();
}

}  // namespace win
