/*
 * Moves a document's bytes between memory and disk, and turns a DocumentError into the text shown
 * for it. Reading and writing both go through SettingsStream, which sits on a compound file's
 * stream or, for reading only, on a plain file handle; whether the stream pointer is set decides
 * which of the two an operation uses. A write goes to a temporary file, which is closed, read back
 * and compared before it is committed in place of the target. The stream keeps the system's code
 * of a failed call, and the whole-document functions hand it on to their caller.
 */
#include "terminal/settings/documents/document_file.h"

#include <algorithm>

#include "base/com/ptr.h"
#include "base/win/files.h"
#include "base/win/unicode.h"
#include "terminal/resources/documents_ids.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

constexpr wchar_t kStreamName[] = L"Contents";
// 16,777,216 bytes; a document of exactly this size still passes. The limit holds for writing too,
// because the read-back in WriteDocumentBytes goes through ReadAll.
constexpr size_t kLargestDocument = 16 << 20;

// Searched by error, so the order of the rows does not matter. An error without a row gets the
// general message.
constexpr std::pair<DocumentError, UINT> kMessages[] = {
    {DocumentError::CannotOpen, IDS_DOCUMENT_CANNOT_OPEN},
    {DocumentError::CannotCreate, IDS_DOCUMENT_CANNOT_CREATE},
    {DocumentError::Missing, IDS_DOCUMENT_MISSING},
    {DocumentError::HeaderUnreadable, IDS_DOCUMENT_HEADER_UNREADABLE},
    {DocumentError::NotADocument, IDS_DOCUMENT_NOT_SETTINGS},
    {DocumentError::Damaged, IDS_DOCUMENT_DAMAGED},
    {DocumentError::BadSectionHeader, IDS_DOCUMENT_BAD_SECTION_HEADER},
    {DocumentError::SectionNotFound, IDS_DOCUMENT_SECTION_NOT_FOUND},
    {DocumentError::OlderFormat, IDS_DOCUMENT_OLDER_FORMAT},
    {DocumentError::WriteFailed, IDS_DOCUMENT_WRITE_FAILED},
    {DocumentError::KindNotWritable, IDS_DOCUMENT_KIND_NOT_WRITABLE},
    {DocumentError::CannotCloseSection, IDS_DOCUMENT_CANNOT_CLOSE_SECTION},
    {DocumentError::ItemTooLong, IDS_DOCUMENT_ITEM_TOO_LONG},
    {DocumentError::LinkMissing, IDS_DOCUMENT_LINK_MISSING},
    {DocumentError::FirstGeneration, IDS_DOCUMENT_FIRST_GENERATION},
    {DocumentError::ReplaceRefused, IDS_DOCUMENT_EXISTS},
    {DocumentError::ReadOnly, IDS_DOCUMENT_READ_ONLY},
    {DocumentError::CircularLink, IDS_DOCUMENT_CIRCULAR_LINK},
    {DocumentError::OutOfMemory, IDS_DOCUMENT_OUT_OF_MEMORY},
    {DocumentError::SectionFailed, IDS_DOCUMENT_SECTION_FAILED},
    {DocumentError::OldTabStops, IDS_DOCUMENT_OLD_TAB_STOPS},
    {DocumentError::BadSignature, IDS_DOCUMENT_BAD_SIGNATURE},
    {DocumentError::NotSiteDefaults, IDS_DOCUMENT_NOT_SITE_DEFAULTS},
};

// The storage errors carry the system's error in their low word.
DWORD SystemErrorOf(HRESULT result) { return FAILED(result) ? HRESULT_CODE(result) : ERROR_SUCCESS; }

DocumentError Failed(DocumentError error, DWORD* systemError, DWORD code) {
  if (systemError) *systemError = code;
  return error;
}

