/*
 * Builds the context menus of a root item and of the namespace itself. Both take a popup out of
 * one menu resource, hand it to OfferMenu and later turn the shell's choice into an ItemCommand
 * through a verb table. The item menu copies the item's kind and site name when it is made, and
 * its commands go by that name to the site's session on the calling thread. A site added here is
 * first marked in the site lists, then shown by refreshing them.
 */
#include "ftp/shellext/root/root_menus.h"

#include "base/nlr/language.h"
#include "base/win/module.h"
#include "base/win/process.h"
#include "ftp/common/browser.h"
#include "ftp/common/menus.h"
#include "ftp/common/suite_modules.h"
#include "ftp/dialogs/exports.h"
#include "ftp/resources/shellext/ids.h"
#include "ftp/shellext/dialogs.h"
#include "ftp/shellext/registration.h"
#include "ftp/shellext/sessions.h"
#include "ftp/shellext/site_commands.h"
#include "ftp/shellext/view_records.h"

namespace ftp {
namespace {

// The popups of IDR_ITEM_MENUS.
enum Popup { kNamespacePopup, kAddSitePopup, kSitePopup };

constexpr Verb kItemVerbs[] = {
    {ItemCommand::Open, "Open", IDS_HELP_OPEN},
    {ItemCommand::Explore, "Explore", IDS_HELP_EXPLORE},
    {ItemCommand::Disconnect, "Disconnect", IDS_HELP_DISCONNECT},
    {ItemCommand::AddSite, "AddSite", IDS_HELP_ADD_SITE},
    {ItemCommand::Delete, "Delete", IDS_HELP_DELETE_VERB},
    {ItemCommand::Rename, "Rename", IDS_HELP_RENAME},
    {ItemCommand::Properties, "Properties", IDS_HELP_PROPERTIES},
};

// Delete and Properties share their verbs with the item table but act on the namespace: its
// desktop entry and the FTP options.
constexpr Verb kNamespaceVerbs[] = {
    {ItemCommand::StartClient, "StartClient", IDS_HELP_START_CLIENT},
    {ItemCommand::Delete, "Delete", IDS_HELP_DELETE_VERB},
    {ItemCommand::Properties, "Properties", IDS_HELP_PROPERTIES},
};

// The popups that GetSubMenu gives belong to this menu and go with it, so the caller has to keep
// the result until OfferMenu has returned.
win::Menu LoadItemMenus() { return win::Menu{LoadMenuA(nlr::GetResourceInstance(), MAKEINTRESOURCEA(IDR_ITEM_MENUS))}; }

class CFtpItemMenu final : public com::Object<IContextMenu> {
 public:
  // A malformed item does not fail here. It gets a kind that is neither Site nor AddSite, which
  // QueryContextMenu then refuses with E_UNEXPECTED.
  CFtpItemMenu(HWND owner, CFtpFolder& folder, LPCITEMIDLIST item)
      : owner_(owner),
        folder_(&folder),
        item_(item),
        kind_(ViewItem(LastItemId(item)).kind),
        site_(ViewItem(LastItemId(item)).name) {}

  STDMETHODIMP QueryContextMenu(HMENU menu, UINT position, UINT firstId, UINT lastId, UINT flags) override {
    const win::Menu menus = LoadItemMenus();
    if (kind_ == ItemKind::AddSite)
      return OfferMenu(menu, GetSubMenu(menus, kAddSitePopup), position, firstId, lastId, flags, ItemCommand::AddSite);
    if (kind_ != ItemKind::Site) return E_UNEXPECTED;
    const ItemCommand usual = IsExplorerWindow(owner_) ? ItemCommand::Explore : ItemCommand::Open;
    const HRESULT result = OfferMenu(menu, GetSubMenu(menus, kSitePopup), position, firstId, lastId, flags, usual);
    // Ids in the merged menu are shifted by firstId: with firstId 1, an item of id 5 is found as
    // 6. This has to follow OfferMenu, since the items are not in the menu before.
    for (const UINT id : {IDM_PROPERTIES, IDM_DELETE, IDM_RENAME}) EnableMenuItem(menu, firstId + id, MF_ENABLED);
    EnableMenuItem(menu, firstId + IDM_DISCONNECT,
                   CFtpSession::IsConnected(site_) ? MF_ENABLED : MF_GRAYED | MF_DISABLED);
    return result;
  }

  STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO* info) override {
    if (!info) return E_INVALIDARG;
    // Commands run dialogs and change windows, during which the shell may drop its own reference;
    // this one keeps the members valid until the return.
    const com::Ptr alive{this};
    const auto command = VerbTable{kItemVerbs}.CommandOf(*info);
    if (const auto session = CFtpSession::Find(site_)) session->SetOwnerWindow(info->hwnd);
    if (kind_ == ItemKind::Site) return command ? RunSiteCommand(*command, info->hwnd) : S_FALSE;
    if (kind_ == ItemKind::AddSite && command == ItemCommand::AddSite) AddSite(info->hwnd);
    return S_OK;
  }

