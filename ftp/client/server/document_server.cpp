/*
 * Serves the client's document to embedding containers. The registered class factory makes sure of
 * a document and creates a CVFtpCSrvrItem, which then answers the container's calls for pictures,
 * storage, verbs and views. Activation in place, whether from a verb or from a document view, runs
 * through ActivateIn, which hands the window work to a CInPlaceFrame. Items enter themselves in
 * liveItems and leave it on destruction, and the free functions that act on in-place editing reach
 * them through that list. The remaining functions write and remove the registry entries that lead
 * the shell and containers to the program.
 */
#include "ftp/client/server/document_server.h"

#include <docobj.h>
#include <oleauto.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "base/com/registration.h"
#include "base/com/variant.h"
#include "base/win/module.h"
#include "base/win/unicode.h"
#include "ftp/client/application.h"
#include "ftp/client/document.h"
#include "ftp/client/document_template.h"
#include "ftp/client/server/container_item.h"
#include "ftp/client/server/document_file.h"
#include "ftp/client/server/in_place_frame.h"
#include "ftp/client/views/runtime_classes.h"
#include "ftp/common/engine_access.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

// HIMETRIC: the picture of the item is 3 by 3 centimetres.
constexpr LONG kItemExtent = 3000;

// In the item's picture of 3000 by 3000 units.
void DrawFirstEmbedded(HDC dc) {
  // One unit is 0.01 mm, so the object takes a square of 10 mm, set 0.1 mm in from the top left
  // corner. The rest of the 30 mm picture stays empty.
  constexpr RECT kPlace{10, 10, 1010, 1010};
  const CVFtpCDoc* document = TheApp().document;
  // Without a document, or with one that has no embedded objects, nothing is drawn and the callers
  // still report success with an empty picture.
  if (document && !document->items.empty()) document->items.front()->Draw(dc, kPlace);
}

// The embedded item. Its picture draws the document's first embedded object; its storage holds the
// name of the engine's site.
class CVFtpCSrvrItem;

// The items that containers hold. A program that a container started ends with the last one.
std::vector<CVFtpCSrvrItem*> liveItems;