// The whole of what the stream holds.
std::optional<base::ByteVector> ReadAll(SettingsStream& stream) {
  // Seeking to the end yields the size, and the second seek puts the position back so that the
  // read starts at the first byte. An empty stream has size 0, which is a value and not a failure,
  // and gives an empty vector.
  const auto size = stream.Seek(0, SettingsStream::Origin::End);
  if (!size || !stream.Seek(0, SettingsStream::Origin::Start)) return std::nullopt;
  // Larger ones are refused before any memory is taken for them.
  if (*size > kLargestDocument) return std::nullopt;
  base::ByteVector bytes(*size);
  size_t count = 0;
  if (!stream.Read(bytes, count)) return std::nullopt;
  // A read may succeed with fewer bytes than asked for; the zeros left at the end must not pass as
  // content.
  bytes.resize(count);
  return bytes;
}

}  // namespace

SettingsStream::SettingsStream(const std::string& path, Access access) {
  const std::wstring wide = win::ToWide(path);
  if (access == Access::ReadWrite) {
    constexpr DWORD kExclusive = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    HRESULT result = StgOpenStorage(wide.c_str(), nullptr, kExclusive, nullptr, 0, storage_.Put());
    // A file that is missing or is no compound file cannot be opened above; STGM_CREATE then
    // replaces whatever is there.
    if (FAILED(result)) result = StgCreateDocfile(wide.c_str(), kExclusive | STGM_CREATE, 0, storage_.Put());
    if (SUCCEEDED(result)) result = storage_->SetClass(kDocumentClass);
    if (SUCCEEDED(result)) result = storage_->CreateStream(kStreamName, kExclusive | STGM_CREATE, 0, 0, stream_.Put());
    opened_ = SUCCEEDED(result) || Failed(result);
    return;
  }
  // Structured storage requires a stream inside a storage to be opened exclusively, even for
  // reading; sharing with other readers is settled on the storage itself.
  if (SUCCEEDED(StgOpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, storage_.Put())) &&
      SUCCEEDED(storage_->OpenStream(kStreamName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream_.Put()))) {
    opened_ = true;
    return;
  }
  // The storage may have opened and only the stream been missing. Both are let go before the same
  // path is opened as a plain file.
  stream_.Reset();
  storage_.Reset();
  file_ = win::OpenForReading(path);
  opened_ = static_cast<bool>(file_) || Failed(GetLastError());
}

// Returns false in each case, so that callers can write `ok || Failed(code)` and record the error
// in the same expression.
bool SettingsStream::Failed(DWORD error) {
  systemError_ = error;
  return false;
}

// For example, STG_E_FILENOTFOUND, 0x80030002, is kept as 2, ERROR_FILE_NOT_FOUND.
bool SettingsStream::Failed(HRESULT result) { return Failed(SystemErrorOf(result)); }

bool SettingsStream::Read(std::span<std::uint8_t> buffer, size_t& count) {
  count = 0;
  // The cast picks the DWORD overload. The constant is a long, as HRESULT is, and as an HRESULT
  // the positive 6 would count as success and be recorded as 0.
  if (!opened_) return Failed(static_cast<DWORD>(ERROR_INVALID_HANDLE));
  const auto size = static_cast<ULONG>(buffer.size());
  ULONG done = 0;
  if (stream_) {
    const HRESULT result = stream_->Read(buffer.data(), size, &done);
    count = done;
    return SUCCEEDED(result) || Failed(result);
  }
  DWORD read = 0;
  const bool ok = ReadFile(file_, buffer.data(), size, &read, nullptr);
  count = read;
  return ok || Failed(GetLastError());
}

bool SettingsStream::Write(base::ByteSpan data) {
  // A null stream covers a plain file, a failed open and a closed document alike.
  if (!stream_) return Failed(static_cast<DWORD>(ERROR_INVALID_HANDLE));
  const HRESULT result = stream_->Write(data.data(), static_cast<ULONG>(data.size()), nullptr);
  written_ = true;
  return SUCCEEDED(result) || Failed(result);
}

