#include "ftp/shellext/registration.h"

#include "base/com/registration.h"
#include "base/text.h"
#include "base/win/module.h"
#include "ftp/common/item_id_list.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/shellext/ids.h"

namespace ftp {
namespace {

std::string DesktopKey() {
  return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Desktop\\NameSpace\\" +
         com::GuidText(kNamespaceClassId);
}

}  // namespace

bool RegisterNamespace() {
  const std::string name = UiText(IDS_NAMESPACE);
  const std::string id = com::GuidText(kNamespaceClassId);
  const auto subkey = [&](const std::string& path) { return com::CreateClassesKey("CLSID\\" + id + '\\' + path); };
  const bool done =
      com::RegisterServerClass({kNamespaceClassId, name.c_str(), com::ServerKind::InProcess}) &&
      subkey("DefaultIcon").WriteText("", base::Format("%s,-%d", win::ModulePath().c_str(), IDI_NAMESPACE)) &&
      subkey("ShellFolder").WriteNumber("Attributes", SFGAO_FOLDER | SFGAO_HASSUBFOLDER) &&
      subkey("shellex\\ContextMenuHandlers\\" + id).WriteText("", id) &&
      win::RegistryKey::Create(HKEY_CURRENT_USER, DesktopKey()).WriteText("", name);
  NotifyFolderChanged(false);
  return done;
}

bool UnregisterNamespace() {
  const bool removed = RemoveNamespaceFromDesktop();
  return com::UnregisterServerClass({kNamespaceClassId, "", com::ServerKind::InProcess}) && removed;
}

// A set-up program may have put it on every user's desktop.
bool RemoveNamespaceFromDesktop() {
  const bool users = win::DeleteRegistryTree(HKEY_CURRENT_USER, DesktopKey());
  const bool machines = !win::RegistryKey::Open(HKEY_LOCAL_MACHINE, DesktopKey()) ||
                        win::DeleteRegistryTree(HKEY_LOCAL_MACHINE, DesktopKey());
  NotifyFolderChanged(false);
  return users && machines;
}

}  // namespace ftp
