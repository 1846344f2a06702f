#include "ftp/companions/vFtpCom/shell/remote_data.h"

#include <shlwapi.h>

#include <algorithm>
#include <mutex>

#include "base/byte_writer.h"
#include "base/path.h"
#include "base/text.h"
#include "base/win/clipboard.h"
#include "ftp/companions/vFtpCom/session/site_options.h"
#include "ftp/companions/vFtpCom/session/transfer_batch.h"

namespace ftp {
namespace {

// Holds the process, the thread and the serial number of the object.
UINT ReferenceFormat() { return RegisterClipboardFormatA("Vantorel FTP Items"); }

std::array<FORMATETC, 3> Formats() {
  return {FormatOf(ReferenceFormat()), FormatOf(FileDescriptorFormat()), FormatOf(FileContentsFormat(), TYMED_ISTREAM)};
}

struct LiveObjects {
  std::mutex lock;
  std::map<uint32_t, RemoteData*> bySerial;
  uint32_t lastSerial = GetTickCount();
} liveObjects;

}  // namespace

FORMATETC FormatOf(UINT format, DWORD medium, LONG index) {
  return {static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, index, medium};
}

UINT FileDescriptorFormat() { return RegisterClipboardFormatA(CFSTR_FILEDESCRIPTORA); }

UINT FileContentsFormat() { return RegisterClipboardFormatA(CFSTR_FILECONTENTS); }

base::ByteVector GlobalDataOf(IDataObject& data, UINT format) {
  FORMATETC wanted = FormatOf(format);
  STGMEDIUM medium{};
  if (FAILED(data.GetData(&wanted, &medium))) return {};
  base::ByteVector bytes = medium.tymed == TYMED_HGLOBAL ? win::CopyFromGlobal(medium.hGlobal) : base::ByteVector{};
  ReleaseStgMedium(&medium);
  return bytes;
}

RemoteData::RemoteData(Engine& engine, const std::vector<CItemIdList>& absoluteItems) : engine_(&engine) {
  for (const CItemIdList& list : absoluteItems) items_.push_back(ItemOfList(engine.session, list));
  const std::lock_guard held{liveObjects.lock};
  liveObjects.bySerial[serial_ = ++liveObjects.lastSerial] = this;
}

RemoteData::~RemoteData() {
  const std::lock_guard held{liveObjects.lock};
  liveObjects.bySerial.erase(serial_);
}

com::Ptr<RemoteData> RemoteData::Behind(IDataObject& data) {
  const base::ByteVector reference = GlobalDataOf(data, ReferenceFormat());
  base::ByteReader in{reference};
  if (in.U32() != GetCurrentProcessId() || in.U32() != GetCurrentThreadId()) return nullptr;
  const std::lock_guard held{liveObjects.lock};
  const auto found = liveObjects.bySerial.find(in.U32());
  return found == liveObjects.bySerial.end() ? nullptr : found->second;
}

bool RemoteData::LiesIn(const Engine& engine, const std::string& directory) const {
  return engine_.Get() == &engine && items_[0].directory == directory;
}

HRESULT RemoteData::DownloadTo(const std::string& localFolder) {
  Session& session = engine_->session;
  return session.Run("", [&] {
    if (Status status = session.RequireConnection(); !status) return status;
    TransferBatch batch{session, TransferBatch::Attendance::Attended};
    for (const RemoteItem& item : items_) {
      session.events.Say(EngineEvent::Command,
                         (item.folder ? "getdir " : "get ") + Quoted(item.Path()) + ' ' + Quoted(localFolder));
      if (!batch.Download(item, localFolder)) break;
    }
    return batch.Finish();
  });
}

HRESULT RemoteData::Stage(const StagingFolder& folder) {
  Session& session = engine_->session;
  return session.Run("", [&] {
    if (Status status = session.RequireConnection(); !status) return status;
    TransferBatch batch{session, TransferBatch::Attendance::Unattended, IfExists::Overwrite};
    for (const RemoteItem& item : items_) batch.Download(item, folder.Path());
    return batch.Finish();
  });
}

Status RemoteData::AddVirtualFile(const RemoteItem& item, const std::string& relativeFolder,
                                  std::vector<VirtualFile>& files) {
  Session& session = engine_->session;
  const auto name = LocalNameFor(session.site, item.name);
  if (!name) return name.Outcome();
  const std::string path = base::JoinPath(relativeFolder, *name);
  if (path.size() >= MAX_PATH) return TooDeep();
  files.push_back({item, path});
  if (!item.folder) return {};
  const auto entries = session.List(item.Path());
  for (const ListingEntry& entry : *entries) {
    const RemoteItem child = ItemIn(item.Path(), entry);
    if (child.link && LeadsToFolder(session, child.directory, child.name)) continue;
    if (Status status = AddVirtualFile(child, path, files); !status) return status;
  }
  return entries.Outcome();
}

HRESULT RemoteData::ListVirtualFiles() {
  if (!files_.empty()) return S_OK;
  if (!engine_->session.Connected()) return E_FAIL;
  return engine_->session.Run("", [&] {
    std::vector<VirtualFile> files;
    for (const RemoteItem& item : items_) {
      if (Status status = AddVirtualFile(item, "", files); !status) return status;
    }
    files_ = std::move(files);
    return Status{};
  });
}

// No size is given: that of a text changes on its way.
base::ByteVector RemoteData::Descriptors() const {
  base::ByteWriter out;
  out.U32(static_cast<uint32_t>(files_.size()));
  for (const VirtualFile& file : files_) {
    FILEDESCRIPTORA descriptor{.dwFlags = FD_ATTRIBUTES};
    descriptor.dwFileAttributes = file.item.folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    base::CopyText(descriptor.cFileName, file.relativePath);
    out.Bytes({reinterpret_cast<const uint8_t*>(&descriptor), sizeof descriptor});
  }
  return out.Take();
}

HRESULT RemoteData::OpenContents(LONG index, IStream** stream) {
  if (static_cast<size_t>(index) >= files_.size() || files_[index].item.folder) return DV_E_LINDEX;
  if (!contents_) contents_.emplace();
  const std::string name = std::to_string(index);
  Session& session = engine_->session;
  const HRESULT result = session.Run("", [&] {
    TransferBatch batch{session, TransferBatch::Attendance::Unattended, IfExists::Skip};
    batch.Download(files_[index].item, contents_->Path(), name);
    return batch.Finish();
  });
  if (FAILED(result)) return result;
  return SHCreateStreamOnFileA(base::JoinPath(contents_->Path(), name).c_str(), STGM_READ | STGM_SHARE_DENY_NONE,
                               stream);
}

HRESULT RemoteData::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (!medium) return E_POINTER;
  *medium = {};
  const com::Ptr alive{this};
  HRESULT result = QueryGetData(format);
  if (result == S_OK && format->cfFormat != ReferenceFormat()) result = ListVirtualFiles();
  if (result != S_OK) return result;
  if (format->cfFormat == FileContentsFormat()) {
    result = OpenContents(format->lindex, &medium->pstm);
    if (SUCCEEDED(result)) medium->tymed = TYMED_ISTREAM;
    return result;
  }
  const base::ByteVector bytes =
      format->cfFormat == ReferenceFormat()
          ? base::ByteWriter{}.U32(GetCurrentProcessId()).U32(GetCurrentThreadId()).U32(serial_).Take()
          : Descriptors();
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = win::CopyToGlobal(bytes).Release();
  return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
}

HRESULT RemoteData::QueryGetData(FORMATETC* format) {
  if (!format) return E_POINTER;
  const auto matches = [&](const FORMATETC& offered) {
    return offered.cfFormat == format->cfFormat && (offered.tymed & format->tymed);
  };
  return std::ranges::any_of(Formats(), matches) ? S_OK : DV_E_FORMATETC;
}

HRESULT RemoteData::EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) {
  if (direction != DATADIR_GET) return E_NOTIMPL;
  const auto offered = Formats();
  return SHCreateStdEnumFmtEtc(static_cast<UINT>(offered.size()), offered.data(), formats);
}

}  // namespace ftp