std::optional<std::uint32_t> SettingsStream::Seek(std::int64_t distance, Origin origin) {
  if (!opened_) {
    Failed(static_cast<DWORD>(ERROR_INVALID_HANDLE));
    return std::nullopt;
  }
  LARGE_INTEGER move{.QuadPart = distance};
  if (stream_) {
    // Indexed by Origin, so both tables must keep the order Start, Current, End.
    constexpr DWORD kOrigins[] = {STREAM_SEEK_SET, STREAM_SEEK_CUR, STREAM_SEEK_END};
    ULARGE_INTEGER at{};
    const HRESULT result = stream_->Seek(move, kOrigins[static_cast<int>(origin)], &at);
    // Positions are handed out in 32 bits. One of 0x100000000 has a low part of 0 and would look
    // like the start, so a high part other than 0 is an error.
    if (SUCCEEDED(result) && at.HighPart == 0) return at.LowPart;
    Failed(FAILED(result) ? SystemErrorOf(result) : static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
    return std::nullopt;
  }
  constexpr DWORD kOrigins[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  LARGE_INTEGER at{};
  if (!SetFilePointerEx(file_, move, &at, kOrigins[static_cast<int>(origin)])) {
    Failed(GetLastError());
    return std::nullopt;
  }
  if (at.HighPart == 0) return at.LowPart;
  Failed(static_cast<DWORD>(ERROR_FILE_TOO_LARGE));
  return std::nullopt;
}

// Commits only after a write, then releases everything even if the commit failed. A second call
// does nothing, so the destructor may follow an explicit Close; the destructor drops the result,
// so a writer has to call this itself to learn of a failure.
bool SettingsStream::Close() {
  const HRESULT result = written_ && storage_ ? storage_->Commit(STGC_DEFAULT) : S_OK;
  written_ = false;
  stream_.Reset();
  storage_.Reset();
  file_.Reset();
  opened_ = false;
  return SUCCEEDED(result) || Failed(result);
}

// `bytes` changes only on success. Missing leaves `systemError` untouched.
DocumentError ReadDocumentBytes(const std::string& path, base::ByteVector& bytes, DWORD* systemError) {
  if (!win::FileExists(path)) return DocumentError::Missing;
  SettingsStream stream(path, SettingsStream::Access::Read);
  if (!stream) return Failed(DocumentError::CannotOpen, systemError, stream.SystemError());
  auto read = ReadAll(stream);
  if (!read) {
    // ReadAll refuses a document over the size limit without any system call failing, so a code of
    // 0 here means that it was too large.
    const DWORD code = stream.SystemError() != ERROR_SUCCESS ? stream.SystemError() : ERROR_FILE_TOO_LARGE;
    return Failed(DocumentError::CannotOpen, systemError, code);
  }
  bytes = std::move(*read);
  return DocumentError::None;
}

DocumentError WriteDocumentBytes(const std::string& path, base::ByteSpan bytes, DWORD* systemError) {
  win::FileReplacement replacement(path);
  if (!replacement) return Failed(DocumentError::CannotCreate, systemError, GetLastError());
  const std::string& temporary = replacement.HandOver();
  {
    // Opened exclusively, so it has to be closed before the check below can open the same file.
    SettingsStream out(temporary, SettingsStream::Access::ReadWrite);
    if (!out) return Failed(DocumentError::CannotCreate, systemError, out.SystemError());
    if (!out.Write(bytes) || !out.Close()) return Failed(DocumentError::WriteFailed, systemError, out.SystemError());
  }
  // Structured storage writes the last of a file as it lets go of it, and cannot tell of a full disk then.
  SettingsStream check(temporary, SettingsStream::Access::Read);
  // If the check could not open the file, its seek fails and ReadAll returns nothing, which counts
  // as a failed write.
  const auto written = ReadAll(check);
  // The reader must not still hold the temporary file when the replacement is committed.
  check.Close();
  if (!written || !std::ranges::equal(*written, bytes))
    return Failed(DocumentError::WriteFailed, systemError, ERROR_WRITE_FAULT);
  if (!replacement.Commit()) return Failed(DocumentError::WriteFailed, systemError, GetLastError());
  return DocumentError::None;
}

// None has no row either and would get the general message, so this is for failures only.
UINT SettingsFileErrorMessage(DocumentError error) {
  const auto* found = std::ranges::find(kMessages, error, &std::pair<DocumentError, UINT>::first);
  return found == std::end(kMessages) ? IDS_DOCUMENT_OTHER_ERROR : found->second;
}

void ReportSettingsFileError(const std::string& path, bool quiet, DocumentError error) {
  if (!quiet) ShowMessage(SettingsFileErrorMessage(error), kError, {path});
}

}  // namespace terminal
