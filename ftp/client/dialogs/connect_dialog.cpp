/*
 * Shows the stored sites in a list and carries out the commands on the focused row. Fill rebuilds
 * the rows from the site enumeration, and its callers then select a row, because the rebuild loses
 * the focus. Connecting, or a new site to be opened at once, stores the name in chosenSite before
 * the dialog ends. Renaming is done in the list's own label editor and spans two notifications,
 * with oldName_ carrying the name from the first to the second.
 */
#include "ftp/client/dialogs/connect_dialog.h"

#include "base/com/variant.h"
#include "base/nlr/language.h"
#include "base/win/handles.h"
#include "base/win/window.h"
#include "ftp/client/application.h"
#include "ftp/client/dialogs/path_utilities.h"
#include "ftp/common/item_id_list.h"
#include "ftp/common/site.h"
#include "ftp/dialogs/exports.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

// Pixels of this colour in the site bitmap become transparent.
constexpr COLORREF kMask = RGB(0, 255, 0);
constexpr size_t kSiteNameRoom = 260;

// A column's heading text and the smallest width it may get, in pixels.
struct SiteColumn {
  int textId;
  int least;
};
constexpr SiteColumn kColumns[] = {{IDS_SITE_COLUMN_NAME, 125},
                                   {IDS_SITE_COLUMN_ADDRESS, 125},
                                   {IDS_SITE_COLUMN_USER, 75},
                                   {IDS_SITE_COLUMN_HOME, 75}};

}  // namespace

CConnectDialog::CConnectDialog() : CHelpDialog(IDD_CONNECT) {}

void CConnectDialog::OnInit() {
  CHelpDialog::OnInit();
  images_ = ImageList_LoadImageA(nlr::GetResourceInstance(), MAKEINTRESOURCEA(IDB_SITES), 16, 0, kMask, IMAGE_BITMAP,
                                 LR_DEFAULTCOLOR);
  // The language resources may lack the bitmap; the program's own copy then takes its place.
  if (!images_)
    images_ = ImageList_LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_SITES), 16, 0, kMask, IMAGE_BITMAP,
                                   LR_DEFAULTCOLOR);
  Sites().Send(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images_));
  for (const auto& column : kColumns) {
    const std::string heading = UiText(column.textId);
    // The two extra letters leave a margin beside the heading. With a least width of 125, a
    // measured 90 gives 125 and a measured 140 gives 140.
    const int width = std::max(
        column.least,
        static_cast<int>(Sites().Send(LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>((heading + "ww").c_str()))));
    if (!Sites().AddColumn(heading, width)) {
      InitFailed();
      return;
    }
  }
  Fill();
  SelectRow(0);
  UpdateButtons();
}

void CConnectDialog::Fill() {
  const ListView list = Sites();
  list.Send(LVM_DELETEALLITEMS);
  CSiteEnum sites;
  char name[kSiteNameRoom];
  const std::string prompt = UiText(IDS_PROMPT);
  while (sites.Next(name, sizeof name)) {
    // The default entry is stored among the sites but is not offered as one.
    if (std::string_view{name} == kDefaultSiteName) continue;
    CFtpSite site;
    site.Load(name);
    // A missing address or user name shows the prompt text instead; a missing home directory
    // leaves its cell blank.
    const int row =
        list.AddRow({name, site.address.IsEmpty() ? prompt : site.address.String(),
                     site.userName.IsEmpty() ? prompt : site.userName.String(), site.homeDirectory.String()});
    // Every site shows the first picture of the list's images.
    LVITEMA picture{.mask = LVIF_IMAGE, .iItem = row, .iImage = 0};
    // A negative row means that the row was not added, so there is nothing to give a picture to.
    if (row >= 0) list.Send(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&picture));
  }
}

void CConnectDialog::UpdateButtons() const {
  const bool any = Sites().Count() > 0;
  for (const int id : {IDC_SITE_CONNECT, IDC_SITE_DELETE, IDC_SITE_RENAME, IDC_SITE_PROPERTIES}) {
    // The focus has to move before the button is disabled: a disabled window that keeps it would
    // leave the keyboard without effect.
    if (!any && GetFocus() == GetDlgItem(Hwnd(), id)) FocusNextControl();
    Item(id).Enable(any);
  }
}

void CConnectDialog::SelectRow(int row) const {
  // An empty list must leave here, since std::clamp needs an upper bound no lower than 0. With
  // three rows, -1 selects row 0 and 7 selects row 2.
  if (Sites().Count() == 0) return;
  Sites().SelectRow(std::clamp(row, 0, Sites().Count() - 1));
}

// Goes by the focused row, not the selected one. An empty result means that no row has the focus,
// and the commands then do nothing.
std::string CConnectDialog::FocusedName() const {
  const int row = Sites().Next(LVNI_FOCUSED);
  return row < 0 ? std::string{} : Sites().Cell(row, 0);
}

void CConnectDialog::Connect() {
  const std::string name = FocusedName();
  if (name.empty()) return;
  chosenSite = name;
  End(IDC_SITE_CONNECT);
}

void CConnectDialog::NewSite() {
  const int earlier = Sites().Next(LVNI_FOCUSED);
  char name[kSiteNameRoom] = "";
  BOOL connectNow = FALSE;
  if (!vFtpLLib_AddSiteWizard(TheApp().Engine1(), name, sizeof name, &connectNow)) {
    // The wizard gave no site, so the row from before gets the focus back; -1, for none, becomes
    // the first row.
    SelectRow(earlier);
    return;
  }
  // Comes before the test of connectNow, so that the new site is announced on both ways out.
  NotifyFolderChanged(true);
  if (connectNow) {
    chosenSite = name;
    End(IDC_SITE_CONNECT);
    return;
  }
  Fill();
  SelectRow(Sites().Find(name));
  UpdateButtons();
}

