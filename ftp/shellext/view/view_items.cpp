// The view's rows: filling, sorting and describing them, and editing their names.
#include <climits>

#include "base/scope_guard.h"
#include "base/text.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/shellext/ids.h"
#include "ftp/shellext/dialogs.h"
#include "ftp/shellext/site_commands.h"
#include "ftp/shellext/view/shell_view.h"

namespace ftp {
namespace {

// Keeps the list's rows in step with the folder: Fill lists the items and hands each to a row,
// Sort lets the folder compare them, and Describe supplies texts and images on demand. A new
// folder begins as a placeholder row whose label is edited at once; EndLabelEdit then has
// ChangeName make the folder or rename the item, and replaces the row's item ID. Each item ID
// belongs to one row, and since the engine may run messages, rows are found again by that pointer
// rather than by number.
constexpr ULONG kBatch = 128;

// Carries the folder and the column through the single parameter that the list passes to its
// comparison.
struct SortOrder {
  IShellFolder& folder;
  int column;
};

// The list passes the data of two rows, which are their item IDs, and the folder's order is the
// one that counts.
int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM parameter) {
  const SortOrder& order = *win::FromParam<SortOrder>(parameter);
  return FromComparison(order.folder.CompareIDs(order.column, win::FromParam<const ITEMIDLIST>(first),
                                                win::FromParam<const ITEMIDLIST>(second)));
}

// Text and image are asked for when the row is first shown.
LVITEMA RowFor(int row, LPCITEMIDLIST item) {
  return {.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM,
          .iItem = row,
          .pszText = LPSTR_TEXTCALLBACKA,
          .iImage = I_IMAGECALLBACK,
          .lParam = win::ToParam(item)};
}

// Compares only the pointer and never reads the item, so it may be asked about an item whose row
// has gone. It gives -1 then.
int RowOf(ListView list, LPCITEMIDLIST item) {
  LVFINDINFOA wanted{.flags = LVFI_PARAM, .lParam = win::ToParam(item)};
  return static_cast<int>(list.Send(LVM_FINDITEMA, static_cast<WPARAM>(-1), win::ToParam(&wanted)));
}

}  // namespace

// The pointers still belong to their rows and are good only as long as those keep them. The swap
// brings the focused item forward: with rows 2, 5 and 7 selected and 5 focused, the result is 5,
// 2, 7.
std::vector<LPCITEMIDLIST> CFtpShellView::SelectedItems() const {
  std::vector<LPCITEMIDLIST> items;
  if (!list_) return items;
  const int focused = list_.Next(LVNI_FOCUSED);
  for (int row = list_.Next(LVNI_SELECTED); row >= 0; row = list_.Next(LVNI_SELECTED, row)) {
    items.push_back(ItemAt(row));
    if (row == focused) std::swap(items.front(), items.back());
  }
  return items;
}

int CFtpShellView::InsertItem(TaskIdList item) {
  // INT_MAX lies beyond the last row, so the list appends the item and returns the actual row.
  LVITEMA entry = RowFor(INT_MAX, item.get());
  const int row = item && list_ ? static_cast<int>(list_.Send(LVM_INSERTITEMA, 0, win::ToParam(&entry))) : -1;
  // Only now does the row own the item; until here a failure lets TaskIdList free it.
  if (row >= 0) item.release();
  return row;
}

// The engine runs the thread's messages while it lists, so the rows change only afterwards.
void CFtpShellView::Fill() {
  if (filling_ || !list_) return;
  // A message handled during the listing may release the last other reference to the view.
  const com::Ptr alive{Unknown()};
  const base::ScopedValue filling{filling_, true};
  const SHCONTF flags =
      SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN | (settings_.fFlags & FWF_NOSUBFOLDERS ? 0 : SHCONTF_FOLDERS);
  com::Ptr<IEnumIDList> items;
  // A busy engine leaves the old rows in place. Any other failure gives no enumerator, and the
  // list ends up empty. The window may also have gone during the call.
  if (folder_->EnumObjects(browserWindow_, flags, items.Put()) == kEngineBusy || !list_) return;

  list_.Send(WM_SETREDRAW, FALSE);
  list_.Send(LVM_DELETEALLITEMS);
  for (bool more = static_cast<bool>(items); more;) {
    LPITEMIDLIST batch[kBatch];
    ULONG count = 0;
    // A short batch ends the loop but is still inserted: 300 items come as 128, 128 and 44, and
    // the last call does not return S_OK.
    more = items->Next(kBatch, batch, &count) == S_OK && count > 0;
    for (const LPITEMIDLIST item : std::span{batch, count}) InsertItem(TaskIdList{item});
  }
  // The first item as the folder gave it keeps the focus wherever the sort puts it.
  list_.SetState(0, LVIS_FOCUSED, LVIS_FOCUSED);
  Sort();
  // Turning redrawing back on does not paint what changed meanwhile, so the whole list is
  // invalidated.
  list_.Send(WM_SETREDRAW, TRUE);
  InvalidateRect(list_, nullptr, TRUE);
  UpdateWindow(list_);
  UpdateToolbar();
}

// The order may live on the stack because the message returns only when the sort is done.
void CFtpShellView::Sort() {
  SortOrder order{*folder_, sortColumn_};
  list_.Send(LVM_SORTITEMS, win::ToParam(&order), reinterpret_cast<LPARAM>(CompareRows));
}

