// The engine as a COM object: its interfaces, each method a thin layer over the session.
#pragma once

#include "base/com/object.h"
#include "ftp/companions/vFtpCom/session/session.h"

namespace ftp {

class Engine final : public com::Object<IFtpEngine, IFtpEngineShell, IConnectionPointContainer> {
 public:
  // Null for an object that is not an engine of this module.
  static com::Ptr<Engine> From(IUnknown* object);

  Session session{*this};

  // IFtpEngine: operations
  STDMETHODIMP ConnectToHost(BSTR address, BSTR user, BSTR password, BSTR account, WORD port,
                             int connectValue) override;
  STDMETHODIMP Disconnect() override { return session.Disconnect(); }
  STDMETHODIMP Stop() override;
  STDMETHODIMP ChangeDirectory(BSTR path) override;
  STDMETHODIMP MakeDirectory(BSTR path) override;
  STDMETHODIMP RenameFile(BSTR oldName, BSTR newName) override;
  STDMETHODIMP ExecuteCommandLine(BSTR line, CommandSource source, BSTR* errorText) override;
  STDMETHODIMP RunDirectoryWizard() override;

  // IFtpEngine: the site
  STDMETHODIMP SelectSite(BSTR name) override;
  STDMETHODIMP ResetSite() override { return Take(session.site, CFtpSite{}); }
  STDMETHODIMP GetSite(CFtpSite* site) override { return Give(site, session.site); }
  STDMETHODIMP SetSite(const CFtpSite* site) override { return site ? Take(session.site, *site) : E_POINTER; }
  STDMETHODIMP GetSiteName(BSTR* name) override { return GiveText(name, session.site.name.View()); }
  STDMETHODIMP SetSiteName(BSTR name) override { return TakeText(session.site.name, name); }
  STDMETHODIMP GetAddress(BSTR* address) override { return GiveText(address, session.site.address.View()); }
  STDMETHODIMP SetAddress(BSTR address) override { return TakeText(session.site.address, address); }
  STDMETHODIMP GetUser(BSTR* user) override { return GiveText(user, session.site.userName.View()); }
  STDMETHODIMP SetUser(BSTR user) override;
  STDMETHODIMP GetPassword(BSTR* password) override { return GiveText(password, session.site.password.View()); }
  STDMETHODIMP SetPassword(BSTR password) override { return TakeText(session.site.password, password); }
  STDMETHODIMP GetAccount(BSTR* account) override { return GiveText(account, session.site.account.View()); }
  STDMETHODIMP SetAccount(BSTR account) override { return TakeText(session.site.account, account); }
  STDMETHODIMP GetPort(WORD* port) override { return Give(port, static_cast<WORD>(session.site.port)); }
  STDMETHODIMP SetPort(WORD port) override { return Take(session.site.port, port); }
  STDMETHODIMP GetConnectValue(int* value) override { return Give(value, session.site.connectTimeout); }
  STDMETHODIMP SetStartDirectory(BSTR path) override { return TakeText(session.site.homeDirectory, path); }

  // IFtpEngine: settings
  STDMETHODIMP GetFtpSettings(CFtpSettings* settings) override { return Give(settings, session.settings); }
  STDMETHODIMP SetFtpSettings(const CFtpSettings* settings) override {
    return settings ? Take(session.settings, *settings) : E_POINTER;
  }
  STDMETHODIMP GetClientViewSettings(CClientViewSettings* settings) override { return Give(settings, session.view); }
  STDMETHODIMP SetClientViewSettings(const CClientViewSettings* settings) override {
    return settings ? Take(session.view, *settings) : E_POINTER;
  }
  STDMETHODIMP GetTransferType(TransferType* type) override { return Give(type, session.view.transferType); }
  STDMETHODIMP SetTransferType(TransferType type) override { return Take(session.view.transferType, type); }
  STDMETHODIMP GetIfExistsMode(IfExists* mode) override { return Give(mode, session.view.ifExists); }
  STDMETHODIMP SetIfExistsMode(IfExists mode) override { return Take(session.view.ifExists, mode); }
  STDMETHODIMP GetAnonymousPassword(BSTR* password) override {
    return GiveText(password, session.settings.emailAddress.View());
  }
  STDMETHODIMP GetDownloadDirectory(BSTR* path) override {
    return GiveText(path, session.settings.downloadDirectory.View());
  }
  STDMETHODIMP GetScriptErrorMode(ScriptErrorMode* mode) override { return Give(mode, session.scriptErrorMode); }
  STDMETHODIMP SetOutputTarget(void* target) override;

  // IFtpEngine: the connection and the network
  STDMETHODIMP GetState(DWORD* state) override;
  STDMETHODIMP GetRemoteDirectory(BSTR* path) override;
  STDMETHODIMP GetBanner(BSTR* banner) override { return GiveText(banner, session.Banner()); }
  STDMETHODIMP GetServerType(BSTR* type) override;
  STDMETHODIMP GetConnectTime(BSTR* text) override { return GiveText(text, session.statistics.ConnectTime()); }
  STDMETHODIMP GetConnectedFor(BSTR* text) override { return GiveText(text, session.statistics.ConnectedFor()); }
  STDMETHODIMP GetLastTransferTime(BSTR* text) override { return GiveText(text, session.statistics.lastTransferTime); }
  STDMETHODIMP SetLastTransferTime(BSTR text) override;
  STDMETHODIMP GetLastTransferRate(LONG* rate) override { return Give(rate, session.statistics.lastRate); }
  STDMETHODIMP SetLastTransferRate(LONG rate) override { return Take(session.statistics.lastRate, rate); }
  STDMETHODIMP GetAverageRate(LONG* rate) override { return Give(rate, session.statistics.AverageRate()); }
  STDMETHODIMP SetAverageRate(LONG rate) override;
  STDMETHODIMP GetSocketsVersion(BSTR* text) override;
  STDMETHODIMP GetSocketsDescription(BSTR* text) override;
  STDMETHODIMP GetLocalHostName(BSTR* name) override;
  STDMETHODIMP GetLocalAddress(BSTR* address) override;

  // IFtpEngineShell
  STDMETHODIMP ConnectSite() override;
  STDMETHODIMP GetRootFolder(IShellFolder** folder) override;
  STDMETHODIMP BindToSiteFolder(LPCITEMIDLIST absolute, IBindCtx* context, REFIID iid, void** folder) override;
  STDMETHODIMP SetUiWindow(HWND window) override { return Take(session.uiWindow, window); }
  STDMETHODIMP GoToParent() override;
  STDMETHODIMP SetLocalDirectory(const char* path) override;
  STDMETHODIMP ConvertSettingsFile(const char* path) override;
  STDMETHODIMP DeleteItems(const char* paths, BOOL permanently) override;
  STDMETHODIMP SplitRemotePath(const char* path, char* levelPaths, char* levelNames, int size) override;
  STDMETHODIMP GetOption(EngineOption option, DWORD* value) override;
  STDMETHODIMP SetOption(EngineOption option, DWORD value) override;

  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

 private:
  void* FindInterface(REFIID iid) override;

  template <class T>
  static HRESULT Give(T* out, const std::type_identity_t<T>& value) {
    return out ? Take(*out, value) : E_POINTER;
  }
  template <class T>
  static HRESULT Take(T& field, const std::type_identity_t<T>& value) {
    field = value;
    return S_OK;
  }
  static HRESULT GiveText(BSTR* out, std::string_view text);
  static HRESULT TakeText(CFtpString& field, BSTR text);
};

}  // namespace ftp
