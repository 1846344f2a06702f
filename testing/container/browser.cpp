#include "testing/container/browser.h"

#include <oleauto.h>
#include <olectl.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <span>

#include "base/com/object.h"
#include "base/win/unicode.h"

namespace testing::container {
namespace {

// The dispatch ids of the browser's event interface.
enum EventId : DISPID { kBeforeNavigate = 100, kQuit = 103 };

std::string Hex(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

class Bstr {
 public:
  explicit Bstr(const std::wstring& text) : text_(SysAllocString(text.c_str())) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(text_); }
  BSTR Get() const { return text_; }

 private:
  BSTR text_;
};

}  // namespace

class Browser final : public com::Object<IWebBrowserApp, IConnectionPointContainer, IConnectionPoint> {
 public:
  explicit Browser(std::string logFile) : logFile_(std::move(logFile)) {
    char program[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, program, sizeof program);
    program_ = win::ToWide(program);
  }

  void Log(const std::string& fact) const {
    std::ofstream log(logFile_, std::ios::app | std::ios::binary);
    log << fact << '\n';
  }

  void Fire(DISPID id, std::span<VARIANTARG> arguments) {
    // A copy: a sink may end its connection from its handler.
    const auto sinks = sinks_;
    for (const auto& [cookie, sink] : sinks) {
      DISPPARAMS parameters{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
      const HRESULT result =
          sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
      Log("event " + std::to_string(id) + " " + Hex(result));
    }
  }

  void DropAll() {
    const auto sinks = std::exchange(sinks_, {});
    Log("dropped " + std::to_string(sinks.size()));
  }

  // IDispatch: the browser is used through its interface only.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return DISP_E_BADINDEX; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IWebBrowser.
  STDMETHODIMP GoBack() override { return E_NOTIMPL; }
  STDMETHODIMP GoForward() override { return E_NOTIMPL; }
  STDMETHODIMP GoHome() override { return E_NOTIMPL; }
  STDMETHODIMP GoSearch() override { return E_NOTIMPL; }
  STDMETHODIMP Navigate(BSTR, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP Refresh() override { return E_NOTIMPL; }
  STDMETHODIMP Refresh2(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP Stop() override { return E_NOTIMPL; }
  // This browser is the outermost one.
  STDMETHODIMP get_Application(IDispatch** application) override {
    if (!application) return E_POINTER;
    *application = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP get_Parent(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP get_Container(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP get_Document(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP get_TopLevelContainer(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Type(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Left(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Left(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_Top(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Top(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_Width(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Width(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_Height(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Height(LONG) override { return E_NOTIMPL; }
  STDMETHODIMP get_LocationName(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_LocationURL(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Busy(VARIANT_BOOL*) override { return E_NOTIMPL; }

  // IWebBrowserApp.
  STDMETHODIMP Quit() override { return E_NOTIMPL; }
  STDMETHODIMP ClientToWindow(int*, int*) override { return E_NOTIMPL; }
  STDMETHODIMP PutProperty(BSTR, VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP GetProperty(BSTR, VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Name(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_HWND(SHANDLE_PTR*) override { return E_NOTIMPL; }
  // The program of the browser, whose version tells the document which browser it is in.
  STDMETHODIMP get_FullName(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = SysAllocString(program_.c_str());
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  STDMETHODIMP get_Path(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Visible(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_Visible(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_StatusBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_StatusBar(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_StatusText(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP put_StatusText(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_ToolBar(int*) override { return E_NOTIMPL; }
  STDMETHODIMP put_ToolBar(int) override { return E_NOTIMPL; }
  STDMETHODIMP get_MenuBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_MenuBar(VARIANT_BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP get_FullScreen(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP put_FullScreen(VARIANT_BOOL) override { return E_NOTIMPL; }

  // IConnectionPointContainer: one point, for the events.
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    if (!point) return E_POINTER;
    *point = nullptr;
    if (iid != DIID_DWebBrowserEvents) return CONNECT_E_NOCONNECTION;
    *point = this;
    AddRef();
    return S_OK;
  }

  // IConnectionPoint.
  STDMETHODIMP GetConnectionInterface(IID* iid) override {
    if (!iid) return E_POINTER;
    *iid = DIID_DWebBrowserEvents;
    return S_OK;
  }
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override {
    if (!container) return E_POINTER;
    *container = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    com::Ptr<IDispatch> events;
    if (FAILED(sink->QueryInterface(DIID_DWebBrowserEvents, events.PutVoid()))) return CONNECT_E_CANNOTCONNECT;
    Describe(events.Get());
    *cookie = ++lastCookie_;
    sinks_[*cookie] = events;
    return S_OK;
  }
  STDMETHODIMP Unadvise(DWORD cookie) override {
    if (sinks_.erase(cookie) == 0) return CONNECT_E_NOCONNECTION;
    Log("unadvised");
    return S_OK;
  }
  STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

 protected:
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IDispatch || iid == IID_IWebBrowser) return static_cast<IWebBrowserApp*>(this);
    return Object::FindInterface(iid);
  }

 private:
  // What the sink says of itself, as a browser sees it.
  void Describe(IDispatch* sink) const {
    Log("advised");
    UINT count = 0;
    sink->GetTypeInfoCount(&count);
    Log("type infos " + std::to_string(count));
    com::Ptr<ITypeInfo> info;
    if (SUCCEEDED(sink->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put()))) {
      BSTR name = nullptr;
      info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
      Log("type info " + win::ToAnsi(name ? name : L""));
      SysFreeString(name);
    }
    com::Ptr<ITypeInfo> another;
    Log("type info 1 " + Hex(sink->GetTypeInfo(1, LOCALE_USER_DEFAULT, another.Put())));
    for (const wchar_t* member : {L"BeforeNavigate", L"Quit"}) {
      LPOLESTR names[] = {const_cast<LPOLESTR>(member)};
      DISPID id = DISPID_UNKNOWN;
      sink->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
      Log("id of " + win::ToAnsi(member) + " " + std::to_string(id));
    }
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Quit")};
    DISPID id = DISPID_UNKNOWN;
    Log("names of another interface " + Hex(sink->GetIDsOfNames(IID_IDispatch, names, 1, LOCALE_USER_DEFAULT, &id)));
    DISPPARAMS none{};
    Log("call of another interface " + Hex(sink->Invoke(kQuit, IID_IDispatch, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                                        &none, nullptr, nullptr, nullptr)));
  }

  std::string logFile_;
  std::wstring program_;
  DWORD lastCookie_ = 0;
  std::map<DWORD, com::Ptr<IDispatch>> sinks_;
};

com::Ptr<IWebBrowserApp> MakeBrowser(const std::string& logFile) {
  return com::Ptr<IWebBrowserApp>(com::Make<Browser>(logFile));
}

void FireBeforeNavigate(IWebBrowserApp* browser, const std::string& url) {
  auto* own = static_cast<Browser*>(browser);
  const Bstr address{win::ToWide(url)};
  const Bstr empty{L""};
  VARIANT postData{};
  VARIANT_BOOL cancel = VARIANT_FALSE;
  // Last argument first.
  VARIANTARG arguments[6]{};
  arguments[0].vt = VT_BOOL | VT_BYREF;
  arguments[0].pboolVal = &cancel;
  arguments[1].vt = VT_BSTR;
  arguments[1].bstrVal = empty.Get();
  arguments[2].vt = VT_VARIANT | VT_BYREF;
  arguments[2].pvarVal = &postData;
  arguments[3].vt = VT_BSTR;
  arguments[3].bstrVal = empty.Get();
  arguments[4].vt = VT_I4;
  arguments[4].lVal = 0;
  arguments[5].vt = VT_BSTR;
  arguments[5].bstrVal = address.Get();
  own->Fire(kBeforeNavigate, arguments);
  own->Log(std::string("cancelled ") + (cancel ? "yes" : "no"));
}

void FireQuit(IWebBrowserApp* browser) {
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANTARG arguments[1]{};
  arguments[0].vt = VT_BOOL | VT_BYREF;
  arguments[0].pboolVal = &cancel;
  static_cast<Browser*>(browser)->Fire(kQuit, arguments);
}

void DropEventSinks(IWebBrowserApp* browser) { static_cast<Browser*>(browser)->DropAll(); }

}  // namespace testing::container
