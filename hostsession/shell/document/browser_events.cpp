/*
 * Subscribes to the events of the web browser that hosts the document and turns two of them into
 * actions on the session. ConnectBrowserEvents finds the browser through the client site and hands
 * it the sink; the browser then calls Invoke, which passes navigations to OnBeforeNavigate and the
 * end of the browser to Quit. Quit acts once per process and leads to OnQuit, which asks for this
 * session's close and posts a notice to the listed shell windows. ForwardBrowserQuit enters the
 * same path for a notice that names this document's browser window.
 */
#include "hostsession/shell/document/browser_events.h"

#include <exdispid.h>

#include "hostsession/shell/document/automation_document.h"
#include "hostsession/shell/ole/ole_state.h"

namespace hostsession::document {
namespace {

using shell::Setting;

// The browser's events of the first generation.
constexpr GUID kBrowserLibrary = {0xEAB22AC0, 0x30C1, 0x11CF, {0xA7, 0xEB, 0x00, 0x00, 0xC0, 0x5B, 0xAE, 0x0B}};
constexpr GUID kBrowserEvents = {0xEAB22AC2, 0x30C1, 0x11CF, {0xA7, 0xEB, 0x00, 0x00, 0xC0, 0x5B, 0xAE, 0x0B}};
constexpr DISPID kBeforeNavigate = 100;
constexpr DISPID kNewWindow = 107;
constexpr DISPID kQuit = 103;
constexpr DISPID kFrameBeforeNavigate = 200;
constexpr DISPID kFrameNewWindow = 204;
// Tells another session that the browser it is shown in has ended; lParam is that browser's window.
constexpr UINT kBrowserQuitMessage = 0x720;
constexpr int kSessionKindShell = 1;
constexpr size_t kUrlSize = 261;
constexpr size_t kFileNameSize = 262;

// Shared by the whole process, not kept per document: after the first quit, a second one ends in
// Quit without reaching OnQuit.
bool quitHandled = false;

}  // namespace

STDMETHODIMP BrowserEventSink::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != kBrowserEvents) return E_NOINTERFACE;
  *out = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) BrowserEventSink::Release() {
  // Copied before the delete, because references_ goes with the object. The count starts at 1 for
  // the creator, and ConnectBrowserEvents(false) gives that reference back.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP BrowserEventSink::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

STDMETHODIMP BrowserEventSink::GetTypeInfo(UINT index, LCID, ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (index != 0 || !typeInfo_) return DISP_E_BADINDEX;
  return typeInfo_.CopyTo(out);
}

STDMETHODIMP BrowserEventSink::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (iid != IID_NULL || !typeInfo_) return DISP_E_UNKNOWNINTERFACE;
  return DispGetIDsOfNames(typeInfo_.Get(), names, count, ids);
}

STDMETHODIMP BrowserEventSink::Invoke(DISPID id, REFIID iid, LCID, WORD, DISPPARAMS* parameters, VARIANT*, EXCEPINFO*,
                                      UINT*) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  switch (id) {
    case kBeforeNavigate:
    case kFrameBeforeNavigate: {
      // The URL is the first of six arguments, the last array element.
      if (parameters && parameters->cArgs == 6) {
        VARIANT& url = parameters->rgvarg[5];
        // The text may come by value or by reference; a variant of another type is passed on as
        // null, which OnBeforeNavigate treats as an empty address.
        BSTR text = url.vt == VT_BSTR ? url.bstrVal : url.vt == (VT_BYREF | VT_BSTR) ? *url.pbstrVal : nullptr;
        document_.OnBeforeNavigate(text);
      }
      break;
    }
    case kQuit:
      Quit(document_);
      break;
    case kNewWindow:
    case kFrameNewWindow:
    default:
      break;
  }
  return S_OK;
}

void BrowserEventSink::Quit(AutomationDocument& document) {
  // The flag is set before the call, so a notice that comes back later stops here and is not
  // posted round again.
  if (std::exchange(quitHandled, true)) return;
  document.OnQuit();
}

