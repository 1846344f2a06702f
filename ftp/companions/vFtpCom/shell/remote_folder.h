// A directory on the server as a shell folder. It holds no listing: each enumeration asks the server.
#pragma once

#include "ftp/common/folder_view.h"
#include "ftp/companions/vFtpCom/engine_object.h"
#include "ftp/companions/vFtpCom/shell/remote_ids.h"

namespace ftp {

// Holds two things, the engine and an absolute ID list. The path on the server is not stored:
// Directory() works it out from the list and the engine's session at each call, so whatever
// replaces the list moves the whole folder.
class RemoteFolder final : public com::Object<IShellFolder, IPersistFolder2, IFtpEngineFolder, IFtpViewCallback> {
 public:
  // The list is taken by value and moved in unchecked, so the caller must pass one that holds the
  // site's item. Without that item the levels would still be counted from the session's home
  // directory.
  RemoteFolder(Engine& engine, CItemIdList absolute) : engine_(&engine), absolute_(std::move(absolute)) {}

  // IShellFolder. Wherever an item is expected, an absolute list is taken too.
  STDMETHODIMP ParseDisplayName(HWND, IBindCtx*, LPWSTR, ULONG*, LPITEMIDLIST*, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP EnumObjects(HWND owner, SHCONTF flags, IEnumIDList** items) override;
  STDMETHODIMP BindToObject(LPCITEMIDLIST item, IBindCtx* context, REFIID iid, void** out) override;
  STDMETHODIMP BindToStorage(LPCITEMIDLIST, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
  STDMETHODIMP CompareIDs(LPARAM column, LPCITEMIDLIST first, LPCITEMIDLIST second) override;
  STDMETHODIMP CreateViewObject(HWND owner, REFIID iid, void** out) override;
  STDMETHODIMP GetAttributesOf(UINT count, LPCITEMIDLIST* items, SFGAOF* attributes) override;
  STDMETHODIMP GetUIObjectOf(HWND owner, UINT count, LPCITEMIDLIST* items, REFIID iid, UINT*, void** out) override;
  STDMETHODIMP GetDisplayNameOf(LPCITEMIDLIST item, SHGDNF flags, STRRET* name) override;
  STDMETHODIMP SetNameOf(HWND owner, LPCITEMIDLIST item, LPCWSTR name, SHGDNF flags, LPITEMIDLIST* renamed) override;

  // IPersistFolder2
  STDMETHODIMP GetClassID(CLSID* classId) override;
  // Replaces the list and leaves the engine as it was. A list that Set does not take is answered
  // with E_INVALIDARG.
  STDMETHODIMP Initialize(LPCITEMIDLIST absolute) override { return absolute_.Set(absolute) ? S_OK : E_INVALIDARG; }
  // Forwards, so that both interfaces give the same list.
  STDMETHODIMP GetCurFolder(LPITEMIDLIST* list) override { return GetFolderIdList(list); }

  // IFtpEngineFolder
  STDMETHODIMP MakeRemoteDirectory(const char* name) override;
  STDMETHODIMP GetCurrentPath(char* path, int size) override;
  STDMETHODIMP GetFolderIdList(LPITEMIDLIST* list) override;
  STDMETHODIMP GetFolderObject(REFIID iid, void** object) override;
  STDMETHODIMP RenameItem(LPCITEMIDLIST item, const char* newName) override;

  // IFtpViewCallback
  STDMETHODIMP GetDetails(UINT message, UINT column, ColumnDetails* details) override;

  Engine& TheEngine() const { return *engine_; }
  const CItemIdList& Absolute() const { return absolute_; }
  // A list that ends at the site gives the session's home directory; otherwise the result is the
  // full path of the last item.
  std::string Directory() const { return DirectoryOfList(engine_->session, absolute_); }

 private:
  void* FindInterface(REFIID iid) override;
  CItemIdList AbsoluteOf(LPCITEMIDLIST item) const;
  Status ReadItems(SHCONTF flags, std::vector<TaskIdList>& items);
  HRESULT CreateView(REFIID iid, void** out);

  com::Ptr<Engine> engine_;
  CItemIdList absolute_;
};

}  // namespace ftp
