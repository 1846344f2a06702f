/*
 * Shows the contents of a folder in a list below a caption, once for the local computer and once
 * for the connected site, with an animation laid over the list while a site folder is read.
 * Actions reach the list through DoAction, and CanDoAction tells which of them apply at the
 * moment. Folder and style changes arrive as hints in OnUpdate, and window messages that are not
 * finished here go on to the browse view. The two panes share all of this and differ in ftpMode,
 * ids, icon and caption.
 */
#include "ftp/client/views/content_view.h"

#include "base/win/module.h"
#include "ftp/client/application.h"
#include "ftp/client/document.h"
#include "ftp/client/views/site_content_view.h"
#include "ftp/common/engine_access.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

constexpr int kAnimationWidth = 80;
constexpr int kAnimationHeight = 50;
constexpr COLORREF kAnimationBackground = RGB(255, 0, 0);

// Paints the red ground itself. Returning 1 reports the background as erased, and leaving out
// DefSubclassProc keeps the control's own erasing from painting over it.
LRESULT CALLBACK AnimationProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_ERASEBKGND) {
    const RECT area = win::ClientRect(window);
    const win::Brush red{CreateSolidBrush(kAnimationBackground)};
    FillRect(reinterpret_cast<HDC>(wParam), &area, red);
    SetBkColor(reinterpret_cast<HDC>(wParam), kAnimationBackground);
    return 1;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

RECT AnimationPlace(HWND parent) {
  const RECT area = win::ClientRect(parent);
  return {(area.right - kAnimationWidth) / 2, (area.bottom - kAnimationHeight) / 2, area.right, area.bottom};
}

}  // namespace

// The window is made without WS_VISIBLE and stays hidden until Show. ACS_AUTOPLAY starts a clip as
// soon as it is opened, so no play message is sent anywhere.
bool CListingAnimation::Create(HWND parent, int id, const RECT& place) {
  window_ = CreateWindowExA(0, ANIMATE_CLASSA, "", WS_CHILD | ACS_TRANSPARENT | ACS_AUTOPLAY, place.left, place.top,
                            win::Width(place), win::Height(place), parent, win::FromParam<HMENU__>(id),
                            win::ThisModule(), nullptr);
  if (window_) SetWindowSubclass(window_, AnimationProcedure, 1, 0);
  return window_ != nullptr;
}

// The place is worked out again on each call, because WM_SIZE moves only the list. HWND_TOP lifts
// the animation above the list, its sibling. Without a window this does nothing, so a failed
// Create costs only the picture.
void CListingAnimation::Show(HWND parent) {
  if (!window_) return;
  const RECT place = AnimationPlace(parent);
  SetWindowPos(window_, HWND_TOP, place.left, place.top, win::Width(place), win::Height(place),
               SWP_NOREDRAW | SWP_NOACTIVATE);
  SendMessageA(window_, ACM_OPENA, reinterpret_cast<WPARAM>(win::ThisModule()), IDA_LISTING);
  ShowWindow(window_, SW_SHOW);
}

void CListingAnimation::Hide() const {
  if (!window_) return;
  ShowWindow(window_, SW_HIDE);
  // Opening a null clip closes the current one, so nothing keeps playing in the hidden window.
  SendMessageA(window_, ACM_OPENA, 0, 0);
}

CContentsPane::CContentsPane(Document& document, int ftpMode) : CBrowseView(document) { list_.ftpMode = ftpMode; }

void CContentsPane::ShowBusy() { animation_.Show(Hwnd()); }

// Does not ask CanDoAction first; that is left to the caller. Actions without a case, such as
// UpOneLevel, are ignored.
void CContentsPane::DoAction(ViewAction action) {
  switch (action) {
    case ViewAction::Copy:
      list_.CopyToClipboard();
      break;
    case ViewAction::Cut:
      // Cut copies; nothing leaves its folder.
      if (!list_.ftpMode) list_.CopyToClipboard();
      break;
    case ViewAction::Paste:
      list_.Paste();
      break;
    case ViewAction::SelectAll:
      list_.SelectAll();
      break;
    case ViewAction::InvertSelection:
      list_.InvertSelection();
      break;
    case ViewAction::Delete:
      list_.DeleteSelection();
      break;
    case ViewAction::Rename:
      list_.BeginRename();
      break;
    case ViewAction::NewFolder:
      list_.NewFolder();
      break;
    case ViewAction::Properties:
      list_.ShowProperties();
      break;
    case ViewAction::DeletePermanently:
      if (!list_.ftpMode) list_.DeleteSelectionPermanently();
      break;
    default:
      break;
  }
}

// While a label is being edited, the actions that would change or leave the items are refused.
// Rename needs exactly one item: with three selected, Delete is allowed and Rename is not.
bool CContentsPane::CanDoAction(ViewAction action) {
  const bool editing = list_.Editing();
  const int selected = list_.SelectedCount();
  switch (action) {
    case ViewAction::Copy:
      return selected > 0;
    case ViewAction::SelectionOnly:
      return list_.ftpMode && selected > 0;
    case ViewAction::Cut:
      return !list_.ftpMode && selected > 0;
    case ViewAction::Paste:
      return list_.CanPaste();
    case ViewAction::SelectAll:
    case ViewAction::InvertSelection:
      return true;
    case ViewAction::Delete:
    case ViewAction::Properties:
      return !editing && selected > 0;
    case ViewAction::Rename:
      return !editing && selected == 1;
    case ViewAction::NewFolder:
    case ViewAction::UpOneLevel:
      return !editing;
    default:
      return false;
  }
}

