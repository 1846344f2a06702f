// An object of another program embedded in the client's document: its storage, its site in the
// document, and its picture, which the placeholder view and the document's own picture show.
#pragma once

#include <windows.h>

#include <ole2.h>

#include "base/com/object.h"

namespace ftp {

class CVFtpCDoc;

class CVFtpCCntrItem final : public com::Object<IOleClientSite, IAdviseSink> {
 public:
  enum class Outcome { Made, Cancelled, Failed };

  explicit CVFtpCCntrItem(CVFtpCDoc& document) : document_(&document) {}
  ~CVFtpCCntrItem() override { Close(); }

  // Lets the user choose a kind of object or a file in the standard dialog, and makes the object
  // in `storage`. One that was made new, not from a file, is shown.
  Outcome CreateFromDialog(HWND owner, IStorage* storage, const RECT& place);
  void Draw(HDC dc, const RECT& place) const;
  // Saves the object if it changed and lets it go; the document is gone for it afterwards.
  void Close();
  IOleObject* Object() const { return object_.Get(); }

  // IOleClientSite
  STDMETHODIMP SaveObject() override;
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override;
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IAdviseSink: a change of the object's data or picture repaints the views.
  STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override { OnChange(); }
  STDMETHODIMP_(void) OnViewChange(DWORD, LONG) override { OnChange(); }
  STDMETHODIMP_(void) OnRename(IMoniker*) override {}
  STDMETHODIMP_(void) OnSave() override {}
  STDMETHODIMP_(void) OnClose() override { OnChange(); }

 private:
  void OnChange() const;

  CVFtpCDoc* document_;
  com::Ptr<IStorage> storage_;
  com::Ptr<IOleObject> object_;
  DWORD adviseCookie_ = 0;
};

}  // namespace ftp