  STDMETHODIMP GetCommandString(UINT_PTR command, UINT type, UINT*, char* text, UINT size) override {
    return VerbTable{kItemVerbs}.GetCommandString(command, type, text, size);
  }

 private:
  HRESULT RunSiteCommand(ItemCommand command, HWND window) const {
    switch (command) {
      case ItemCommand::Open:
      case ItemCommand::Explore:
        // ConnectSite answers S_OK for a site that is already connected too, so such a site goes
        // straight on to the browser.
        if (ConnectSite(site_) != S_OK) return S_OK;
        return OpenInBrowser(window, folder_->AbsoluteOf(item_), command == ItemCommand::Explore);
      case ItemCommand::Delete:
        if (!ConfirmSiteDelete(window, site_)) return S_OK;
        // Comes before the removal, because a connected session that ends with its deletion
        // pending closes the windows of its engine.
        SendExplorerToRoot(window);
        return RemoveSite(site_) ? S_OK : E_FAIL;
      case ItemCommand::Properties:
        EditSiteProperties(site_);
        return S_OK;
      case ItemCommand::Disconnect:
        if (const auto session = CFtpSession::Find(site_)) session->Disconnect(false);
        return S_OK;
      case ItemCommand::Connect:
        ConnectSite(site_);
        return S_OK;
      default:
        return S_FALSE;
    }
  }

  void AddSite(HWND window) const {
    const auto engine = CreateEngine();
    char name[MAX_PATH];
    BOOL connectNow = FALSE;
    // The name is uninitialised until the wizard succeeds, so nothing reads it before this test
    // has passed.
    if (!engine || !vFtpLLib_AddSiteWizard(engine.Get(), name, sizeof name, &connectNow)) return;
    MarkSiteLists();
    RefreshMarkedViews();
    // The item of this menu is the Add Site entry, so the new site needs an id of its own. The
    // temporary id lives until the whole call has ended.
    if (connectNow && ConnectSite(name) == S_OK)
      OpenInBrowser(window, folder_->AbsoluteOf(MakeItemId(ItemKind::Site, name).get()), IsExplorerWindow(window));
  }

  // Decides just the usual command of the menu; the commands themselves use the window that comes
  // with each invocation.
  HWND owner_;
  com::Ptr<CFtpFolder> folder_;
  CItemIdList item_;
  ItemKind kind_;
  std::string site_;
};

class CFtpMenuExtension final : public com::Object<IShellExtInit, IContextMenu> {
 public:
  STDMETHODIMP Initialize(LPCITEMIDLIST, IDataObject*, HKEY) override { return S_OK; }

  // The menu shows only these items.
  STDMETHODIMP QueryContextMenu(HMENU menu, UINT position, UINT firstId, UINT lastId, UINT flags) override {
    EmptyMenu(menu);
    return OfferMenu(menu, GetSubMenu(LoadItemMenus(), kNamespacePopup), position, firstId, lastId, flags,
                     std::nullopt);
  }

  STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO* info) override {
    // A null info becomes an empty command, which matches none of the verbs and ends in
    // E_INVALIDARG before info is used.
    const auto command = info ? VerbTable{kNamespaceVerbs}.CommandOf(*info) : std::nullopt;
    // The condition groups as (declined or removed): declining gives S_OK without touching the
    // desktop entry, and E_FAIL is left for a removal that failed.
    if (command == ItemCommand::Delete)
      return !ConfirmNamespaceDelete(info->hwnd) || RemoveNamespaceFromDesktop() ? S_OK : E_FAIL;
    if (command == ItemCommand::Properties) {
      EditFtpOptions();
    } else if (command != ItemCommand::StartClient) {
      return E_INVALIDARG;
    } else if (const auto client = LocateSuiteModule(win::ThisModule(), SuiteModule::Client)) {
      win::StartProgram(*client, {}, {.flags = CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS | DETACHED_PROCESS});
    }
    return S_OK;
  }

  STDMETHODIMP GetCommandString(UINT_PTR command, UINT type, UINT*, char* text, UINT size) override {
    return VerbTable{kNamespaceVerbs}.GetCommandString(command, type, text, size);
  }
};

}  // namespace

com::Ptr<IContextMenu> MakeRootItemMenu(HWND owner, CFtpFolder& folder, LPCITEMIDLIST item) {
  return com::Make<CFtpItemMenu>(owner, folder, item);
}

com::Ptr<IContextMenu> MakeNamespaceMenu() { return com::Make<CFtpMenuExtension>(); }

}  // namespace ftp