void CContentsPane::OnUpdate(View*, LPARAM hint, void* object) {
  auto* update = static_cast<ViewHint*>(object);
  if (!update) return;
  // Opening is not filtered by pane, unlike the two hints below, so each contents pane that gets
  // this hint follows it.
  if (hint == kHintOpenFolder) list_.OpenFolder(update->folder.Get(), update->list);
  if (hint == kHintRefill && update->pane == PaneIndex()) {
    // Refill runs between the two calls, so the animation covers just the time the site's listing
    // takes. Local folders are filled without it.
    if (list_.ftpMode) ShowBusy();
    list_.Refill(update->folder.Get(), update->list);
    if (list_.ftpMode) HideBusy();
  }
  if (hint == kHintPaneStyle && update->paneColumn == PaneIndex())
    list_.SetViewStyle(update->style, update->autoArrange);
}

LRESULT CContentsPane::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT made = CBrowseView::OnMessage(message, wParam, lParam);
      // -1 makes the window's creation fail, so it is passed on before anything more is made.
      if (made == -1) return -1;
      // Comes after the base handler because animationId_ is 0 until CreateContentWindow has set
      // it. The result is ignored, since the pane works without the animation.
      animation_.Create(Hwnd(), animationId_, AnimationPlace(Hwnd()));
      return made;
    }
    case WM_SIZE: {
      const LRESULT sized = CBrowseView::OnMessage(message, wParam, lParam);
      // A size message can come before the list exists. The list gets what is left under the
      // caption, and a pane lower than the caption gives it height 0, not a negative one.
      if (list_.Hwnd())
        MoveWindow(list_.Hwnd(), 0, kCaptionHeight, LOWORD(lParam), std::max(0, HIWORD(lParam) - kCaptionHeight), TRUE);
      return sized;
    }
    case WM_NOTIFY: {
      auto& header = *reinterpret_cast<NMHDR*>(lParam);
      if (header.hwndFrom == list_.Hwnd())
        if (const auto result = list_.OnNotify(header)) return *result;
      break;
    }
    // Ends the message here; the default handling would pass it on to the parent window.
    case WM_CONTEXTMENU:
      return 0;
  }
  return CBrowseView::OnMessage(message, wParam, lParam);
}

int CContentView::GetCaptionIconId() const { return IDI_LOCAL_PANE; }

bool CContentView::CreateContentWindow(DWORD, const RECT& place) {
  animationId_ = IDC_LOCAL_ANIMATION;
  // LVS_SHAREIMAGELISTS keeps the control from destroying its image lists along with itself.
  // LVS_EDITLABELS is what allows renaming in place.
  return list_.CreateList(WS_CHILD | WS_VISIBLE | LVS_LIST | LVS_SHAREIMAGELISTS | LVS_AUTOARRANGE | LVS_EDITLABELS,
                          place, *this, IDC_LOCAL_LIST);
}

int CSiteContentView::GetCaptionIconId() const { return IDI_SITE_PANE; }

bool CSiteContentView::CreateContentWindow(DWORD, const RECT& place) {
  animationId_ = IDC_SITE_ANIMATION;
  return list_.CreateList(WS_CHILD | WS_VISIBLE | LVS_LIST | LVS_SHAREIMAGELISTS | LVS_AUTOARRANGE | LVS_EDITLABELS,
                          place, *this, IDC_SITE_CONTENTS);
}

// In the site-only mode the site's name gives way to a phrase with the remote path, or with the
// name again when the folder has no path.
std::string CSiteContentView::GetCaptionText() {
  std::string text = EngineText(TheApp().Engine1(), &IFtpEngine::GetSiteName);
  if (Doc().viewSettings.viewType == ViewType::SiteOnly) {
    const auto path = RemotePathOf(list_.CurrentFolder());
    text = UiText(IDS_CONTENTS_OF, {path ? *path : text});
  }
  return text + "  " + list_.GetFolderTitle();
}

// Goes back to the site's root folder. The document's folder and id list are replaced only when
// both were obtained, so a failure leaves the old pair and the old listing, and each early return
// takes the animation away.
void CSiteContentView::RefreshContents() {
  ShowBusy();
  CVFtpCDoc& document = Doc();
  const auto shell = TheApp().Shell1();
  com::Ptr<IShellFolder> folder;
  if (!shell || FAILED(shell->GetRootFolder(folder.Put())) || !folder) return HideBusy();
  const CItemIdList list = FolderIdListOf(folder.Get());
  if (!list) return HideBusy();
  document.siteShellFolder = folder;
  document.siteFolder = list;
  // Redrawing is off while the list fills, so it does not flicker item by item.
  SendMessageA(list_.Hwnd(), WM_SETREDRAW, FALSE, 0);
  list_.OpenFolder(folder.Get(), list);
  // Checked again after OpenFolder, since the application may have begun to close meanwhile and
  // the list may be gone.
  if (!TheApp().closing && list_.Hwnd()) {
    SendMessageA(list_.Hwnd(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_.Hwnd(), nullptr, TRUE);
  }
  HideBusy();
}

}  // namespace ftp
