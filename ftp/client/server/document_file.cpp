#include "ftp/client/server/document_file.h"

#include <cstring>

#include "base/com/ptr.h"
#include "ftp/client/server/document_server.h"
#include "ftp/client/text/stored_document.h"

namespace ftp {
namespace {

constexpr wchar_t kContentsStream[] = L"Contents";
constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;
// The stream holds a site's name; anything much larger is not one of ours.
constexpr ULONGLONG kLongestContents = 1 << 20;

com::Ptr<ILockBytes> BytesInMemory() {
  com::Ptr<ILockBytes> bytes;
  if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.Put()))) return {};
  return bytes;
}

}  // namespace

HRESULT SaveDocumentContents(IStorage& storage, std::string_view siteName) {
  if (const HRESULT written = WriteClassStg(&storage, kDocumentClassId); FAILED(written)) return written;
  com::Ptr<IStream> stream;
  if (FAILED(storage.CreateStream(kContentsStream, kCreate, 0, 0, stream.Put()))) return STG_E_WRITEFAULT;
  const std::string contents = ArchivedString(siteName);
  ULONG written = 0;
  const HRESULT result = stream->Write(contents.data(), static_cast<ULONG>(contents.size()), &written);
  if (FAILED(result)) return result;
  return written == contents.size() ? S_OK : STG_E_WRITEFAULT;
}

std::optional<std::string> LoadDocumentContents(IStorage& storage) {
  com::Ptr<IStream> stream;
  if (FAILED(storage.OpenStream(kContentsStream, nullptr, kRead, 0, stream.Put()))) return std::nullopt;
  STATSTG status{};
  if (FAILED(stream->Stat(&status, STATFLAG_NONAME)) || status.cbSize.QuadPart > kLongestContents) return std::nullopt;
  base::ByteVector contents(static_cast<size_t>(status.cbSize.QuadPart));
  ULONG read = 0;
  if (FAILED(stream->Read(contents.data(), static_cast<ULONG>(contents.size()), &read)) || read != contents.size())
    return std::nullopt;
  // Containers keep objects that earlier versions saved with the name after its length in 32 bits.
  if (auto name = ReadDocumentContents(contents)) return name;
  return ReadEarlierDocument(contents);
}

std::optional<base::ByteVector> DocumentFile(std::string_view siteName) {
  const com::Ptr<ILockBytes> bytes = BytesInMemory();
  com::Ptr<IStorage> storage;
  if (!bytes || FAILED(StgCreateDocfileOnILockBytes(bytes.Get(), kCreate, 0, storage.Put()))) return std::nullopt;
  if (FAILED(SaveDocumentContents(*storage, siteName)) || FAILED(storage->Commit(STGC_DEFAULT))) return std::nullopt;
  storage.Reset();
  STATSTG status{};
  HGLOBAL memory = nullptr;
  if (FAILED(bytes->Stat(&status, STATFLAG_NONAME)) || FAILED(GetHGlobalFromILockBytes(bytes.Get(), &memory)))
    return std::nullopt;
  const auto* data = static_cast<const uint8_t*>(GlobalLock(memory));
  if (!data) return std::nullopt;
  base::ByteVector file(data, data + status.cbSize.QuadPart);
  GlobalUnlock(memory);
  return file;
}

std::optional<std::string> ReadDocumentFile(base::ByteSpan file) {
  const com::Ptr<ILockBytes> bytes = BytesInMemory();
  if (!bytes) return std::nullopt;
  ULONG written = 0;
  if (FAILED(bytes->WriteAt({}, file.data(), static_cast<ULONG>(file.size()), &written)) || written != file.size())
    return std::nullopt;
  if (StgIsStorageILockBytes(bytes.Get()) != S_OK) return ReadEarlierDocument(file);
  com::Ptr<IStorage> storage;
  if (FAILED(StgOpenStorageOnILockBytes(bytes.Get(), nullptr, kRead, nullptr, 0, storage.Put()))) return std::nullopt;
  return LoadDocumentContents(*storage);
}

}  // namespace ftp
