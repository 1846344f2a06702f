/*
 * Decides whether dropped or pasted data suits a folder and brings it there. The folder is either
 * a directory on an engine's site or a local one, and FindDestination tells which. CanDropData
 * only judges; DropData judges again and then acts. Data comes as a list of local paths, as
 * virtual files that are first saved to a staging folder, or from an engine's own RemoteData.
 * Paths then go to Upload or Copy, while remote items bound for a local folder are downloaded
 * directly.
 */
#include "ftp/companions/vFtpCom/shell/drop_handler.h"

#include <shellapi.h>

#include "base/path.h"
#include "base/scope_guard.h"
#include "base/text.h"
#include "ftp/common/engine_access.h"
#include "ftp/companions/vFtpCom/session/transfer_batch.h"
#include "ftp/companions/vFtpCom/shell/remote_data.h"
#include "protocols/ftp/windows/local_files.h"

namespace ftp {
namespace {

using Paths = std::vector<std::string>;

// A directory of an engine's site, or without an engine a local folder.
struct Destination {
  com::Ptr<Engine> engine;
  CItemIdList list;
  std::string localFolder;

  // Unknown until the site is connected, when the list ends at the site itself.
  std::string Directory() const { return DirectoryOfList(engine->session, list); }
};

std::optional<Destination> FindDestination(IShellFolder* folder, LPCITEMIDLIST folderList, LPCITEMIDLIST item) {
  // An empty item list stands for the desktop, the root of the shell's names.
  constexpr ITEMIDLIST kDesktop{};
  Destination destination{Engine::From(EngineOf(folder).Get()), CItemIdList{folderList ? folderList : &kDesktop}};
  destination.list.Append(item);
  if (destination.engine) {
    const Session& session = destination.engine->session;
    // A site that is not connected is accepted only if it may connect on demand, which Upload then
    // does.
    if (!NamesFolder(destination.list) || !(session.Connected() || session.connectOnDemand)) return std::nullopt;
    return destination;
  }
  char path[MAX_PATH];
  // Shell folders without a place in the file system have no path and are turned down here.
  if (!SHGetPathFromIDListA(destination.list, path) || !win::FolderExists(path)) return std::nullopt;
  destination.localFolder = path;
  return destination;
}

// Without a data object the clipboard is meant, as when pasting. The result can still be null, so
// callers test it.
com::Ptr<IDataObject> GivenOrClipboard(IDataObject* given) {
  com::Ptr data{given};
  if (!data) OleGetClipboard(data.Put());
  return data;
}

bool Offers(IDataObject& data, UINT format) {
  FORMATETC wanted = FormatOf(format);
  return data.QueryGetData(&wanted) == S_OK;
}

Paths DroppedFiles(IDataObject& data) {
  FORMATETC wanted = FormatOf(CF_HDROP);
  STGMEDIUM medium{};
  if (FAILED(data.GetData(&wanted, &medium))) return {};
  const base::ScopeExit release{[&] { ReleaseStgMedium(&medium); }};
  const auto drop = static_cast<HDROP>(medium.hGlobal);
  // With UINT_MAX as its index the call returns the number of files. A medium of another kind
  // gives an empty list.
  Paths paths(medium.tymed == TYMED_HGLOBAL ? DragQueryFileA(drop, UINT_MAX, nullptr, 0) : 0);
  for (UINT i = 0; i < paths.size(); ++i) {
    char path[4 * MAX_PATH] = "";
    DragQueryFileA(drop, i, path, sizeof path);
    paths[i] = path;
  }
  return paths;
}

// The index is the file's place among the descriptors. The file is committed only when a read
// succeeds with no bytes, which marks the end; a failed read or write leaves it uncommitted.
bool SaveContents(IDataObject& data, LONG index, const std::string& path) {
  constexpr ULONG kBlockSize = 256 * 1024;
  FORMATETC wanted = FormatOf(FileContentsFormat(), TYMED_ISTREAM, index);
  STGMEDIUM medium{};
  if (FAILED(data.GetData(&wanted, &medium))) return false;
  const base::ScopeExit release{[&] { ReleaseStgMedium(&medium); }};
  if (medium.tymed != TYMED_ISTREAM) return false;
  // The source may hand out a stream whose position is not at the start.
  medium.pstm->Seek({}, STREAM_SEEK_SET, nullptr);
  win::FileReplacement file{path};
  base::ByteVector block(kBlockSize);
  for (ULONG count = 0; SUCCEEDED(medium.pstm->Read(block.data(), kBlockSize, &count));) {
    if (count == 0) return file.Commit();
    if (!file.Write({block.data(), count})) break;
  }
  return false;
}

// The files of another program, or of an engine on another thread.
bool StageVirtualFiles(IDataObject& data, const StagingFolder& staging) {
  const base::ByteVector descriptors = GlobalDataOf(data, FileDescriptorFormat());
  base::ByteReader in{descriptors};
  const uint32_t count = in.U32();
  for (uint32_t index = 0; in && index < count; ++index) {
    base::ByteReader descriptor = in.Slice(sizeof(FILEDESCRIPTORA));
    // The flags say whether the attributes field holds anything. Without FD_ATTRIBUTES the entry
    // is taken as a file.
    const bool hasAttributes = descriptor.U32() & FD_ATTRIBUTES;
    descriptor.Seek(offsetof(FILEDESCRIPTORA, dwFileAttributes));
    const bool folder = (descriptor.U32() & FILE_ATTRIBUTE_DIRECTORY) && hasAttributes;
    descriptor.Seek(offsetof(FILEDESCRIPTORA, cFileName));
    // A name may be a relative path. "docs\a.txt" creates the folder docs in the staging folder
    // and saves a.txt in it; each part is cleaned by itself so that the separators survive.
    const auto names = base::SplitWords(descriptor.FixedText(MAX_PATH), "\\");
    std::string path = staging.Path();
    for (const std::string_view name : names) path = base::JoinPath(path, base::SafeFileName(name));
    if (names.empty() || !win::CreateFolders(folder ? path : std::string{base::FolderOf(path)})) return false;
    if (!folder && !SaveContents(data, static_cast<LONG>(index), path)) return false;
  }
  // A count of zero is a failure too, as there is nothing to drop.
  return in && count > 0;
}

HRESULT Upload(const Paths& paths, const Destination& destination, bool recorded) {
  Session& session = destination.engine->session;
  return session.Run("", [&] {
    if (Status status = session.RequireConnection(); !status) return status;
    // The directory is asked for only now, because before the connection it may be unknown.
    const std::string directory = destination.Directory();
    TransferBatch batch{session, TransferBatch::Attendance::Attended};
    for (const std::string& path : paths) {
      // Staged files lie at passing paths that the user never named, so no command is shown for
      // them.
      if (recorded)
        session.events.Say(EngineEvent::Command, "put " + Quoted(path) + ' ' + Quoted(JoinRemoteFile(directory, "")));
      if (!batch.Upload(path, directory)) break;
    }
    return batch.Finish();
  });
}

HRESULT Copy(const Paths& paths, const std::string& folder, Engine* listener) {
  // Without an engine to listen, the active window owns the copy's dialogs.
  const Status status = CopyLocal(listener ? listener->session.Owner() : GetActiveWindow(), paths, folder);
  if (listener) listener->session.events.Raise(EngineEvent::LocalContents);
  return status ? S_OK : E_FAIL;
}

// Shows the drop cursor for one folder. DragOver receives no data object, so the verdict of
// DragEnter is kept in acceptable_ for it.
class FolderDropTarget final : public com::Object<IDropTarget> {
 public:
  FolderDropTarget(IShellFolder* folder, LPCITEMIDLIST absolute) : folder_(folder), absolute_(absolute) {}

