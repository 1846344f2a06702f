// Files of this computer as the ends of a transfer, and its code pages.
#pragma once

#include <optional>

#include "base/win/files.h"
#include "protocols/ftp/character_sets.h"
#include "protocols/ftp/client.h"
#include "protocols/ftp/listing_time.h"

namespace ftp {

class FileSource final : public ByteSource {
 public:
  Status Open(const std::string& path);
  std::uint64_t Size() const { return size_; }
  Result<std::size_t> Read(std::span<char> buffer) override;

 private:
  std::string path_;
  win::Handle file_;
  std::uint64_t size_ = 0;
};

// Without Commit, an existing file is left as it was and no new one remains. A file that replaces another is gathered
// beside it and reaches the disk before it takes the name; a new one is written in place, since each extra name that
// a folder is searched for costs as much as a small file's transfer.
class FileSink final : public ByteSink {
 public:
  FileSink() = default;
  ~FileSink() override;

  Status Open(const std::string& path, StoreMode mode);
  Status Write(std::string_view bytes) override;
  Status Commit();

 private:
  std::string path_;
  std::optional<win::FileReplacement> replacement_;
  win::Handle created_;
  win::Handle appended_;
  LARGE_INTEGER lengthBefore_{};
};

// "<what> "<path>": <the system's words for the last error>"
Status LocalFailure(std::string_view what, const std::string& path);

// A CodePageSource.
std::optional<CharacterTable> WindowsCodePage(unsigned codePage);

ListingTime Today();

}  // namespace ftp
