#include "ftp/companions/vFtpCom/engine_object.h"

#include <olectl.h>

#include "base/com/variant.h"
#include "base/text.h"
#include "ftp/common/string_list.h"
#include "ftp/companions/vFtpCom/session/command_line.h"
#include "ftp/companions/vFtpCom/session/directory_wizard.h"
#include "ftp/companions/vFtpCom/session/local_folders.h"
#include "ftp/companions/vFtpCom/session/site_options.h"
#include "ftp/companions/vFtpCom/shell/remote_folder.h"

namespace ftp {
namespace {

WSADATA SocketsFacts() {
  WSADATA facts{};
  if (WSAStartup(MAKEWORD(2, 2), &facts) == 0) WSACleanup();
  return facts;
}

std::string HostName() {
  char name[MAX_PATH] = "";
  gethostname(name, sizeof name);
  return name;
}

bool CopyList(const CStringList& list, char* buffer, int size) {
  size_t needed = 0;
  const std::unique_ptr<char, decltype(&CStringList::FreeBlock)> block{list.Join(&needed), CStringList::FreeBlock};
  if (!block || !buffer || std::cmp_greater(needed, size)) return false;
  std::copy_n(block.get(), needed, buffer);
  return true;
}

}  // namespace

// The class's id doubles as the interface that only this module asks for.
com::Ptr<Engine> Engine::From(IUnknown* object) {
  return static_cast<Engine*>(com::Query<IFtpEngine>(object, kEngineClassId).Get());
}

void* Engine::FindInterface(REFIID iid) {
  return Object::FindInterface(iid == kEngineClassId ? __uuidof(IFtpEngine) : iid);
}

HRESULT Engine::GiveText(BSTR* out, std::string_view text) {
  return out ? Take(*out, CFtpString{text}.ToBSTR()) : E_POINTER;
}

HRESULT Engine::TakeText(CFtpString& field, BSTR text) {
  field.SetFromWide(text);
  return S_OK;
}

HRESULT Engine::ConnectToHost(BSTR address, BSTR user, BSTR password, BSTR account, WORD port, int connectValue) {
  return session.Run("", [&] {
    SetAddress(address);
    SetUser(user);
    SetPassword(password);
    SetAccount(account);
    SetPort(port);
    session.site.connectTimeout = connectValue;
    session.events.Say(EngineEvent::Command, session.OpenCommand());
    return session.Connect();
  });
}

HRESULT Engine::ConnectSite() {
  return session.Connected() ? S_OK : session.Run(session.OpenCommand(), [&] { return session.Connect(); });
}

HRESULT Engine::Stop() {
  session.Stop();
  return S_OK;
}

HRESULT Engine::ChangeDirectory(BSTR path) {
  const std::string directory = com::BstrText(path);
  return session.Run("cd " + Quoted(directory), [&] { return session.ChangeDirectory(directory); });
}

HRESULT Engine::GoToParent() {
  return session.Run("cdup", [&] { return session.GoToParent(); });
}

HRESULT Engine::MakeDirectory(BSTR path) {
  const RemoteItem folder = ResolveRemote(session, com::BstrText(path), true);
  return session.Run("mkdir " + Quoted(folder.Path()), [&] { return MakeRemoteFolder(session, folder); });
}

// A bare new name stays in the directory of the old one.
HRESULT Engine::RenameFile(BSTR oldName, BSTR newName) {
  const RemoteItem item = ResolveRemote(session, com::BstrText(oldName), false);
  const std::string name = com::BstrText(newName);
  const std::string command = "rename " + Quoted(item.Path()) + ' ' + Quoted(JoinRemoteFile(item.directory, name));
  return session.Run(command, [&] { return RenameRemote(session, item, name); });
}

HRESULT Engine::ExecuteCommandLine(BSTR line, CommandSource source, BSTR* errorText) {
  std::string error;
  const HRESULT result = RunCommandLine(session, com::BstrText(line), source, error);
  if (errorText) *errorText = error.empty() ? nullptr : com::MakeBstr(error).Release();
  return result;
}

HRESULT Engine::RunDirectoryWizard() {
  const com::Ptr alive{this};
  return RunDirectoryDefinition(session);
}

HRESULT Engine::SelectSite(BSTR name) {
  CFtpSite site;
  return site.Load(com::BstrText(name)) ? Take(session.site, site) : E_INVALIDARG;
}

HRESULT Engine::SetUser(BSTR user) {
  SetSiteUser(session.site, com::BstrText(user));
  return S_OK;
}

HRESULT Engine::SetOutputTarget(void* target) {
  session.events.SetTarget(target);
  return S_OK;
}

HRESULT Engine::GetState(DWORD* state) {
  if (!session.Connected()) return Give(state, 0);
  return Give(state, session.Current().empty() ? kStateConnected : kStateConnected | kStateDirectoryKnown);
}

HRESULT Engine::GetRemoteDirectory(BSTR* path) {
  const HRESULT result = GiveText(path, session.Connected() ? session.Current() : "");
  return session.Connected() ? result : E_FAIL;
}

HRESULT Engine::GetServerType(BSTR* type) {
  return GiveText(
      type, session.System().empty() ? kServerTypeNames[static_cast<int>(session.profile.Type())] : session.System());
}

HRESULT Engine::SetLastTransferTime(BSTR text) {
  return Take(session.statistics.lastTransferTime, com::BstrText(text));
}

HRESULT Engine::SetAverageRate(LONG rate) {
  session.statistics.SetAverageRate(rate);
  return S_OK;
}

HRESULT Engine::GetSocketsVersion(BSTR* text) {
  const WORD version = SocketsFacts().wVersion;
  return GiveText(text, base::Format("Version %d.%d", LOBYTE(version), HIBYTE(version)));
}

HRESULT Engine::GetSocketsDescription(BSTR* text) { return GiveText(text, SocketsFacts().szDescription); }

HRESULT Engine::GetLocalHostName(BSTR* name) { return GiveText(name, HostName()); }

HRESULT Engine::GetLocalAddress(BSTR* address) {
  constexpr Patience kBriefly{std::chrono::seconds{3}};
  const auto found = WinsockNetwork{[] { return true; }}.Resolve(HostName(), kBriefly);
  return GiveText(address, found ? ToText(*found) : "");
}

HRESULT Engine::GetRootFolder(IShellFolder** folder) {
  if (!folder) return E_POINTER;
  *folder = nullptr;
  if (!session.Connected()) return E_FAIL;
  return com::Make<RemoteFolder>(*this, IdListOfDirectory(session, session.Current()))
      ->QueryInterface(IID_PPV_ARGS(folder));
}

HRESULT Engine::BindToSiteFolder(LPCITEMIDLIST absolute, IBindCtx*, REFIID iid, void** folder) {
  if (!folder) return E_POINTER;
  *folder = nullptr;
  if (!NamesFolder(absolute)) return E_INVALIDARG;
  return com::Make<RemoteFolder>(*this, CItemIdList{absolute})->QueryInterface(iid, folder);
}

HRESULT Engine::SetLocalDirectory(const char* path) {
  if (!path) return E_POINTER;
  return session.Run("lcd " + Quoted(path), [&] { return ChangeLocalDirectory(session, path); });
}

HRESULT Engine::ConvertSettingsFile(const char* path) {
  const auto site = ReadSettingsFile(path ? path : "");
  return site ? Take(session.site, *site) : E_FAIL;
}

HRESULT Engine::DeleteItems(const char* paths, BOOL permanently) {
  std::vector<std::string> list;
  for (; paths && *paths; paths += list.back().size() + 1) list.emplace_back(paths);
  return session.Run("", [&] { return DeleteLocal(session, list, permanently); });
}

HRESULT Engine::SplitRemotePath(const char* path, char* levelPaths, char* levelNames, int size) {
  CStringList paths;
  CStringList names;
  for (const PathLevel& level : ftp::SplitRemotePath(path ? path : "")) {
    paths.AddText(level.path.c_str());
    names.AddText(level.name.c_str());
  }
  return CopyList(paths, levelPaths, size) && CopyList(names, levelNames, size) ? S_OK : E_INVALIDARG;
}

HRESULT Engine::GetOption(EngineOption option, DWORD* value) {
  if (option == EngineOption::Routing) return Give(value, session.events.Routes());
  return option == EngineOption::ConnectOnDemand ? Give(value, session.connectOnDemand) : E_INVALIDARG;
}

HRESULT Engine::SetOption(EngineOption option, DWORD value) {
  if (option == EngineOption::ConnectOnDemand) return Take(session.connectOnDemand, value != 0);
  if (option != EngineOption::Routing) return E_INVALIDARG;
  session.events.AllowRoutes(value);
  return S_OK;
}

HRESULT Engine::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (iid == __uuidof(IFtpEngineEvents)) return com::Ptr<IConnectionPoint>{&session.events}.CopyTo(point);
  Give(point, nullptr);
  return CONNECT_E_NOCONNECTION;
}

}  // namespace ftp
