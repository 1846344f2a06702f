#include "ftp/companions/vFtpCom/shell/remote_folder.h"

#include <commctrl.h>

#include "base/text.h"
#include "ftp/companions/vFtpCom/shell/drop_handler.h"
#include "ftp/companions/vFtpCom/shell/item_icon.h"
#include "ftp/companions/vFtpCom/shell/item_menu.h"
#include "ftp/companions/vFtpCom/shell/remote_data.h"

namespace ftp {
namespace {

// Each costs a round trip; further links are shown as files.
constexpr int kMostLinksTried = 200;

struct Column {
  const char* heading;
  int format;
  int width;
};

// In the order of RemoteColumn.
constexpr Column kColumns[] = {
    {"Name", LVCFMT_LEFT, 30},     {"Size", LVCFMT_RIGHT, 14},      {"Type", LVCFMT_LEFT, 18},
    {"Modified", LVCFMT_LEFT, 22}, {"Attributes", LVCFMT_LEFT, 14},
};

class ItemEnumerator final : public com::Object<IEnumIDList> {
 public:
  using Items = std::shared_ptr<const std::vector<TaskIdList>>;

  explicit ItemEnumerator(Items items, size_t next = 0) : items_(std::move(items)), next_(next) {}

  STDMETHODIMP Next(ULONG wanted, LPITEMIDLIST* out, ULONG* fetched) override {
    if (!out) return E_POINTER;
    ULONG count = 0;
    while (count < wanted && next_ < items_->size())
      out[count++] = ConcatItemIdLists(nullptr, (*items_)[next_++].get()).release();
    if (fetched) *fetched = count;
    return count == wanted ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    const size_t skipped = std::min<size_t>(count, items_->size() - next_);
    next_ += skipped;
    return skipped == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    next_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumIDList** copy) override { return com::Make<ItemEnumerator>(items_, next_).CopyTo(copy); }

 private:
  Items items_;
  size_t next_;
};

bool IsSingle(LPCITEMIDLIST list) { return !IsEndOfList(list) && IsEndOfList(NextItemId(list)); }

}  // namespace

void* RemoteFolder::FindInterface(REFIID iid) {
  return Object::FindInterface(iid == IID_IPersist || iid == IID_IPersistFolder ? IID_IPersistFolder2 : iid);
}

CItemIdList RemoteFolder::AbsoluteOf(LPCITEMIDLIST item) const {
  CItemIdList list = IsAbsoluteList(item) ? CItemIdList{} : absolute_;
  list.Append(item);
  return list;
}

Status RemoteFolder::ReadItems(SHCONTF flags, std::vector<TaskIdList>& items) {
  Session& session = engine_->session;
  if (Status status = session.RequireConnection(); !status) return status;
  if ((flags & SHCONTF_NONFOLDERS) && session.TakeListingWithheld()) return {};
  const std::string directory = Directory();
  const auto entries = session.List(directory);
  int linksTried = 0;
  for (const ListingEntry& entry : *entries) {
    const bool link = entry.kind == ListingEntry::Kind::Link && ++linksTried <= kMostLinksTried;
    const bool folder =
        link ? LeadsToFolder(session, directory, entry.name) : entry.kind == ListingEntry::Kind::Directory;
    if (!(flags & (folder ? SHCONTF_FOLDERS : SHCONTF_NONFOLDERS))) continue;
    if (TaskIdList item = IdOfEntry(directory, entry, folder)) items.push_back(std::move(item));
  }
  return entries.Outcome();
}

HRESULT RemoteFolder::EnumObjects(HWND, SHCONTF flags, IEnumIDList** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  Session& session = engine_->session;
  // A pane that is refreshed just after the connection has ended is no matter for an error message.
  if (!session.Connected() && !session.connectOnDemand) return E_FAIL;
  const com::Ptr alive{this};
  const auto items = std::make_shared<std::vector<TaskIdList>>();
  const HRESULT result = session.Run("", [&] { return ReadItems(flags, *items); });
  return FAILED(result) ? result : com::Make<ItemEnumerator>(items).CopyTo(out);
}

HRESULT RemoteFolder::BindToObject(LPCITEMIDLIST item, IBindCtx* context, REFIID iid, void** out) {
  return engine_->BindToSiteFolder(NamesFolder(item) ? AbsoluteOf(item) : CItemIdList{}, context, iid, out);
}

HRESULT RemoteFolder::CompareIDs(LPARAM how, LPCITEMIDLIST first, LPCITEMIDLIST second) {
  const auto column = static_cast<size_t>(how & SHCIDS_COLUMNMASK);
  if (!first || !second || column >= std::size(kColumns)) return E_INVALIDARG;
  const auto isOurs = [](LPCITEMIDLIST list) { return ViewItem(LastItemId(list)).kind != ItemKind::None; };
  if ((IsSingle(first) && IsSingle(second)) || !isOurs(first) || !isOurs(second))
    return ToComparison(CompareItems(static_cast<RemoteColumn>(column), LastItemId(first), LastItemId(second)));
  const Session& session = engine_->session;
  return ToComparison(
      DirectoryOfList(session, AbsoluteOf(first)).compare(DirectoryOfList(session, AbsoluteOf(second))));
}

// The view is the shell extension's.
HRESULT RemoteFolder::CreateView(REFIID iid, void** out) {
  com::Ptr<IFtpViewInit> view;
  HRESULT result =
      CoCreateInstance(kNamespaceClassId, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IFtpViewInit), view.PutVoid());
  if (SUCCEEDED(result)) result = view->Initialize(this, this);
  return SUCCEEDED(result) ? view->QueryInterface(iid, out) : result;
}