void CConnectDialog::DeleteSite() {
  const int row = Sites().Next(LVNI_FOCUSED);
  const std::string name = FocusedName();
  if (name.empty()) return;
  if (ShowMessage(Hwnd(), UiText(IDS_DELETE_SITE, {name}), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The qualifier is needed: a plain DeleteSite would name this method.
  ftp::DeleteSite(name);
  Sites().Send(LVM_DELETEITEM, row);
  NotifyFolderChanged(true);
  UpdateButtons();
  // The next row moves up into the deleted one's place. Of three rows, deleting row 0 selects the
  // new row 0, while deleting row 2 leaves two rows and selects row 1.
  SelectRow(std::max(0, row < Sites().Count() ? row : row - 1));
}

void CConnectDialog::EditSite() {
  const int row = Sites().Next(LVNI_FOCUSED);
  const std::string name = FocusedName();
  if (name.empty()) return;
  // The property sheet works on the engine's current site, so the site is selected first, and a
  // failure there keeps the sheet from opening. The list is refilled only when the sheet reports
  // success.
  if (TheApp().Engine1()->SelectSite(com::MakeBstr(name)) == S_OK &&
      vFtpLLib_FtpServerProperties(TheApp().Engine1(), TRUE, nullptr, SitePage::General))
    Fill();
  SelectRow(row);
}

void CConnectDialog::OnCommand(int id, int) {
  switch (id) {
    case IDC_SITE_CONNECT:
      Connect();
      break;
    case IDC_SITE_NEW:
      NewSite();
      break;
    case IDC_SITE_DELETE:
      DeleteSite();
      break;
    case IDC_SITE_RENAME:
      // A list view starts a label edit only while it has the focus, which the clicked button has
      // taken.
      SetFocus(Sites());
      if (const int row = Sites().Next(LVNI_FOCUSED); row >= 0) Sites().Send(LVM_EDITLABELA, row);
      break;
    case IDC_SITE_PROPERTIES:
      EditSite();
      break;
    case IDC_SITE_SHORTCUT: {
      const int row = Sites().Next(LVNI_FOCUSED);
      if (const std::string name = FocusedName(); !name.empty()) CreateDesktopShortcut(name);
      SelectRow(row);
      break;
    }
  }
}

std::optional<LRESULT> CConnectDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto& header = *reinterpret_cast<NMHDR*>(lParam);
    if (header.idFrom != IDC_SITE_LIST) return CHelpDialog::OnMessage(message, wParam, lParam);
    switch (header.code) {
      case NM_DBLCLK:
        Connect();
        return 0;
      case LVN_KEYDOWN:
        if (reinterpret_cast<NMLVKEYDOWN&>(header).wVKey == VK_DELETE) DeleteSite();
        return 0;
      case LVN_BEGINLABELEDITA: {
        auto& info = reinterpret_cast<NMLVDISPINFOA&>(header);
        // Kept because the cell is no longer a sure source once editing ends, and Rename needs the
        // name the site is stored under.
        oldName_ = Sites().Cell(info.item.iItem, 0);
        if (const HWND edit = reinterpret_cast<HWND>(Sites().Send(LVM_GETEDITCONTROL))) {
          SetWindowTextA(edit, oldName_.c_str());
          SendMessageA(edit, EM_SETMODIFY, TRUE, 0);
        }
        // A dialog procedure hands a notification's result back through DWLP_MSGRESULT; FALSE lets
        // the edit begin.
        SetWindowLongPtrA(Hwnd(), DWLP_MSGRESULT, FALSE);
        return TRUE;
      }
      case LVN_ENDLABELEDITA: {
        auto& info = reinterpret_cast<NMLVDISPINFOA&>(header);
        // Null text means that the user cancelled the edit.
        if (!info.item.pszText) return 0;
        const std::string name = info.item.pszText;
        CFtpSite site;
        site.Load(oldName_);
        // The length and the backslash are checked first, so Rename is not tried with a name that
        // fails either test.
        if (name.size() <= kLongestSiteName && name.find('\\') == std::string::npos && site.Rename(oldName_, name)) {
          NotifyFolderChanged(true);
          Fill();
          SelectRow(Sites().Find(name));
        } else {
          ShowMessage(Hwnd(), UiText(IDS_INVALID_SITE_NAME), MB_OK);
        }
        // FALSE keeps the list from putting in the typed text itself: after a rename Fill has
        // already shown it, and after a refusal the old name stays.
        SetWindowLongPtrA(Hwnd(), DWLP_MSGRESULT, FALSE);
        return TRUE;
      }
    }
  }
  if (message == WM_CONTEXTMENU && !GetCapture()) {
    // Signed, because a screen left of or above the main one has negative coordinates: a low word
    // of 0xFFF6 is -10, not 65526.
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    POINT inside = at;
    ScreenToClient(Hwnd(), &inside);
    const RECT area = win::ClientRect(Hwnd());
    // Anywhere in the client area; the menu key, which gives no point there, asks for help instead.
    if (PtInRect(&area, inside)) {
      const win::Menu menu{LoadMenuA(nlr::GetResourceInstance(), MAKEINTRESOURCEA(IDR_POPUPS))};
      if (menu) TrackPopupMenu(GetSubMenu(menu, POPUP_OPEN_DIALOG), TPM_RIGHTBUTTON, at.x, at.y, 0, Hwnd(), nullptr);
      return 0;
    }
  }
  return CHelpDialog::OnMessage(message, wParam, lParam);
}

}  // namespace ftp
