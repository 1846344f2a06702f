/*
 * Reads a whole file of at most 16 MiB into memory with its modification time, and gives nothing
 * when the file is missing, larger or cannot be opened.
 */
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "xserver/core/platform/platform.h"

namespace xserver {

std::optional<FileContents> ReadFileContents(const std::string& path) {
  constexpr int64_t kLargestFile = 16 << 20;
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || status.st_size > kLargestFile) return std::nullopt;
  const std::unique_ptr<FILE, int (*)(FILE*)> file{std::fopen(path.c_str(), "rb"), &std::fclose};
  if (!file) return std::nullopt;
  // The size from stat bounds the read. If the file has shrunk since, the buffer is cut to what
  // was read; bytes added since are left out. An empty file gives empty contents, not a failure.
  FileContents contents{std::vector<uint8_t>(static_cast<size_t>(status.st_size)), status.st_mtime};
  if (!contents.bytes.empty())
    contents.bytes.resize(std::fread(contents.bytes.data(), 1, contents.bytes.size(), file.get()));
  return contents;
}

}  // namespace xserver