HRESULT RemoteFolder::CreateViewObject(HWND, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IShellView) return CreateView(iid, out);
  if (iid == IID_IContextMenu) return MakeBackgroundMenu(*this)->QueryInterface(iid, out);
  if (iid == IID_IDropTarget) return MakeDropTarget(this, absolute_)->QueryInterface(iid, out);
  return E_NOINTERFACE;
}

HRESULT RemoteFolder::GetAttributesOf(UINT count, LPCITEMIDLIST* items, SFGAOF* attributes) {
  if (!attributes || (count && !items)) return E_POINTER;
  for (const LPCITEMIDLIST item : std::span{items, count}) {
    const ItemKind kind = ViewItem(LastItemId(item)).kind;
    if (kind == ItemKind::None) return E_INVALIDARG;
    *attributes &= CFtpItemData{.kind = kind}.GetShellAttributes();
  }
  return S_OK;
}

HRESULT RemoteFolder::GetUIObjectOf(HWND, UINT count, LPCITEMIDLIST* items, REFIID iid, UINT*, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (count == 0 || !items) return E_INVALIDARG;
  std::vector<CItemIdList> selection;
  for (const LPCITEMIDLIST item : std::span{items, count}) {
    if (ViewItem(LastItemId(item)).kind == ItemKind::None) return E_INVALIDARG;
    selection.push_back(AbsoluteOf(item));
  }
  if (iid == IID_IExtractIconA) return MakeItemIcon(items[0])->QueryInterface(iid, out);
  if (iid == IID_IContextMenu) return MakeItemMenu(*this, std::move(selection))->QueryInterface(iid, out);
  if (iid == IID_IDataObject) return com::Make<RemoteData>(*engine_, selection)->QueryInterface(iid, out);
  if (iid == IID_IDropTarget && NamesFolder(items[0]))
    return MakeDropTarget(this, selection[0])->QueryInterface(iid, out);
  return E_NOINTERFACE;
}

HRESULT RemoteFolder::GetDisplayNameOf(LPCITEMIDLIST item, SHGDNF flags, STRRET* name) {
  const ItemRecord record = ViewItem(LastItemId(item));
  if (!name || record.kind == ItemKind::None) return E_INVALIDARG;
  std::string text{record.name};
  if ((flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER)) {
    const Session& session = engine_->session;
    const std::string path = record.kind == ItemKind::Site ? "" : ItemOfList(session, AbsoluteOf(item)).Path();
    text = "ftp://" + session.site.address.String() + (path.starts_with('/') ? "" : "/") + path;
  }
  PutText(*name, text);
  return S_OK;
}

HRESULT RemoteFolder::SetNameOf(HWND, LPCITEMIDLIST item, LPCWSTR name, SHGDNF, LPITEMIDLIST* renamed) {
  if (renamed) *renamed = nullptr;
  CFtpItemData record;
  if (!name || !record.FromItemIdList(item)) return E_INVALIDARG;
  record.name.SetFromWide(name);
  const HRESULT result = RenameItem(item, record.name.Text());
  if (SUCCEEDED(result) && renamed) *renamed = record.ToItemIdList().release();
  return result;
}

HRESULT RemoteFolder::GetClassID(CLSID* classId) {
  if (!classId) return E_POINTER;
  *classId = kNamespaceClassId;
  return S_OK;
}

HRESULT RemoteFolder::MakeRemoteDirectory(const char* name) {
  if (!name) return E_POINTER;
  Session& session = engine_->session;
  const RemoteItem folder{Directory(), name, true};
  return session.Run("mkdir " + Quoted(folder.Path()), [&] { return MakeRemoteFolder(session, folder); });
}

HRESULT RemoteFolder::RenameItem(LPCITEMIDLIST item, const char* newName) {
  if (!newName || ViewItem(LastItemId(item)).kind == ItemKind::None) return E_INVALIDARG;
  Session& session = engine_->session;
  const RemoteItem old = ItemOfList(session, AbsoluteOf(item));
  const std::string command = "rename " + Quoted(old.Path()) + ' ' + Quoted(JoinRemoteFile(old.directory, newName));
  return session.Run(command, [&] { return RenameRemote(session, old, newName); });
}

HRESULT RemoteFolder::GetCurrentPath(char* path, int size) {
  if (!path || size <= 0) return E_POINTER;
  const std::string directory = Directory();
  const bool whole = base::CopyText({path, static_cast<size_t>(size)}, directory) == directory.size();
  return whole && !directory.empty() ? S_OK : E_FAIL;
}

HRESULT RemoteFolder::GetFolderIdList(LPITEMIDLIST* list) {
  if (!list) return E_POINTER;
  *list = absolute_.CloneToTaskMem();
  return *list ? S_OK : E_OUTOFMEMORY;
}

HRESULT RemoteFolder::GetFolderObject(REFIID iid, void** object) {
  if (iid == IID_IContextMenu) return MakeItemMenu(*this, {absolute_})->QueryInterface(iid, object);
  return engine_->QueryInterface(iid, object);
}

HRESULT RemoteFolder::GetDetails(UINT message, UINT column, ColumnDetails* details) {
  if (message != kAskColumnDetails || column >= std::size(kColumns)) return E_NOTIMPL;
  CFtpItemData item;
  if (!details || (details->item && !item.FromItemIdList(details->item))) return E_INVALIDARG;
  details->format = kColumns[column].format;
  details->width = kColumns[column].width;
  details->column = static_cast<int>(column);
  PutText(details->text,
          details->item ? ColumnText(static_cast<RemoteColumn>(column), item) : kColumns[column].heading);
  return S_OK;
}

}  // namespace ftp
