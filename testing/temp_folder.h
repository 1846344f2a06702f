// The folders that tests use. Native and Windows tests both name files by host paths, such as "/tmp/x", which Wine
// accepts as well; a program under test is given the Windows form, "Z:\tmp\x".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace testing {

std::string ToWindowsPath(std::string_view hostPath);

// Host paths in the checkout, in the installed suite, and among the programs built only for tests.
std::string SourcePath(std::string_view name);
std::string DistPath(std::string_view name);
std::string TestBinaryPath(std::string_view name);

bool FileIsThere(const std::string& path);
std::optional<std::string> ReadFileText(const std::string& path);
// Creates the folders above the file too.
void WriteFileText(const std::string& path, std::string_view contents);

// Bytes that look random and are the same in every run.
std::string RandomBytes(size_t count, unsigned seed = 1);

// A new folder that goes with all its contents.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  std::string Path(std::string_view name = {}) const;
  std::string WindowsPath(std::string_view name = {}) const { return ToWindowsPath(Path(name)); }

  bool Has(std::string_view name) const;
  std::optional<std::string> Read(std::string_view name) const { return ReadFileText(Path(name)); }
  void Write(std::string_view name, std::string_view contents) const { WriteFileText(Path(name), contents); }
  void MakeFolder(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace testing