// Towards other programs it is the document: it answers the document's dispatch interface.
// An ActiveX document container gets the item as its document, with one view: the item itself.
class CVFtpCSrvrItem final
    : public com::Object<IOleObject, IDataObject, IPersistStorage, IViewObject2, IOleInPlaceObject,
                         IOleInPlaceActiveObject, EmptyDispatch, IOleDocument, IOleDocumentView> {
 public:
  // The lock taken here is given back in the destructor, so an item keeps the application locked
  // for exactly as long as it exists.
  CVFtpCSrvrItem() {
    liveItems.push_back(this);
    TheApp().LockApp();
  }
  // The frame goes first, because ending it still calls the container. The item leaves the list
  // before the test for emptiness, so the last one finds the list empty and reports it. The lock
  // is released after that report.
  ~CVFtpCSrvrItem() override {
    inPlace_.reset();
    std::erase(liveItems, this);
    if (liveItems.empty()) TheApp().OnLastEmbeddedItemGone();
    TheApp().UnlockApp();
  }

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override {
    site_ = site;
    return S_OK;
  }
  STDMETHODIMP GetClientSite(IOleClientSite** site) override { return site_.CopyTo(site); }
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  // The container gets its menus and borders back before its sinks hear that the item closes. The
  // holder exists only once somebody has called Advise.
  STDMETHODIMP Close(DWORD) override {
    if (inPlace_) inPlace_->Deactivate();
    if (advise_) advise_->SendOnClose();
    return S_OK;
  }
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  // A container that can show the item in place gets it there; otherwise, and for Open, the client's
  // main window shows.
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* active, LONG, HWND, LPCRECT) override {
    if (verb == OLEIVERB_HIDE) {
      if (inPlace_) inPlace_->Deactivate();
      return S_OK;
    }
    if (verb == OLEIVERB_OPEN && inPlace_) inPlace_->Deactivate();
    // The site passed with the verb wins over the one stored by SetClientSite.
    IOleClientSite* site = active ? active : site_.Get();
    // A document container activates the item's view itself.
    if (verb != OLEIVERB_OPEN)
      if (const auto documentSite = com::Query<IOleDocumentSite>(site))
        return documentSite->ActivateMe(static_cast<IOleDocumentView*>(this));
    // A failed activation is not final here. For example, the primary verb in a container without
    // IOleInPlaceSite gets E_NOINTERFACE, passes the next test too, and ends with the main window
    // shown.
    if (verb != OLEIVERB_OPEN && SUCCEEDED(ActivateInPlace(site, verb))) return S_OK;
    // These two verbs ask for in-place editing and nothing else, so no window opens in its stead.
    // The code returned is a success code, which tells the container that the verb is valid but
    // cannot be done now.
    if (verb == OLEIVERB_INPLACEACTIVATE || verb == OLEIVERB_UIACTIVATE) return OLEOBJ_S_CANNOT_DOVERB_NOW;
    if (const HWND main = TheApp().MainWindow()) {
      ShowWindow(main, SW_SHOWNORMAL);
      SetForegroundWindow(main);
    }
    if (site_) site_->ShowObject();
    return S_OK;
  }
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override { return OleRegEnumVerbs(kDocumentClassId, verbs); }
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* id) override {
    *id = kDocumentClassId;
    return S_OK;
  }
  STDMETHODIMP GetUserType(DWORD form, LPOLESTR* type) override {
    return OleRegGetUserType(kDocumentClassId, form, type);
  }
  // The extent is fixed at kItemExtent, so a container's wish for another size is refused and
  // GetExtent goes on giving the same answer.
  STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return E_FAIL; }
  STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override {
    if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
    *size = {kItemExtent, kItemExtent};
    return S_OK;
  }
  STDMETHODIMP Advise(IAdviseSink* sink, DWORD* cookie) override {
    // The holder is made at the first Advise. Until then no cookie has been given out, which is
    // why Unadvise and EnumAdvise fail without one.
    if (!advise_ && FAILED(CreateOleAdviseHolder(advise_.Put()))) return E_OUTOFMEMORY;
    return advise_->Advise(sink, cookie);
  }
  STDMETHODIMP Unadvise(DWORD cookie) override { return advise_ ? advise_->Unadvise(cookie) : E_FAIL; }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** advises) override { return advise_ ? advise_->EnumAdvise(advises) : E_FAIL; }
  STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override {
    return OleRegGetMiscStatus(kDocumentClassId, aspect, status);
  }
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IDataObject: the item's picture as a metafile.
  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
    // The medium types are bits, so a caller may offer several at once; it is enough that the
    // metafile picture is among them.
    if (format->cfFormat != CF_METAFILEPICT || !(format->tymed & TYMED_MFPICT)) return DV_E_FORMATETC;
    const HDC dc = CreateMetaFileA(nullptr);
    // The metafile records only the window side of the mapping. Whoever plays it sets the
    // viewport, and the picture stretches to that.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, kItemExtent, kItemExtent, nullptr);
    DrawFirstEmbedded(dc);
    const HMETAFILE metafile = CloseMetaFile(dc);
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, sizeof(METAFILEPICT));
    if (!metafile || !block) return E_OUTOFMEMORY;
    // With this mapping mode the extents of METAFILEPICT are in 0.01 mm, so 3000 suggests a
    // picture 30 mm wide and high.
    auto* picture = static_cast<METAFILEPICT*>(GlobalLock(block));
    *picture = {MM_ANISOTROPIC, kItemExtent, kItemExtent, metafile};
    GlobalUnlock(block);
    medium->tymed = TYMED_MFPICT;
    medium->hMetaFilePict = block;
    // With no release object named, the receiver owns the block and the metafile, and
    // ReleaseStgMedium frees both.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC* format) override {
    return format->cfFormat == CF_METAFILEPICT && (format->tymed & TYMED_MFPICT) ? S_OK : DV_E_FORMATETC;
  }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    // The picture does not depend on a target device, so formats that differ in the device alone
    // give the same data.
    out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
  }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
    return OleRegEnumFormatEtc(kDocumentClassId, direction, formats);
  }
  STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

  // IPersistStorage: the document stores the site's name. Loading takes nothing up; a storage
  // that holds no document of ours is refused.
  STDMETHODIMP GetClassID(CLSID* id) override { return GetUserClassID(id); }
  // S_OK means changed, S_FALSE would mean unchanged. A container that asks is thus told to save,
  // and the storage gets the site name as it is at that time.
  STDMETHODIMP IsDirty() override { return S_OK; }
  STDMETHODIMP InitNew(IStorage*) override { return S_OK; }
  STDMETHODIMP Load(IStorage* storage) override {
    if (!storage) return E_POINTER;
    // The test is whether a name was found, not whether it has any characters: a stored empty name
    // loads successfully. The name itself is dropped.
    return LoadDocumentContents(*storage) ? S_OK : STG_E_READFAULT;
  }
  STDMETHODIMP Save(IStorage* storage, BOOL) override {
    if (!storage) return E_POINTER;
    return SaveDocumentContents(*storage, CVFtpCDoc::StoredSiteName());
  }
  // No storage pointer is kept between calls, so there is nothing to take up again here and
  // nothing to let go of in HandsOffStorage.
  STDMETHODIMP SaveCompleted(IStorage*) override { return S_OK; }
  STDMETHODIMP HandsOffStorage() override { return S_OK; }

  // IViewObject2
  STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                    BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!dc || !bounds) return E_INVALIDARG;
    // The device context belongs to the caller, so its mapping is saved before the changes and
    // restored after the drawing.
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, kItemExtent, kItemExtent, nullptr);
    // The 3000 units are stretched over the bounds. With bounds from (50, 20) to (350, 320) one
    // pixel is 10 units, and the object's square from 10 to 1010 lands at x 51 to 151 and y 21 to
    // 121.
    SetViewportOrgEx(dc, bounds->left, bounds->top, nullptr);
    SetViewportExtEx(dc, bounds->right - bounds->left, bounds->bottom - bounds->top, nullptr);
    DrawFirstEmbedded(dc);
    RestoreDC(dc, saved);
    return S_OK;
  }
  STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return S_FALSE; }
  STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink* sink) override {
    viewSink_ = sink;
    return S_OK;
  }
  STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink** sink) override { return viewSink_.CopyTo(sink); }
  STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override { return GetExtent(aspect, size); }

  // IOleWindow, for both in-place interfaces.
  STDMETHODIMP GetWindow(HWND* window) override {
    // Both in-place interfaces inherit this method, and one body answers for both. Before the
    // first activation, and after the frame's window has gone, the caller gets a null window and
    // E_FAIL.
    if (!window) return E_POINTER;
    *window = inPlace_ ? inPlace_->Hwnd() : nullptr;
    return *window ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceObject
  // The frame stays until another activation or the item's end: this may come while the frame is
  // itself calling out to the container.
  STDMETHODIMP InPlaceDeactivate() override {
    if (inPlace_) inPlace_->Deactivate();
    return S_OK;
  }
  STDMETHODIMP UIDeactivate() override { return inPlace_ ? inPlace_->UIDeactivate() : S_OK; }
  bool InPlaceActive() const { return inPlace_ && inPlace_->Active(); }
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override {
    if (!position || !clip) return E_INVALIDARG;
    return inPlace_ ? inPlace_->SetObjectRects(*position, *clip) : E_UNEXPECTED;
  }
  STDMETHODIMP ReactivateAndUndo() override { return INPLACE_E_NOTUNDOABLE; }

  // IOleInPlaceActiveObject
  STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  // When the container's document window loses activation, the menus and tools are withdrawn, but
  // the item stays active in place.
  STDMETHODIMP OnDocWindowActivate(BOOL active) override {
    if (!active && inPlace_) inPlace_->UIDeactivate();
    return S_OK;
  }
  STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow*, BOOL isFrame) override {
    if (!border) return E_INVALIDARG;
    return inPlace_ ? inPlace_->ResizeBorder(*border, isFrame) : S_OK;
  }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

  // IOleDocument
  STDMETHODIMP CreateView(IOleInPlaceSite* site, IStream*, DWORD, IOleDocumentView** view) override {
    if (!view) return E_POINTER;
    *view = nullptr;
    // A site given here goes through SetInPlaceSite, so a frame that stands in another site is
    // ended first.
    if (site) SetInPlaceSite(site);
    return ThisView(view);
  }
  STDMETHODIMP GetDocMiscStatus(DWORD* status) override {
    if (!status) return E_POINTER;
    *status = 0;
    return S_OK;
  }
  STDMETHODIMP EnumViews(IEnumOleDocumentViews** views, IOleDocumentView** view) override {
    if (!views || !view) return E_POINTER;
    *views = nullptr;  // the one view comes alone
    return ThisView(view);
  }

  // IOleDocumentView: the view fills the rectangle that the container gives.
  STDMETHODIMP SetInPlaceSite(IOleInPlaceSite* site) override {
    // A frame is bound to the site it was made with. When the site changes, the frame must be
    // taken down while the old site can still be told; when the same site comes again, the frame
    // stays as it is.
    if (inPlace_ && site != viewSite_.Get()) {
      inPlace_->Deactivate();
      inPlace_.reset();
    }
    viewSite_ = site;
    return S_OK;
  }
  STDMETHODIMP GetInPlaceSite(IOleInPlaceSite** site) override {
    if (!site) return E_POINTER;
    *site = com::Ptr<IOleInPlaceSite>{viewSite_}.Detach();
    return S_OK;
  }
  STDMETHODIMP GetDocument(IUnknown** document) override {
    if (!document) return E_POINTER;
    *document = Unknown();
    // The caller receives a reference of its own and releases it; the item counts it here.
    AddRef();
    return S_OK;
  }
  STDMETHODIMP SetRect(LPRECT place) override {
    if (!place) return E_POINTER;
    // The rectangle is kept even when there is no frame yet. ActivateView applies it once there is
    // one.
    viewPlace_ = *place;
    // Position and clip are the same rectangle, so CInPlaceFrame::Place cuts away the resize
    // border, which lies outside the position. A document view therefore shows no border to drag.
    return inPlace_ ? inPlace_->SetObjectRects(*place, *place) : S_OK;
  }
  STDMETHODIMP GetRect(LPRECT place) override {
    if (!place) return E_POINTER;
    *place = viewPlace_;
    return S_OK;
  }
  STDMETHODIMP SetRectComplex(LPRECT, LPRECT, LPRECT, LPRECT) override { return E_NOTIMPL; }
  STDMETHODIMP Show(BOOL show) override {
    // A site must have come through CreateView or SetInPlaceSite before the view can be shown.
    // Showing does not ask for menus and tools; UIActivate does.
    if (show) return viewSite_ ? ActivateView(false) : E_UNEXPECTED;
    if (inPlace_) inPlace_->Deactivate();
    return S_OK;
  }
  STDMETHODIMP UIActivate(BOOL activate) override {
    if (activate) return viewSite_ ? ActivateView(true) : E_UNEXPECTED;
    return inPlace_ ? inPlace_->UIDeactivate() : S_OK;
  }
  STDMETHODIMP Open() override { return E_NOTIMPL; }
  STDMETHODIMP CloseView(DWORD) override {
    // The view is hidden first, then the site is dropped, which also destroys the frame.
    Show(FALSE);
    return SetInPlaceSite(nullptr);
  }
  // The view keeps no state of its own.
  STDMETHODIMP SaveViewState(LPSTREAM) override { return S_OK; }
  STDMETHODIMP ApplyViewState(LPSTREAM) override { return S_OK; }
  STDMETHODIMP Clone(IOleInPlaceSite*, IOleDocumentView** view) override {
    if (view) *view = nullptr;
    return E_NOTIMPL;
  }

 protected:
  // Answers for base interfaces that are not in the class's own list. IOleWindow is a base of two
  // of the listed interfaces, so the cast has to go by way of one of them. The document's dispatch
  // identifier leads to the plain IDispatch.
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IPersist) return static_cast<IPersistStorage*>(this);
    if (iid == IID_IOleWindow) return static_cast<IOleInPlaceObject*>(this);
    if (iid == IID_IViewObject) return static_cast<IViewObject2*>(this);
    if (iid == kDocumentDispatchId) return static_cast<IDispatch*>(this);
    return Object::FindInterface(iid);
  }

 private:
  HRESULT ActivateInPlace(IOleClientSite* site, LONG verb) {
    const auto inPlaceSite = com::Query<IOleInPlaceSite>(site);
    if (!inPlaceSite) return E_NOINTERFACE;
    // Only OLEIVERB_INPLACEACTIVATE leaves the menus and tools out; the primary verb, for one,
    // brings them along.
    const HRESULT activated = ActivateIn(inPlaceSite.Get(), verb != OLEIVERB_INPLACEACTIVATE);
    if (SUCCEEDED(activated) && site_) site_->ShowObject();
    return activated;
  }

  HRESULT ActivateView(bool uiActivate) {
    const HRESULT activated = ActivateIn(viewSite_.Get(), uiActivate);
    // The rectangle is applied after activation, because the frame must exist to take it. While
    // SetRect has not been called it is all zeros, and the place that the container gave during
    // activation stands.
    if (SUCCEEDED(activated) && inPlace_ && !IsRectEmpty(&viewPlace_)) inPlace_->SetObjectRects(viewPlace_, viewPlace_);
    return activated;
  }

  // Not while the document itself is shown in the client's own window.
  HRESULT ActivateIn(IOleInPlaceSite* inPlaceSite, bool uiActivate) {
    // A visible main window refuses activation, so the document is not shown in two places. DoVerb
    // then falls back to that window for the verbs that allow it.
    if (const HWND main = TheApp().MainWindow(); main && IsWindowVisible(main)) return E_FAIL;
    // An active frame is used again, so Show followed by UIActivate adds the menus and tools to
    // the same window. An inactive one left by an earlier deactivation is replaced.
    if (!inPlace_ || !inPlace_->Active()) inPlace_ = std::make_unique<CInPlaceFrame>(inPlaceSite);
    const HRESULT activated = inPlace_->Activate(this, uiActivate);
    // When just the menus or tools failed, the frame may still be active in place and is kept.
    if (FAILED(activated) && !inPlace_->Active()) inPlace_.reset();
    return activated;
  }

  // The item is its own view, so a view is handed out as one more reference to the item.
  HRESULT ThisView(IOleDocumentView** view) {
    *view = this;
    AddRef();
    return S_OK;
  }

  // Null until the first activation. After a deactivation it may still hold an inactive frame, so
  // its presence alone does not mean that the item is active.
  std::unique_ptr<CInPlaceFrame> inPlace_;
  // The site for the document view. It is separate from site_, which is the embedding site that
  // verbs use.
  com::Ptr<IOleInPlaceSite> viewSite_;
  RECT viewPlace_{};
  com::Ptr<IOleClientSite> site_;
  com::Ptr<IOleAdviseHolder> advise_;
  com::Ptr<IAdviseSink> viewSink_;
};

}  // namespace

