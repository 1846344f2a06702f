#include "ftp/common/item_id_list.h"

#include <cstring>
#include <mutex>
#include <optional>

#include "base/com/registration.h"
#include "base/text.h"
#include "base/win/unicode.h"

namespace ftp {
namespace {

constexpr size_t kTerminatorSize = sizeof(USHORT);

size_t SizeOfItems(LPCITEMIDLIST list) { return list ? ItemIdListSize(list) - kTerminatorSize : 0; }

// The first bytes of one list, all items of another, and a terminator.
LPITEMIDLIST Assemble(void* (*allocate)(size_t), LPCITEMIDLIST first, size_t firstSize, LPCITEMIDLIST second) {
  const size_t secondSize = SizeOfItems(second);
  auto* bytes = static_cast<BYTE*>(allocate(firstSize + secondSize + kTerminatorSize));
  if (!bytes) return nullptr;
  if (firstSize) std::memcpy(bytes, first, firstSize);
  if (secondSize) std::memcpy(bytes + firstSize, second, secondSize);
  std::memset(bytes + firstSize + secondSize, 0, kTerminatorSize);
  return reinterpret_cast<LPITEMIDLIST>(bytes);
}

void* AllocateTaskMemory(size_t size) { return CoTaskMemAlloc(size); }

std::optional<std::string> DisplayNameOf(IShellFolder* folder, LPCITEMIDLIST item, SHGDNF flags) {
  const com::Ptr<IShellFolder> asked = folder ? com::Ptr<IShellFolder>{folder} : DesktopFolder();
  STRRET name{};
  if (!asked || !item || FAILED(asked->GetDisplayNameOf(item, flags, &name))) return std::nullopt;
  return TakeText(name, item);
}

}  // namespace

LPCITEMIDLIST NextItemId(LPCITEMIDLIST item) {
  return item ? reinterpret_cast<LPCITEMIDLIST>(reinterpret_cast<const BYTE*>(item) + item->mkid.cb) : nullptr;
}

LPCITEMIDLIST LastItemId(LPCITEMIDLIST list) {
  while (!IsEndOfList(NextItemId(list))) list = NextItemId(list);
  return list;
}

UINT ItemIdListSize(LPCITEMIDLIST list) {
  if (!list) return 0;
  UINT size = kTerminatorSize;
  for (; !IsEndOfList(list); list = NextItemId(list)) size += list->mkid.cb;
  return size;
}

TaskIdList ConcatItemIdLists(LPCITEMIDLIST first, LPCITEMIDLIST second) {
  return TaskIdList{second ? Assemble(AllocateTaskMemory, first, SizeOfItems(first), second) : nullptr};
}

TaskIdList MakeAbsoluteItemIdList(IShellFolder* folder, LPCITEMIDLIST item) {
  const auto name = DisplayNameOf(folder, item, SHGDN_FORPARSING);
  return name ? PathToItemIdList(*name) : nullptr;
}

TaskIdList PathToItemIdList(const std::string& path) {
  const auto desktop = DesktopFolder();
  LPITEMIDLIST list = nullptr;
  ULONG eaten = 0;
  if (!desktop || FAILED(desktop->ParseDisplayName(nullptr, nullptr, win::ToWide(path).data(), &eaten, &list, nullptr)))
    return nullptr;
  return TaskIdList{list};
}

com::Ptr<IShellFolder> DesktopFolder() {
  com::Ptr<IShellFolder> desktop;
  SHGetDesktopFolder(desktop.Put());
  return desktop;
}

com::Ptr<IShellFolder> BindToShellFolder(LPCITEMIDLIST absolute) {
  const auto desktop = DesktopFolder();
  if (!desktop || !absolute) return nullptr;
  if (IsEndOfList(absolute)) return desktop;
  com::Ptr<IShellFolder> folder;
  desktop->BindToObject(absolute, nullptr, IID_IShellFolder, folder.PutVoid());
  return folder;
}

std::string TakeText(STRRET& result, LPCITEMIDLIST item) {
  if (result.uType == STRRET_WSTR) {
    const com::TaskMemory<wchar_t> wide{std::exchange(result.pOleStr, nullptr)};
    return wide ? win::ToAnsi(wide.get()) : "";
  }
  if (result.uType == STRRET_OFFSET) {
    // The text lies inside the item's first ID, whose length bounds it: a foreign folder may give any offset.
    const UINT length = item ? item->mkid.cb : 0;
    if (result.uOffset >= length) return "";
    const char* text = reinterpret_cast<const char*>(item) + result.uOffset;
    return {text, strnlen(text, length - result.uOffset)};
  }
  return {result.cStr, strnlen(result.cStr, sizeof result.cStr)};
}

// A text that the buffer cannot hold goes in task memory: a cut parsing name would name another item.
void PutText(STRRET& result, std::string_view text) {
  const std::wstring wide = text.size() < sizeof result.cStr ? L"" : win::ToWide(text);
  const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  auto* copy = wide.empty() ? nullptr : static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
  if (copy) {
    std::memcpy(copy, wide.c_str(), bytes);
    result.uType = STRRET_WSTR;
    result.pOleStr = copy;
    return;
  }
  result.uType = STRRET_CSTR;
  base::CopyText(result.cStr, text);
}

bool GetItemDisplayName(IShellFolder* folder, LPCITEMIDLIST item, SHGDNF flags, char* buffer, size_t size) {
  const auto name = DisplayNameOf(folder, item, flags);
  if (!name || !buffer || size == 0) return false;
  base::CopyText({buffer, size}, std::string_view{*name}.substr(0, FtpWholeCharacters(*name, size - 1)));
  return true;
}

HRESULT ToComparison(int order) {
  return MAKE_HRESULT(SEVERITY_SUCCESS, 0, static_cast<USHORT>((order > 0) - (order < 0)));
}

int FromComparison(HRESULT comparison) { return FAILED(comparison) ? 0 : static_cast<short>(HRESULT_CODE(comparison)); }

std::string GetNamespaceDisplayName() {
  CFtpString name;
  name.ReadRegString(HKEY_CLASSES_ROOT, "CLSID\\" + com::GuidText(kNamespaceClassId), "");
  return name.String();
}

LPCITEMIDLIST GetNamespaceRootIdList() {
  // The search enters the shell, which may call back into this module on the same thread.
  static std::recursive_mutex lock;
  static CItemIdList root;
  static bool sought = false;
  const std::lock_guard held{lock};
  if (!sought) {
    const std::string name = GetNamespaceDisplayName();
    sought = !name.empty();
    if (sought) root.FromPath(name);
  }
  return root;
}

void NotifyFolderChanged(bool namespaceRoot) {
  CItemIdList folder;
  if (namespaceRoot) {
    folder.Set(GetNamespaceRootIdList());
  } else {
    folder.FromSpecialFolder(nullptr, CSIDL_DESKTOPDIRECTORY);
  }
  if (const LPCITEMIDLIST list = folder) SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_IDLIST, list, nullptr);
}