void CFtpShellView::Describe(LVITEMA& row) {
  const auto* item = win::FromParam<const ITEMIDLIST>(row.lParam);
  if (!item) return;
  // Texts of the other columns are not stored in the row, unlike the name and image below, and so
  // are asked for again.
  if (row.iSubItem != 0) {
    auto details = row.mask & LVIF_TEXT ? Details(row.iSubItem, item) : std::nullopt;
    if (details) lstrcpynA(row.pszText, TakeText(details->text, item).c_str(), row.cchTextMax);
    return;
  }
  if ((row.mask & LVIF_TEXT) && row.cchTextMax > 0 &&
      !GetItemDisplayName(folder_.Get(), item, SHGDN_NORMAL, row.pszText, row.cchTextMax))
    row.pszText[0] = '\0';
  if (row.mask & LVIF_IMAGE) row.iImage = icons_.ImageOf(*folder_, item);
  // Makes the list keep the answer and stop asking. EndLabelEdit puts the callbacks back when the
  // name changes.
  row.mask |= LVIF_DI_SETITEM;
}

int CFtpShellView::FindName(const std::string& name, bool ignoreCase) const {
  for (int row = 0, count = list_.Count(); row < count; ++row) {
    const std::string other{ViewItem(ItemAt(row)).name};
    if (ignoreCase ? lstrcmpiA(other.c_str(), name.c_str()) == 0 : other == name) return row;
  }
  return -1;
}

// The folder is made when its name has been edited.
void CFtpShellView::NewFolder() {
  const std::string plain = UiText(IDS_NEW_FOLDER);
  std::string name = plain;
  // If the plain name and the one with (2) are taken, the new folder is offered with (3).
  for (int number = 2; FindName(name) >= 0; ++number) name = base::Format("%s (%d)", plain.c_str(), number);
  // The special size together with kHasNumericSize marks the row as not yet made; EndLabelEdit
  // looks for both.
  const CFtpItemData placeholder{.name = CFtpString{name},
                                 .path = CFtpString{CurrentRemotePath().value_or("")},
                                 .size = kPlaceholderSize,
                                 .flags = kHasNumericSize,
                                 .kind = ItemKind::Folder};
  const int row = InsertItem(placeholder.ToItemIdList());
  if (row < 0) return;
  // The list accepts a label edit only while it has the focus.
  SetFocus(list_);
  list_.Send(LVM_ENSUREVISIBLE, row);
  list_.Send(LVM_EDITLABELA, row);
}

bool CFtpShellView::ChangeName(const CFtpItemData& record, LPCITEMIDLIST item, const std::string& name,
                               bool placeholder) {
  const bool site = record.kind == ItemKind::Site;
  // Site names clash regardless of case, remote names only when they match exactly.
  const int namesake = FindName(name, site);
  // The edited row is no clash with itself, so a placeholder may keep its proposed name and a site
  // may change only its case.
  if (namesake >= 0 && ItemAt(namesake) != item) {
    ShowErrorMessage(browserWindow_, UiText(site          ? IDS_SITE_CLASH
                                            : placeholder ? IDS_FOLDER_CLASH
                                                          : IDS_RENAME_CLASH,
                                            {name}));
    return false;
  }
  if (site) {
    const RenameOutcome outcome = RenameSite(record.name.String(), name);
    if (outcome == RenameOutcome::Failed) ShowErrorMessage(browserWindow_, UiText(IDS_SITE_NOT_RENAMED, {name}));
    // An outcome that is neither Renamed nor Failed is refused without a message.
    return outcome == RenameOutcome::Renamed;
  }
  if (!engineFolder_) return false;
  return (placeholder ? engineFolder_->MakeRemoteDirectory(name.c_str())
                      : engineFolder_->RenameItem(item, name.c_str())) == S_OK;
}

bool CFtpShellView::EndLabelEdit(int row, const char* text) {
  const LPCITEMIDLIST item = ItemAt(row);
  CFtpItemData record;
  if (!record.FromItemIdList(item)) return false;
  const bool placeholder = record.IsFolder() && (record.flags & kHasNumericSize) && record.size == kPlaceholderSize;
  // The text is null when the edit was cancelled. The old name then stands, so a placeholder is
  // still made under its proposed name, while an existing item is left alone by the next test.
  const std::string name = text && *text ? text : record.name.Text();
  if (!placeholder && name == record.name.View()) return false;

  const bool changed = ChangeName(record, item, name, placeholder);
  // Messages have run meanwhile, and the row may have moved or gone.
  row = list_ ? RowOf(list_, item) : -1;
  // Without a folder behind it the placeholder must not stay.
  if (row >= 0 && !changed && placeholder) list_.Send(LVM_DELETEITEM, row);
  if (row < 0 || !changed) return false;
  record.name = name;
  // The row is an ordinary folder from now on; with the old size its next rename would make a
  // directory.
  if (placeholder) record.size = 0;
  TaskIdList renamed = record.ToItemIdList();
  LVITEMA entry = RowFor(row, renamed.get());
  // If this fails, the row keeps its old item and the new one is freed here.
  if (!renamed || !list_.Send(LVM_SETITEMA, 0, win::ToParam(&entry))) return false;
  renamed.release();
  // Only after the row points to the new item may the old one go, or the row would hold a freed
  // pointer for a while.
  CoTaskMemFree(const_cast<LPITEMIDLIST>(item));
  return true;
}

}  // namespace ftp