namespace {

bool WriteClassesKeys(std::span<const std::pair<std::string, std::string>> values) {
  bool written = true;
  // The write stands before the && so that a failure does not stop the later keys: all are tried,
  // and the result tells whether all succeeded.
  for (const auto& [path, value] : values) written = com::CreateClassesKey(path).WriteText("", value) && written;
  return written;
}

}  // namespace

void DeactivateServerInPlaceUi() {
  // UIDeactivate calls out to containers, which may release items, and a destroyed item erases
  // itself from liveItems. The loop runs over a copy, so such a change does not upset the
  // iteration.
  for (CVFtpCSrvrItem* item : std::vector{liveItems}) item->UIDeactivate();
}

bool IsServerInPlaceActive() {
  return std::ranges::any_of(liveItems, [](const CVFtpCSrvrItem* item) { return item->InPlaceActive(); });
}

bool RegisterShellFileTypes(const DocumentTemplate& documents) {
  using Text = DocumentTemplate::Text;
  const std::string program = win::ModulePath(nullptr);
  const std::string type = documents.GetText(Text::FileTypeId);
  const std::string extension = documents.GetText(Text::FilterExtension);
  // Both texts become key names. With an empty one the values would land outside the file type's
  // own keys.
  if (type.empty() || extension.empty()) return false;
  const std::pair<std::string, std::string> values[] = {
      {type, documents.GetText(Text::FileTypeName)},
      {type + "\\DefaultIcon", program + ",0"},
      // A running program is asked through its DDE service; the shell starts one first when none runs.
      {type + "\\shell\\open\\command", '"' + program + "\" /dde"},
      {type + "\\shell\\open\\ddeexec", "[open(\"%1\")]"},
      // Printing starts a copy of its own, which prints the file and ends.
      {type + "\\shell\\print\\command", '"' + program + "\" /p \"%1\""},
      {type + "\\shell\\printto\\command", '"' + program + "\" /pt \"%1\" \"%2\" \"%3\" \"%4\""},
      {extension, type},
  };
  return WriteClassesKeys(values);
}

