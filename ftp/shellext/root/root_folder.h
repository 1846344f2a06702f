// The root of the namespace: the stored sites and "Add Site". Everything below a site is the engine's.
#pragma once

#include "base/com/object.h"
#include "ftp/common/item_data.h"

namespace ftp {

class CFtpFolder final : public com::Object<IPersistFolder, IShellFolder> {
 public:
  ~CFtpFolder() override;

  CItemIdList AbsoluteOf(LPCITEMIDLIST item) const;

  STDMETHODIMP GetClassID(CLSID* classId) override;
  STDMETHODIMP Initialize(LPCITEMIDLIST absolute) override;

  STDMETHODIMP ParseDisplayName(HWND, IBindCtx*, LPWSTR, ULONG*, LPITEMIDLIST*, ULONG*) override { return E_NOTIMPL; }
  STDMETHODIMP EnumObjects(HWND owner, SHCONTF flags, IEnumIDList** items) override;
  STDMETHODIMP BindToObject(LPCITEMIDLIST list, IBindCtx* context, REFIID iid, void** out) override;
  STDMETHODIMP BindToStorage(LPCITEMIDLIST, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
  STDMETHODIMP CompareIDs(LPARAM column, LPCITEMIDLIST first, LPCITEMIDLIST second) override;
  STDMETHODIMP CreateViewObject(HWND owner, REFIID iid, void** out) override;
  STDMETHODIMP GetAttributesOf(UINT count, LPCITEMIDLIST* items, SFGAOF* attributes) override;
  STDMETHODIMP GetUIObjectOf(HWND owner, UINT count, LPCITEMIDLIST* items, REFIID iid, UINT*, void** out) override;
  STDMETHODIMP GetDisplayNameOf(LPCITEMIDLIST item, SHGDNF flags, STRRET* name) override;
  STDMETHODIMP SetNameOf(HWND owner, LPCITEMIDLIST item, LPCWSTR name, SHGDNF flags, LPITEMIDLIST* renamed) override;

 private:
  void* FindInterface(REFIID iid) override {
    return Object::FindInterface(iid == IID_IPersist ? IID_IPersistFolder : iid);
  }

  CItemIdList absolute_;
};

// Before a site that its tree may stand in is renamed or deleted. Other windows are left alone.
void SendExplorerToRoot(HWND window);

}  // namespace ftp
