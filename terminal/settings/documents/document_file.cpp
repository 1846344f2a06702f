#include "terminal/settings/documents/document_file.h"

#include <algorithm>

#include "base/com/ptr.h"
#include "base/win/files.h"
#include "base/win/unicode.h"
#include "terminal/resources/documents_ids.h"

namespace terminal {
namespace {

constexpr wchar_t kStreamName[] = L"Contents";
constexpr size_t kLargestDocument = 16 << 20;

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

std::optional<base::ByteVector> ReadStream(const std::string& path) {
  com::Ptr<IStorage> storage;
  com::Ptr<IStream> stream;
  STATSTG about{};
  if (FAILED(StgOpenStorage(win::ToWide(path).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0,
                            storage.Put())) ||
      FAILED(storage->OpenStream(kStreamName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Put())) ||
      FAILED(stream->Stat(&about, STATFLAG_NONAME)) || about.cbSize.QuadPart > kLargestDocument) {
    return std::nullopt;
  }
  base::ByteVector bytes(about.cbSize.LowPart);
  ULONG count = 0;
  if (!bytes.empty()) stream->Read(bytes.data(), about.cbSize.LowPart, &count);
  bytes.resize(count);
  return bytes;
}

HRESULT WriteStream(const std::string& path, base::ByteSpan bytes) {
  constexpr DWORD kAnew = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
  com::Ptr<IStorage> storage;
  com::Ptr<IStream> stream;
  HRESULT result = StgCreateDocfile(win::ToWide(path).c_str(), kAnew, 0, storage.Put());
  if (SUCCEEDED(result)) result = storage->SetClass(kDocumentClass);
  if (SUCCEEDED(result)) result = storage->CreateStream(kStreamName, kAnew, 0, 0, stream.Put());
  if (SUCCEEDED(result)) result = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
  if (SUCCEEDED(result)) result = storage->Commit(STGC_DEFAULT);
  return result;
}

// The storage errors carry the system's error in their low word.
DWORD SystemErrorOf(HRESULT result) { return FAILED(result) ? HRESULT_CODE(result) : ERROR_SUCCESS; }

DocumentError Failed(DocumentError error, DWORD* systemError, DWORD code) {
  if (systemError) *systemError = code;
  return error;
}

}  // namespace

DocumentError ReadDocumentBytes(const std::string& path, base::ByteVector& bytes, DWORD* systemError) {
  if (!win::FileExists(path)) return DocumentError::Missing;
  auto read = ReadStream(path);
  if (!read) read = win::ReadWholeFile(path, kLargestDocument);
  if (!read) return Failed(DocumentError::CannotOpen, systemError, GetLastError());
  bytes = std::move(*read);
  return DocumentError::None;
}

DocumentError WriteDocumentBytes(const std::string& path, base::ByteSpan bytes, DWORD* systemError) {
  win::FileReplacement replacement(path);
  if (!replacement) return Failed(DocumentError::CannotCreate, systemError, GetLastError());
  const std::string& temporary = replacement.HandOver();
  if (const HRESULT result = WriteStream(temporary, bytes); FAILED(result))
    return Failed(DocumentError::WriteFailed, systemError, SystemErrorOf(result));
  // Structured storage writes the last of a file as it lets go of it, and cannot tell of a full disk then.
  const auto written = ReadStream(temporary);
  if (!written || !std::ranges::equal(*written, bytes))
    return Failed(DocumentError::WriteFailed, systemError, ERROR_WRITE_FAULT);
  if (!replacement.Commit()) return Failed(DocumentError::WriteFailed, systemError, GetLastError());
  return DocumentError::None;
}

UINT SettingsFileErrorMessage(DocumentError error) {
  const auto* found = std::ranges::find(kMessages, error, &std::pair<DocumentError, UINT>::first);
  return found == std::end(kMessages) ? IDS_DOCUMENT_OTHER_ERROR : found->second;
}

}  // namespace terminal