bool RegisterDocumentServer(const DocumentTemplate& documents) {
  using Text = DocumentTemplate::Text;
  const std::string classKey = "CLSID\\" + com::GuidText(kDocumentClassId);
  const std::string program = win::ModulePath(nullptr);
  const std::string type = documents.GetText(Text::FileTypeId);
  if (type.empty()) return false;
  const std::pair<std::string, std::string> values[] = {
      {classKey, documents.GetText(Text::FileTypeName)},
      {classKey + "\\LocalServer32", program},
      // Containers reach the program through the system's default handler.
      {classKey + "\\InprocHandler32", "ole32.dll"},
      {classKey + "\\ProgID", type},
      {classKey + "\\DefaultIcon", program + ",0"},
      {classKey + "\\DocObject", "0"},
      {classKey + "\\Insertable", ""},
      {type + "\\CLSID", com::GuidText(kDocumentClassId)},
      {type + "\\Insertable", ""},
  };
  const bool written = WriteClassesKeys(values);
  // The library is registered even when some keys could not be written; the failure still shows in
  // the result.
  const std::wstring path = win::ToWide(program);
  com::Ptr<ITypeLib> library;
  // REGKIND_NONE loads the library without registering it, which leaves the registration to the
  // explicit call below.
  if (FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.Put()))) return false;
  // RegisterTypeLib takes the path as a pointer to non-const characters, hence the second,
  // writable string.
  std::wstring file = path;
  return SUCCEEDED(RegisterTypeLib(library.Get(), file.data(), nullptr)) && written;
}

