// An object of another program embedded in the client's document: its storage, its site in the
// document, and its picture, which the placeholder view and the document's own picture show. An
// object that can be edited in place is shown in the view's window, its menu on the main window.
#pragma once

#include <windows.h>

#include <ole2.h>

#include "base/com/object.h"

namespace ftp {

class CVFtpCDoc;

class CVFtpCCntrItem final : public com::Object<IOleClientSite, IAdviseSink, IOleInPlaceSite> {
 public:
  enum class Outcome { Made, Cancelled, Failed };

  explicit CVFtpCCntrItem(CVFtpCDoc& document) : document_(&document) {}
  ~CVFtpCCntrItem() override { Close(); }

  // Lets the user choose a kind of object or a file in the standard dialog, and makes the object
  // in `storage`. One that was made new, not from a file, is shown, in place in `view` where its
  // server can.
  Outcome CreateFromDialog(HWND view, IStorage* storage, const RECT& place);
  void Draw(HDC dc, const RECT& place) const;
  // Saves the object if it changed and lets it go; the document is gone for it afterwards.
  void Close();
  IOleObject* Object() const { return object_.Get(); }
  // Ends the editing in place: the server closes, and the view shows the object's picture again.
  void CloseInPlace() const;
  // The object's window while its menus and tools are shown in place; null otherwise.
  HWND ActiveWindow() const;
  // The view's window changed its size: the object keeps its place and is clipped to the view.
  void UpdateRects() const;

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

  // IOleWindow
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  // Not while the document itself is edited in place in another program.
  STDMETHODIMP CanInPlaceActivate() override;
  STDMETHODIMP OnInPlaceActivate() override;
  STDMETHODIMP OnUIActivate() override;
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position, LPRECT clip,
                                LPOLEINPLACEFRAMEINFO info) override;
  STDMETHODIMP Scroll(SIZE) override { return S_OK; }
  STDMETHODIMP OnUIDeactivate(BOOL) override;
  STDMETHODIMP OnInPlaceDeactivate() override;
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  STDMETHODIMP DeactivateAndUndo() override;
  STDMETHODIMP OnPosRectChange(LPCRECT position) override;

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  void OnChange() const;
  RECT Clip() const;

  CVFtpCDoc* document_;
  com::Ptr<IStorage> storage_;
  com::Ptr<IOleObject> object_;
  DWORD adviseCookie_ = 0;
  HWND view_ = nullptr;
  RECT place_{};
  com::Ptr<IOleInPlaceObject> inPlace_;
  com::Ptr<IOleInPlaceFrame> frame_;
  bool inPlaceActive_ = false;
  bool uiActive_ = false;
};

}  // namespace ftp
