// Shell item-ID lists: walking, joining and naming them, and a holder for one.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include "base/com/ptr.h"
#include "ftp/common/ftp_string.h"

namespace ftp {

// A list in the shell's task memory; release() hands it to the shell.
using TaskIdList = com::TaskMemory<ITEMIDLIST>;

// The namespace of the FTP sites.
inline constexpr CLSID kNamespaceClassId = {
    0x11BA2882, 0x5F60, 0x11D0, {0xBA, 0xE4, 0x00, 0xA0, 0xC9, 0x25, 0x26, 0xF5}};

// Null counts as the end of a list.
inline bool IsEndOfList(LPCITEMIDLIST item) { return !item || item->mkid.cb == 0; }
LPCITEMIDLIST NextItemId(LPCITEMIDLIST item);
// The terminator itself for an empty list.
LPCITEMIDLIST LastItemId(LPCITEMIDLIST list);
// With the terminator; 0 for null.
UINT ItemIdListSize(LPCITEMIDLIST list);
// The first list may be null.
TaskIdList ConcatItemIdLists(LPCITEMIDLIST first, LPCITEMIDLIST second);
TaskIdList MakeAbsoluteItemIdList(IShellFolder* folder, LPCITEMIDLIST item);
TaskIdList PathToItemIdList(const std::string& path);
com::Ptr<IShellFolder> DesktopFolder();
// An empty list gives the desktop.
com::Ptr<IShellFolder> BindToShellFolder(LPCITEMIDLIST absolute);

// Frees what the result holds.
std::string TakeText(STRRET& result, LPCITEMIDLIST item);
// The receiver frees what a long text needs (TakeText).
void PutText(STRRET& result, std::string_view text);
// A null folder means the desktop.
bool GetItemDisplayName(IShellFolder* folder, LPCITEMIDLIST item, SHGDNF flags, char* buffer, size_t size);
// The result of CompareIDs for an order that is negative, zero or positive, and back. A failure is 0.
HRESULT ToComparison(int order);
int FromComparison(HRESULT comparison);

std::string GetNamespaceDisplayName();
// Kept until the process ends; null when the namespace is not on the desktop.
LPCITEMIDLIST GetNamespaceRootIdList();
// Tells the shell that the namespace root has changed, or else the desktop.
void NotifyFolderChanged(bool namespaceRoot);

class CItemIdList {
 public:
  CItemIdList() = default;
  explicit CItemIdList(LPCITEMIDLIST list) { Set(list); }
  CItemIdList(const CItemIdList& other) { Set(other); }
  CItemIdList(CItemIdList&& other) noexcept : list_(std::exchange(other.list_, nullptr)) {}
  CItemIdList& operator=(CItemIdList other) noexcept;
  ~CItemIdList() { Free(); }

  // Null when nothing is held.
  operator LPCITEMIDLIST() const { return list_; }

  bool Set(LPCITEMIDLIST list);
  void Free();
  bool Append(LPCITEMIDLIST list);
  LPITEMIDLIST CloneToTaskMem() const;

  // A path, or display names from the desktop down, separated by backslashes. An empty text gives
  // the desktop directory.
  bool FromPath(const std::string& text);
  bool FromChildName(IShellFolder* folder, const char* name);
  HRESULT FromEnumerator(IEnumIDList* enumerator);
  HRESULT FromSpecialFolder(HWND owner, int folderId);

  // Either output may be null.
  bool SplitLast(CItemIdList* last, CItemIdList* parent) const;
  HRESULT BindToFolder(IShellFolder* parent, IShellFolder** folder) const;
  // Empty on failure. A null folder means the desktop.
  std::string GetDisplayName(IShellFolder* folder, SHGDNF flags) const;
  HRESULT GetAttributes(IShellFolder* folder, SFGAOF* attributes) const;

 private:
  bool Store(LPCITEMIDLIST first, size_t firstSize, LPCITEMIDLIST second);
  bool WalkFromDesktop(const CFtpString& path);

  LPITEMIDLIST list_ = nullptr;
};

}  // namespace ftp
