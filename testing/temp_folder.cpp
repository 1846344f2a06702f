/*
 * Builds host paths and does the file work on them for native and Windows tests alike. Paths keep
 * their host form throughout, and Local converts them only at the file-system call. TempFolder
 * rests on the same functions: it creates a directory under an unused name, resolves names inside
 * it through Path, and removes the whole tree at the end.
 */
#include "testing/temp_folder.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "base/text.h"

namespace testing {
namespace {

namespace fs = std::filesystem;

std::string Environment(const char* name, const char* fallback) {
  // The fallback is for an unset variable only; one set to an empty text gives that empty text.
  const char* value = std::getenv(name);
  return value ? value : fallback;
}

// A Windows test's current drive may be any, so it names Wine's drive for the host's files.
fs::path Local(std::string_view path) {
#ifdef _WIN32
  return ToWindowsPath(path);
#else
  return path;
#endif
}

}  // namespace

std::string ToWindowsPath(std::string_view hostPath) {
  // Only absolute paths get the drive: "a/b" becomes "a\b" and stays relative.
  return (hostPath.starts_with('/') ? "Z:" : "") + base::ReplaceAll(hostPath, "/", "\\");
}

std::string SourcePath(std::string_view name) { return Environment("SUITE_ROOT", ".") + '/' + std::string{name}; }
std::string DistPath(std::string_view name) { return SourcePath("build/win64/dist/").append(name); }
std::string TestBinaryPath(std::string_view name) { return SourcePath("build/win64/bin/").append(name); }

bool FileIsThere(const std::string& path) { return fs::exists(Local(path)); }

std::optional<std::string> ReadFileText(const std::string& path) {
  // Binary, so that Windows does not translate line ends; WriteFileText does the same.
  const std::ifstream file{Local(path), std::ios::binary};
  if (!file) return std::nullopt;
  std::ostringstream contents;
  contents << file.rdbuf();
  return std::move(contents).str();
}

void WriteFileText(const std::string& path, std::string_view contents) {
  fs::create_directories(Local(path).parent_path());
  std::ofstream file{Local(path), std::ios::binary};
  // The flush brings out errors such as a full disk here, where they can be thrown; the stream's
  // destructor would drop them.
  if (!(file << contents << std::flush)) throw std::runtime_error{"cannot write " + path};
}

std::string RandomBytes(size_t count, unsigned seed) {
  // The C++ standard fixes this generator's sequence, so a seed gives the same bytes on either
  // system. Each byte is the low eight bits of one draw.
  std::mt19937 generator{seed};
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator());
  return bytes;
}

TempFolder::TempFolder() {
  auto serial = std::chrono::system_clock::now().time_since_epoch().count();
  // create_directory returns false when the folder exists, so of two tests with the same clock
  // value one gets the name and the other moves on to the next serial.
  do {
    path_ = Environment("SUITE_TEMP", "/tmp") + base::Format("/t%08x", static_cast<unsigned>(serial++));
  } while (!fs::create_directory(Local(path_)));
}

TempFolder::~TempFolder() {
  // With an error code, a removal that fails, perhaps over a file still open, does not throw out
  // of the destructor.
  std::error_code ignored;
  fs::remove_all(Local(path_), ignored);
}

std::string TempFolder::Path(std::string_view name) const {
  return name.empty() ? path_ : path_ + '/' + std::string{name};
}

bool TempFolder::Has(std::string_view name) const { return FileIsThere(Path(name)); }

void TempFolder::MakeFolder(std::string_view name) const { fs::create_directories(Local(Path(name))); }

}  // namespace testing