bool UnregisterDocumentServer(const DocumentTemplate& documents) {
  using Text = DocumentTemplate::Text;
  const std::string type = documents.GetText(Text::FileTypeId);
  const std::string extension = documents.GetText(Text::FilterExtension);
  // Without its names the template could point at every class there is.
  if (type.empty() || extension.empty()) return false;
  // Registered for the program's own width.
  constexpr SYSKIND kSystem = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
  const HRESULT library =
      UnRegisterTypeLib(kTypeLibraryId, kTypeLibraryMajor, kTypeLibraryMinor, LOCALE_NEUTRAL, kSystem);
  // TYPE_E_REGISTRYACCESS is also accepted, so that a library that is not in the registry does not
  // make the removal fail.
  bool removed = SUCCEEDED(library) || library == TYPE_E_REGISTRYACCESS;
  // As in WriteClassesKeys, the call comes before the &&, so one failed removal does not keep the
  // next from being tried.
  removed = com::DeleteClassesKey("CLSID\\" + com::GuidText(kDocumentClassId)) && removed;
  removed = com::DeleteClassesKey(type) && removed;
  for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    const std::string path = "Software\\Classes\\" + extension;
    const auto named = win::RegistryKey::Open(root, path).ReadText("");
    // An extension that another program has taken over names a different type and is left alone.
    // One without a key or a default value is passed over and does not count as a failure.
    if (named && *named == type) removed = win::DeleteRegistryTree(root, path) && removed;
  }
  return removed;
}

bool DocumentClassFactory::Register() {
  const auto factory = com::Make<com::ClassFactory>([](REFIID iid, void** out) -> HRESULT {
    // The document must exist before the item, whose picture and storage draw on it. Without one
    // the request fails and no item is made.
    if (!TheApp().DocumentForContainer()) return E_OUTOFMEMORY;
    // The container's reference comes from QueryInterface. If the interface is not supported, the
    // new item is destroyed again at once, with all that its destructor does.
    return com::Make<CVFtpCSrvrItem>()->QueryInterface(iid, out);
  });
  // OLE keeps its own reference to the factory, so the local one may end with this function.
  // Single use means that one request takes the class out of offer here.
  return SUCCEEDED(
      CoRegisterClassObject(kDocumentClassId, factory->Unknown(), CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE, &cookie_));
}

void DocumentClassFactory::Revoke() {
  // The cookie is cleared as it is used, so an explicit Revoke followed by the one in the
  // destructor revokes once.
  if (cookie_) CoRevokeClassObject(std::exchange(cookie_, 0));
}

}  // namespace ftp