  STDMETHODIMP DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override {
    // The test for null matters: CanDropData would take a null object to mean the clipboard.
    acceptable_ = data && handler_->CanDropData(data, folder_.Get(), absolute_, nullptr) == S_OK;
    return DragOver(keys, point, effect);
  }
  STDMETHODIMP DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = acceptable_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
  }
  STDMETHODIMP DragLeave() override { return S_OK; }
  STDMETHODIMP Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override {
    // The outcome replaces the verdict, so DragOver reports no effect to the source when the drop
    // has failed.
    acceptable_ = data && handler_->DropData(data, folder_.Get(), absolute_, nullptr, nullptr) == S_OK;
    return DragOver(keys, point, effect);
  }

 private:
  com::Ptr<DropHandler> handler_ = com::Make<DropHandler>();
  com::Ptr<IShellFolder> folder_;
  CItemIdList absolute_;
  bool acceptable_ = false;
};

}  // namespace

// Items are not dropped into the folder in which they lie.
HRESULT DropHandler::CanDropData(IDataObject* given, IShellFolder* folder, LPCITEMIDLIST folderList,
                                 LPCITEMIDLIST item) {
  const auto data = GivenOrClipboard(given);
  const auto destination = data ? FindDestination(folder, folderList, item) : std::nullopt;
  if (!destination) return S_FALSE;
  if (Offers(*data, CF_HDROP)) {
    // A site takes any list of local files, so the paths need not be read.
    if (destination->engine) return S_OK;
    const Paths paths = DroppedFiles(*data);
    const auto isTarget = [&](std::string_view path) {
      return base::EqualsIgnoringCase(path, destination->localFolder);
    };
    // Only the first path is compared. Dropping C:\data\a.txt or C:\data itself on C:\data is
    // refused.
    return paths.empty() || isTarget(paths[0]) || isTarget(base::FolderOf(paths[0])) ? S_FALSE : S_OK;
  }
  if (!Offers(*data, FileDescriptorFormat())) return S_FALSE;
  const auto remote = destination->engine ? RemoteData::Behind(*data) : nullptr;
  return remote && remote->LiesIn(*destination->engine, destination->Directory()) ? S_FALSE : S_OK;
}

