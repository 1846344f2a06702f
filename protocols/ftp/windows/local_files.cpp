#include "protocols/ftp/windows/local_files.h"

#include "base/win/module.h"

namespace ftp {

Status LocalFailure(std::string_view what, const std::string& path) {
  const std::string reason = win::SystemErrorText();
  return {Error::LocalFile, std::string{what} + " \"" + path + "\": " + reason};
}

Status FileSource::Open(const std::string& path) {
  path_ = path;
  file_ = win::OpenForReading(path);
  LARGE_INTEGER size;
  if (!file_ || !GetFileSizeEx(file_, &size)) return LocalFailure("Cannot open", path);
  size_ = size.QuadPart;
  return {};
}

Result<std::size_t> FileSource::Read(std::span<char> buffer) {
  DWORD count = 0;
  if (!ReadFile(file_, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr))
    return LocalFailure("Cannot read", path_);
  return std::size_t{count};
}

FileSink::~FileSink() {
  if (created_) {
    created_.Reset();
    DeleteFileA(path_.c_str());
  }
  if (appended_ && SetFilePointerEx(appended_, lengthBefore_, nullptr, FILE_BEGIN)) SetEndOfFile(appended_);
}

Status FileSink::Open(const std::string& path, StoreMode mode) {
  path_ = path;
  if (mode == StoreMode::Replace) {
    // Fails where the file exists, even one made since it was looked for.
    created_.Reset(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, 0, nullptr));
    if (created_) return {};
    if (GetLastError() != ERROR_FILE_EXISTS) return LocalFailure("Cannot create", path);
    return replacement_.emplace(path) ? Status{} : LocalFailure("Cannot create", path);
  }
  if (!win::FileExists(path)) return Open(path, StoreMode::Replace);
  win::Handle file{CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)};
  if (!file || !SetFilePointerEx(file, {}, &lengthBefore_, FILE_END)) return LocalFailure("Cannot open", path);
  appended_ = std::move(file);
  return {};
}

Status FileSink::Write(std::string_view bytes) {
  const bool written = replacement_ ? replacement_->Write(base::AsBytes(bytes))
                                    : win::WriteAll(created_ ? created_ : appended_, base::AsBytes(bytes));
  return written ? Status{} : LocalFailure("Cannot write", path_);
}

Status FileSink::Commit() {
  appended_.Reset();
  if (created_) return CloseHandle(created_.Release()) ? Status{} : LocalFailure("Cannot write", path_);
  return !replacement_ || replacement_->Commit() ? Status{} : LocalFailure("Cannot write", path_);
}

std::optional<CharacterTable> WindowsCodePage(unsigned codePage) {
  CPINFO info;
  if (!GetCPInfo(codePage, &info) || info.MaxCharSize != 1) return std::nullopt;
  CharacterTable table;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const char byte = static_cast<char>(i);
    wchar_t character = 0;
    table[i] = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &byte, 1, &character, 1) ? character : kNoCharacter;
  }
  return table;
}

ListingTime Today() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay};
}

}  // namespace ftp
