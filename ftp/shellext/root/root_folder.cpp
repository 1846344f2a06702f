#include "ftp/shellext/root/root_folder.h"

#include <algorithm>

#include "base/scope_guard.h"
#include "base/win/module.h"
#include "base/win/unicode.h"
#include "ftp/common/browser.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/shellext/ids.h"
#include "ftp/shellext/root/root_menus.h"
#include "ftp/shellext/root/site_columns.h"
#include "ftp/shellext/sessions.h"
#include "ftp/shellext/site_commands.h"
#include "ftp/shellext/view/shell_view.h"

namespace ftp {
namespace {

// "Add Site" first, then the sites in the registry's order.
class CFtpEnumIdList final : public com::Object<IEnumIDList> {
 public:
  explicit CFtpEnumIdList(SHCONTF flags) : flags_(flags) { Reset(); }

  STDMETHODIMP Next(ULONG wanted, LPITEMIDLIST* items, ULONG* fetched) override {
    if (!items) return E_POINTER;
    ULONG count = 0;
    for (TaskIdList item; count < wanted && (item = NextItem());) items[count++] = item.release();
    if (fetched) *fetched = count;
    return count > 0 ? S_OK : S_FALSE;
  }

  STDMETHODIMP Reset() override {
    sites_.Open();
    addSiteDone_ = false;
    ForgetSiteDetails();
    return S_OK;
  }

  STDMETHODIMP Skip(ULONG) override { return E_NOTIMPL; }
  STDMETHODIMP Clone(IEnumIDList**) override { return E_NOTIMPL; }

 private:
  TaskIdList NextItem() {
    if (!std::exchange(addSiteDone_, true) && (flags_ & SHCONTF_NONFOLDERS))
      return MakeItemId(ItemKind::AddSite, UiText(IDS_ADD_SITE));
    for (char name[MAX_PATH]; sites_.Next(name, sizeof name);) {
      if ((flags_ & SHCONTF_FOLDERS) && !IsDefaultSiteName(name)) return MakeItemId(ItemKind::Site, name);
    }
    return nullptr;
  }

  SHCONTF flags_;
  CSiteEnum sites_;
  bool addSiteDone_ = false;
};

class CFtpExtractIcon final : public com::Object<IExtractIconA> {
 public:
  explicit CFtpExtractIcon(const ItemRecord& item) : kind_(item.kind), name_(item.name) {}

  // The index is the icon's resource id.
  STDMETHODIMP GetIconLocation(UINT, char* file, UINT size, int* index, UINT* flags) override {
    if (file) lstrcpynA(file, win::ModulePath().c_str(), size);
    if (index && kind_ == ItemKind::AddSite) *index = IDI_ADD_SITE;
    if (index && kind_ == ItemKind::Site) *index = CFtpSession::IsConnected(name_) ? IDI_SITE_CONNECTED : IDI_SITE;
    if (flags) *flags = 0;
    return S_OK;
  }

  // The caller destroys the icons.
  STDMETHODIMP Extract(const char*, UINT index, HICON* large, HICON* little, UINT sizes) override {
    const auto load = [&](int size) {
      return static_cast<HICON>(
          LoadImageA(win::ThisModule(), MAKEINTRESOURCEA(LOWORD(index)), IMAGE_ICON, size, size, 0));
    };
    if (large) *large = load(LOWORD(sizes));
    if (little) *little = load(HIWORD(sizes));
    return S_OK;
  }