HRESULT DropHandler::DropData(IDataObject* given, IShellFolder* folder, LPCITEMIDLIST folderList, LPCITEMIDLIST item,
                              IFtpEngine* engine) {
  const auto data = GivenOrClipboard(given);
  // The object already fetched is passed on, so that the check and the drop see the same data even
  // if the clipboard changes.
  if (!data || CanDropData(data.Get(), folder, folderList, item) != S_OK) return E_INVALIDARG;
  // The optional is not empty here, since CanDropData gives S_OK only where it found the same
  // destination.
  const Destination destination = *FindDestination(folder, folderList, item);
  const auto listener = Engine::From(engine);
  const auto remote = RemoteData::Behind(*data);
  if (remote && !destination.engine) return remote->DownloadTo(destination.localFolder);

  Paths paths = remote ? Paths{} : DroppedFiles(*data);
  // Declared outside the block so that the staging folder lives until Upload or Copy has read its
  // files.
  std::optional<StagingFolder> staging;
  if (paths.empty()) {
    staging.emplace();
    // Remote items reach this point only on their way to another site directory, so they pass
    // through this computer.
    const HRESULT staged = remote ? remote->Stage(*staging) : StageVirtualFiles(*data, *staging) ? S_OK : E_FAIL;
    if (FAILED(staged)) return staged;
    paths = staging->Contents();
  }
  return destination.engine ? Upload(paths, destination, !staging)
                            : Copy(paths, destination.localFolder, listener.Get());
}

com::Ptr<IDropTarget> MakeDropTarget(IShellFolder* folder, LPCITEMIDLIST absolute) {
  return com::Make<FolderDropTarget>(folder, absolute);
}

}  // namespace ftp
