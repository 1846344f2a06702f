// A small shell browser, in the manner of the Explorer of Windows 95, for tests and benchmarks.
#pragma once

#include "base/win/window.h"
#include "ftp/companions/vFtpCom/tests/engine_fixture.h"
#include "ftp/framework/lists.h"

namespace ftp {

// Registers the extension, and keeps it loaded.
class Extension {
 public:
  Extension();

  static CItemIdList Root();
  static CItemIdList Site(const char* name);
  HRESULT Call(const char* exportName) const;

 private:
  win::Library library_;
};

class TestBrowser final : public com::Object<IShellBrowser>, public win::Window {
 public:
  // Only one of the Explorer's class obeys the refresh command.
  explicit TestBrowser(const char* className = "TestBrowser");

  void Close();
  ListView List() const;
  // "cell|cell|" for each row, the first `columns` of them.
  std::vector<std::string> Rows(int columns = 1) const;
  void Select(const std::string& name) const;
  void Command(UINT command) const;
  // As a double click does.
  void Open(const std::string& name) const;
  // Types the name into the label that is being edited.
  void TypeLabel(const std::string& name) const;
  // "text|" for each item of a menu of the bar, as it is when it opens; "*" follows a checked one.
  std::string MenuItems(UINT position, int submenu = -1) const;
  bool ButtonEnabled(UINT command) const;

  com::Ptr<IShellView> view;
  com::Ptr<IStream> state;
  std::string status;

  STDMETHODIMP GetWindow(HWND* window) override { return *window = Hwnd(), S_OK; }
  STDMETHODIMP BrowseObject(LPCITEMIDLIST absolute, UINT flags) override;
  STDMETHODIMP InsertMenusSB(HMENU menu, OLEMENUGROUPWIDTHS*) override;
  STDMETHODIMP SetMenuSB(HMENU menu, HOLEMENU, HWND) override { return SetMenu(Hwnd(), menu), S_OK; }
  STDMETHODIMP GetViewStateStream(DWORD mode, IStream** stream) override;
  STDMETHODIMP SendControlMsg(UINT control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  STDMETHODIMP SetToolbarItems(LPTBBUTTONSB buttons, UINT count, UINT) override;
  STDMETHODIMP RemoveMenusSB(HMENU) override { return S_OK; }
  STDMETHODIMP OnViewWindowActive(IShellView*) override { return S_OK; }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusTextSB(LPCWSTR) override { return E_NOTIMPL; }
  STDMETHODIMP EnableModelessSB(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAcceleratorSB(MSG*, WORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetControlWindow(UINT, HWND*) override { return E_NOTIMPL; }
  STDMETHODIMP QueryActiveShellView(IShellView** active) override { return view.CopyTo(active); }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  HWND ViewWindow() const;

  HWND toolbar_ = nullptr;
};

}  // namespace ftp
