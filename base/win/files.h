// Whole files and folders, and replacing a file without ever leaving it half written.
// After a failure GetLastError says why.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/win/handles.h"

namespace win {

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// Creates the folder and those above it that are missing.
bool CreateFolders(const std::string& path);
std::string FullPath(const std::string& path);
// The 8.3 form of an existing file's path and back; the path as given where the file system has no other form.
std::string ShortPath(const std::string& path);
std::string LongPath(const std::string& path);
std::string CurrentFolder();
std::string TempFolder();

// The entries that match a pattern such as "C:\fonts\*.pcf", without "." and "..".
std::vector<WIN32_FIND_DATAA> FindFiles(const std::string& pattern);

Handle OpenForReading(const std::string& path);
std::optional<base::ByteVector> ReadWholeFile(const std::string& path, size_t maxSize = 256 << 20);
bool WriteAll(HANDLE file, base::ByteSpan bytes);

// New contents for a file, gathered in a temporary file beside it. Until Commit succeeds the file is untouched, and
// without it the temporary file is removed.
class FileReplacement {
 public:
  explicit FileReplacement(std::string path);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  // False once creating or writing has failed.
  explicit operator bool() const { return error_ == ERROR_SUCCESS; }
  HANDLE File() const { return file_; }
  bool Write(base::ByteSpan bytes);

  // For a library that writes by name: closes the temporary file and gives its path.
  const std::string& HandOver();

  bool Commit();

 private:
  std::string path_;
  std::string temporary_;
  Handle file_;
  DWORD error_ = ERROR_SUCCESS;
};

bool ReplaceFileContents(const std::string& path, base::ByteSpan bytes);

}  // namespace win