void AutomationDocument::OnBeforeNavigate(BSTR url) {
  char text[kUrlSize] = {};
  // At most 260 bytes may be written, so the last byte of the zeroed buffer stays a terminator.
  if (url) WideCharToMultiByte(CP_ACP, 0, url, -1, text, kUrlSize - 1, nullptr, nullptr);
  // Set before the early return, thus also while the document is open: Close reads it to decide
  // whether the session stays alive.
  navigating_ = true;
  if (State() != DocumentState::Closed || !ole_) return;
  char file[kFileNameSize] = {};
  core_.GetString(static_cast<int>(Setting::SettingsFileName), file);
  // Reached only in the Closed state, when Close has revoked the registrations. An address equal
  // to the settings file or to the location kept by SetDocumentState, ignoring case, means that
  // the browser is coming back.
  if (lstrcmpiA(text, file) == 0 || lstrcmpiA(text, location_) == 0) {
    ole_->RegisterServer();
    core_.SetNumber(static_cast<int>(Setting::ShowingInPlace), 1);
  }
}

void AutomationDocument::OnQuit() {
  RequestClose();
  for (const auto& [window, kind] : core_.ListInstanceWindows()) {
    if (kind == kSessionKindShell && IsWindow(window)) {
      // Posted rather than sent, so a session that does not answer cannot hold up this one.
      PostMessageA(window, kBrowserQuitMessage, 0, reinterpret_cast<LPARAM>(quitWindow_));
    }
  }
}

void AutomationDocument::ForwardBrowserQuit(HWND window) {
  // Close clears topWindow_ but not quitWindow_, so a notice can still be matched after the
  // container has let go.
  if (window == quitWindow_ && sink_) BrowserEventSink::Quit(*this);
}

HRESULT AutomationDocument::AdviseOn(IUnknown* browser) {
  auto container = com::Query<IConnectionPointContainer>(browser, IID_IConnectionPointContainer);
  if (!container) return E_NOINTERFACE;
  const HRESULT found = container->FindConnectionPoint(kBrowserEvents, connection_.Put());
  if (FAILED(found)) return found;
  // The cookie and the connection point are both needed to unsubscribe. A nonzero cookie also
  // tells Load, Close and SetClientSite that the browser is connected.
  return connection_->Advise(sink_, &adviseCookie_);
}

HRESULT AutomationDocument::ConnectBrowserEvents(bool on) {
  if (!on) {
    // Unsubscribed before the sink is released: the sink holds a plain reference to the document,
    // so no event may reach it once the document is gone.
    if (adviseCookie_ && connection_) connection_->Unadvise(adviseCookie_);
    adviseCookie_ = 0;
    connection_.Reset();
    browser_.Reset();
    if (sink_) {
      sink_->SetTypeInfo(nullptr);
      std::exchange(sink_, nullptr)->Release();
    }
    return S_OK;
  }
  if (!sink_) sink_ = new BrowserEventSink(*this);
  com::Ptr<ITypeLib> library;
  if (SUCCEEDED(LoadRegTypeLib(kBrowserLibrary, 1, 0, LOCALE_SYSTEM_DEFAULT, library.Put()))) {
    com::Ptr<ITypeInfo> info;
    if (SUCCEEDED(library->GetTypeInfoOfGuid(kBrowserEvents, info.Put()))) sink_->SetTypeInfo(info.Get());
  }
  auto provider = com::Query<IServiceProvider>(clientSite_.Get(), IID_IServiceProvider);
  if (!provider) return E_NOINTERFACE;
  com::Ptr<IUnknown> hosting;
  const HRESULT served = provider->QueryService(IID_IWebBrowserApp, IID_IUnknown, hosting.PutVoid());
  if (FAILED(served)) return served;
  browser_ = com::Query<IWebBrowserApp>(hosting.Get(), IID_IWebBrowserApp);
  // The browser reached through the parent is tried first, so that a session inside a frame hears
  // the outer browser. The hosting browser is the fallback when no connection point was found
  // there.
  if (browser_) {
    com::Ptr<IDispatch> parent;
    if (SUCCEEDED(browser_->get_Parent(parent.Put())) && parent) {
      auto parentProvider = com::Query<IServiceProvider>(parent.Get(), IID_IServiceProvider);
      com::Ptr<IUnknown> top;
      if (parentProvider && SUCCEEDED(parentProvider->QueryService(IID_IWebBrowserApp, IID_IUnknown, top.PutVoid()))) {
        AdviseOn(top.Get());
      }
    }
  }
  if (!connection_) return AdviseOn(hosting.Get());
  return S_OK;
}

}  // namespace hostsession::document
