// The file around a document's bytes: a compound file with the one stream "Contents", or for reading a plain file.
#pragma once

#include <windows.h>

#include <span>
#include <string>

#include "base/com/ptr.h"
#include "base/win/handles.h"
#include "terminal/settings/format/sections.h"

namespace terminal {

// The class of a session document, which is also that of the document object.
inline constexpr CLSID kDocumentClass = {0xF29799A0, 0x4B0C, 0x101B, {0xAC, 0x7B, 0x04, 0x02, 0x1C, 0x00, 0x70, 0x02}};

// The open document: the stream "Contents" of a compound file, or, for reading, the plain file when it is none. Every
// operation of a stream that did not open fails.
class SettingsStream {
 public:
  enum class Access {
    Read,       // shared with other readers, refused to writers
    ReadWrite,  // exclusive; the compound file and its stream are made anew when they cannot be opened
  };
  enum class Origin { Start, Current, End };

  SettingsStream(const std::string& path, Access access);
  SettingsStream(const SettingsStream&) = delete;
  SettingsStream& operator=(const SettingsStream&) = delete;
  ~SettingsStream() { Close(); }

  explicit operator bool() const { return opened_; }
  // Of the last operation that failed.
  DWORD SystemError() const { return systemError_; }

  // `count` gets the number of bytes read.
  bool Read(std::span<std::uint8_t> buffer, size_t& count);
  // Only the stream of a compound file can be written.
  bool Write(base::ByteSpan data);
  // The new position; nothing when it cannot be had.
  std::optional<std::uint32_t> Seek(std::int64_t distance, Origin origin);
  // What was written reaches the file; false when it could not.
  bool Close();

 private:
  bool Failed(DWORD error);
  bool Failed(HRESULT result);

  com::Ptr<IStorage> storage_;
  com::Ptr<IStream> stream_;
  win::Handle file_;
  bool opened_ = false;
  bool written_ = false;
  DWORD systemError_ = ERROR_SUCCESS;
};

// `systemError`, when given, gets the system's error of an open, read or write that failed.
DocumentError ReadDocumentBytes(const std::string& path, base::ByteVector& bytes, DWORD* systemError = nullptr);
// An earlier file stays as it is unless the new one is complete.
DocumentError WriteDocumentBytes(const std::string& path, base::ByteSpan bytes, DWORD* systemError = nullptr);

// The text that tells of an error; it takes the file's name.
UINT SettingsFileErrorMessage(DocumentError error);
// Shows that text with the file's name, unless the caller keeps the error quiet.
void ReportSettingsFileError(const std::string& path, bool quiet, DocumentError error);

}  // namespace terminal