 private:
  ItemKind kind_;
  std::string name_;
};

ItemRecord LastItemOf(LPCITEMIDLIST list) { return ViewItem(LastItemId(list)); }

// Foreign items, then "Add Site", then sites, then what lies below them.
int RankOf(ItemKind kind) {
  constexpr ItemKind kOrder[] = {ItemKind::None, ItemKind::AddSite, ItemKind::Site};
  return static_cast<int>(std::ranges::find(kOrder, kind) - kOrder);
}

std::string ListPath(LPCITEMIDLIST list) {
  std::string path;
  for (; !IsEndOfList(list); list = NextItemId(list)) {
    const ItemRecord item = ViewItem(list);
    path.append(item.kind == ItemKind::None ? GetNamespaceDisplayName() : std::string{item.name}) += '/';
  }
  return path;
}

}  // namespace

void SendExplorerToRoot(HWND window) {
  const auto browser = IsExplorerWindow(window) ? BrowserOf(window) : nullptr;
  if (browser && GetNamespaceRootIdList()) browser->BrowseObject(GetNamespaceRootIdList(), SBSP_SAMEBROWSER);
}

CFtpFolder::~CFtpFolder() { ForgetSiteDetails(); }

CItemIdList CFtpFolder::AbsoluteOf(LPCITEMIDLIST item) const {
  CItemIdList list = absolute_;
  list.Append(item);
  return list;
}

HRESULT CFtpFolder::GetClassID(CLSID* classId) {
  if (!classId) return E_POINTER;
  *classId = kNamespaceClassId;
  return S_OK;
}

HRESULT CFtpFolder::Initialize(LPCITEMIDLIST absolute) {
  absolute_.Set(absolute);
  return S_OK;
}

HRESULT CFtpFolder::EnumObjects(HWND, SHCONTF flags, IEnumIDList** items) {
  return com::Make<CFtpEnumIdList>(flags).CopyTo(items);
}

HRESULT CFtpFolder::BindToObject(LPCITEMIDLIST list, IBindCtx*, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const ItemRecord site = ViewItem(list);
  if (site.kind != ItemKind::Site) return E_UNEXPECTED;
  const HRESULT started = CoInitialize(nullptr);
  const base::ScopeExit leave{[&] {
    if (SUCCEEDED(started)) CoUninitialize();
  }};
  const auto session = CFtpSession::FindOrCreate(std::string{site.name});
  if (!session) return E_UNEXPECTED;
  com::Ptr<IShellFolder> folder;
  if (SUCCEEDED(session->BindToFolder(AbsoluteOf(list), folder.Put()))) return folder->QueryInterface(iid, out);
  if (!session->Connected()) session->Retire();
  return E_UNEXPECTED;
}

HRESULT CFtpFolder::CompareIDs(LPARAM column, LPCITEMIDLIST first, LPCITEMIDLIST second) {
  const ItemRecord a = LastItemOf(first);
  const ItemRecord b = LastItemOf(second);
  const int order = RankOf(a.kind) - RankOf(b.kind);
  if (order != 0 || a.kind == ItemKind::None || a.kind == ItemKind::AddSite) return ToComparison(order);
  if (a.kind != ItemKind::Site) return ToComparison(lstrcmpA(ListPath(first).c_str(), ListPath(second).c_str()));
  const auto which = static_cast<SiteColumn>(column & SHCIDS_COLUMNMASK);
  return ToComparison(lstrcmpA(SiteColumnText(a, which).c_str(), SiteColumnText(b, which).c_str()));
}

HRESULT CFtpFolder::CreateViewObject(HWND, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IShellView) return E_NOINTERFACE;
  const auto view = com::Make<CFtpShellView>();
  return SUCCEEDED(view->Initialize(this, MakeSiteColumns().Get())) ? view->QueryInterface(iid, out) : E_UNEXPECTED;
}

// The first item decides, and its attributes replace the caller's mask.
HRESULT CFtpFolder::GetAttributesOf(UINT count, LPCITEMIDLIST* items, SFGAOF* attributes) {
  if (count == 0 || !items) return S_OK;
  const ItemKind kind = LastItemOf(items[0]).kind;
  if (kind == ItemKind::None) return E_UNEXPECTED;
  if (attributes) *attributes = CFtpItemData{.kind = kind}.GetShellAttributes();
  return S_OK;
}

HRESULT CFtpFolder::GetUIObjectOf(HWND owner, UINT count, LPCITEMIDLIST* items, REFIID iid, UINT*, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (count == 0 || !items) return E_INVALIDARG;
  if (iid == IID_IExtractIconA) return com::Make<CFtpExtractIcon>(LastItemOf(items[0]))->QueryInterface(iid, out);
  if (iid == IID_IContextMenu) return MakeRootItemMenu(owner, *this, items[0])->QueryInterface(iid, out);
  return E_NOINTERFACE;
}

HRESULT CFtpFolder::GetDisplayNameOf(LPCITEMIDLIST item, SHGDNF flags, STRRET* name) {
  if (!item || !name) return E_INVALIDARG;
  com::Ptr<IShellFolder> site;
  if ((flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER) &&
      SUCCEEDED(BindToObject(item, nullptr, IID_IShellFolder, site.PutVoid())))
    return site->GetDisplayNameOf(item, flags, name);
  const ItemRecord record = LastItemOf(item);
  if (record.kind == ItemKind::None) return E_INVALIDARG;
  PutText(*name, record.name);
  return S_OK;
}

HRESULT CFtpFolder::SetNameOf(HWND owner, LPCITEMIDLIST item, LPCWSTR name, SHGDNF, LPITEMIDLIST* renamed) {
  // No new item is handed back: the browser goes back to the list of sites, which shows the new name.
  // The shell may not clear the pointer itself.
  if (renamed) *renamed = nullptr;
  // The item may belong to a view that goes with the next step.
  CFtpItemData site;
  site.FromItemIdList(item);
  SendExplorerToRoot(owner);
  if (site.kind == ItemKind::None) return S_FALSE;
  const std::string newName = win::ToAnsi(name ? name : L"");
  const RenameOutcome outcome =
      site.kind == ItemKind::Site ? RenameSite(site.name.String(), newName) : RenameOutcome::Failed;
  return outcome == RenameOutcome::Failed ? E_FAIL : S_OK;
}

}  // namespace ftp