CItemIdList& CItemIdList::operator=(CItemIdList other) noexcept {
  std::swap(list_, other.list_);
  return *this;
}

bool CItemIdList::Store(LPCITEMIDLIST first, size_t firstSize, LPCITEMIDLIST second) {
  FtpFree(std::exchange(list_, Assemble(FtpAlloc, first, firstSize, second)));
  return list_ != nullptr;
}

bool CItemIdList::Set(LPCITEMIDLIST list) {
  if (!list) Free();
  return list && Store(nullptr, 0, list);
}

void CItemIdList::Free() { FtpFree(std::exchange(list_, nullptr)); }

bool CItemIdList::Append(LPCITEMIDLIST list) { return !list || Store(list_, SizeOfItems(list_), list); }

LPITEMIDLIST CItemIdList::CloneToTaskMem() const { return ConcatItemIdLists(nullptr, list_).release(); }

bool CItemIdList::FromPath(const std::string& text) {
  Free();
  CFtpString trimmed{text};
  trimmed.TrimLeft();
  if (trimmed.IsEmpty()) return SUCCEEDED(FromSpecialFolder(nullptr, CSIDL_DESKTOPDIRECTORY));
  return Set(PathToItemIdList(trimmed.String()).get()) || WalkFromDesktop(CFtpString{text});
}

bool CItemIdList::WalkFromDesktop(const CFtpString& path) {
  com::Ptr<IShellFolder> folder = DesktopFolder();
  CItemIdList walked;
  CFtpString component;
  for (int i = 0; folder && i < path.CountTokens("\\"); ++i) {
    CItemIdList child;
    if (!child.FromChildName(folder.Get(), path.NextToken(i, "\\", component))) return false;
    walked.Append(child);
    const com::Ptr<IShellFolder> parent = folder;
    child.BindToFolder(parent.Get(), folder.Put());
  }
  return Set(walked);
}

bool CItemIdList::FromChildName(IShellFolder* folder, const char* name) {
  Free();
  com::Ptr<IEnumIDList> children;
  if (!folder || !name) return false;
  folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, children.Put());
  while (FromEnumerator(children.Get()) == S_OK) {
    if (lstrcmpiA(GetDisplayName(folder, SHGDN_INFOLDER).c_str(), name) == 0) return true;
  }
  return false;
}

HRESULT CItemIdList::FromEnumerator(IEnumIDList* enumerator) {
  Free();
  if (!enumerator) return E_UNEXPECTED;
  LPITEMIDLIST item = nullptr;
  ULONG fetched = 0;
  const HRESULT result = enumerator->Next(1, &item, &fetched);
  if (result == S_OK) Set(TaskIdList{item}.get());
  return result;
}

HRESULT CItemIdList::FromSpecialFolder(HWND owner, int folderId) {
  LPITEMIDLIST list = nullptr;
  const HRESULT result = SHGetSpecialFolderLocation(owner, folderId, &list);
  Set(TaskIdList{list}.get());
  return result;
}

bool CItemIdList::SplitLast(CItemIdList* last, CItemIdList* parent) const {
  const CItemIdList whole = *this;  // an output may be this very holder
  const LPCITEMIDLIST item = LastItemId(whole);
  if (last) last->Set(IsEndOfList(item) ? nullptr : item);
  if (parent) parent->Store(whole, SizeOfItems(whole) - SizeOfItems(item), nullptr);
  return true;
}

HRESULT CItemIdList::BindToFolder(IShellFolder* parent, IShellFolder** folder) const {
  if (!list_ || !parent || !folder) return E_UNEXPECTED;
  return parent->BindToObject(list_, nullptr, IID_IShellFolder, reinterpret_cast<void**>(folder));
}

std::string CItemIdList::GetDisplayName(IShellFolder* folder, SHGDNF flags) const {
  return DisplayNameOf(folder, list_, flags).value_or("");
}

HRESULT CItemIdList::GetAttributes(IShellFolder* folder, SFGAOF* attributes) const {
  LPCITEMIDLIST item = list_;
  return folder && item ? folder->GetAttributesOf(1, &item, attributes) : E_UNEXPECTED;
}

}  // namespace ftp
