/*
 * Runs two panes: a blank one that offers to connect when it is created, and one that shows,
 * prints and embeds the document's objects. In the second, commands enter through OnCommand, and
 * drawing, printing and the preview all end in the item's Draw at one fixed place. The document
 * holds the items; the pane keeps a bare pointer to the selected one, which Shown checks against
 * the document's list before it is used.
 */
#include "ftp/client/views/server_view.h"

#include <algorithm>

#include "base/nlr/language.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "ftp/client/application.h"
#include "ftp/client/document.h"
#include "ftp/client/frame/main_frame.h"
#include "ftp/client/server/container_item.h"
#include "ftp/client/server/document_server.h"
#include "ftp/framework/app/print_preview.h"
#include "ftp/framework/app/printing.h"
#include "ftp/framework/messages.h"
#include "ftp/framework/resources/ids.h"
#include "ftp/resources/client/ids.h"

namespace ftp {

// Returns a system colour index, not a colour. Where the button face has the same colour as window
// text, text would vanish on it, so the window colour is taken.
int CServerView::BackgroundColour() const {
  return GetSysColor(COLOR_BTNFACE) == GetSysColor(COLOR_WINDOWTEXT) ? COLOR_WINDOW : COLOR_BTNFACE;
}

LRESULT CServerView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const HWND main = TheApp().MainWindow();
      CMainFrame* frame = TheApp().MainFrame();
      // GetWindowPlacement needs the length filled in beforehand. If the call fails, the window
      // counts as shown normally and the offer is still made.
      WINDOWPLACEMENT placement{.length = sizeof placement, .showCmd = SW_SHOWNORMAL};
      if (main && !GetWindowPlacement(main, &placement)) placement.showCmd = SW_SHOWNORMAL;
      // A running script or a recording suppresses the offer, so the connect command does not
      // break into it. Without a frame neither is assumed.
      const bool scripting = frame && (frame->Status().GetStateFlags() & (kStateScriptRunning | kStateRecording));
      // The command is posted, not sent, so this window's creation finishes before the command is
      // handled.
      if (main && static_cast<CVFtpCDoc&>(GetDocument()).offerConnection && placement.showCmd != SW_SHOWMINIMIZED &&
          !scripting)
        PostMessageA(main, WM_COMMAND, ID_CONNECT, 0);
      return 0;
    }
    case WM_CONTEXTMENU: {
      // No menu opens while a window of this thread holds the mouse, as during a drag.
      if (GetCapture()) return 0;
      // The casts keep the sign: on a monitor left of the primary one, a low word of 0xFF38 is
      // -200, not 65336.
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      POINT inside = at;
      ScreenToClient(Hwnd(), &inside);
      const RECT area = win::ClientRect(Hwnd());
      if (!PtInRect(&area, inside)) return 0;
      const win::Menu menu{LoadMenuA(nlr::GetResourceInstance(), MAKEINTRESOURCEA(IDR_POPUPS))};
      // The main window owns the menu and so receives the chosen command. The call returns when
      // the menu has closed, and only then does the guard destroy it.
      if (menu)
        TrackPopupMenu(GetSubMenu(menu, POPUP_SITE_DIALOG), TPM_RIGHTBUTTON, at.x, at.y, 0, TheApp().MainWindow(),
                       nullptr);
      return 0;
    }
  }
  return View::OnMessage(message, wParam, lParam);
}

namespace {

// Where the view and the new object's server show the object.
constexpr RECT kItemPlace{10, 10, 210, 210};

}  // namespace

namespace {

std::string JobTitle(const CVFtpCDoc& document) {
  const std::string title = document.Title();
  return title.empty() ? UiText(IDS_APP_TITLE) : title;
}

}  // namespace

// As a new view draws it, with none of its items selected yet.
bool PrintDocumentPage(const CVFtpCDoc& document, HDC printer) {
  return PrintPage(printer, JobTitle(document), [&](HDC dc) {
    if (!document.items.empty()) document.items.front()->Draw(dc, kItemPlace);
  });
}

// Compares addresses and never follows the old pointer, so a selection that has left the document
// is simply replaced. With items A and B and B selected, removing B makes A the selection; with no
// items left it is null.
CVFtpCCntrItem* CVFtpCView::Shown() {
  const auto& items = Doc().items;
  const bool kept = std::ranges::any_of(items, [this](const auto& item) { return IsSelected(item.Get()); });
  if (!kept) selection_ = items.empty() ? nullptr : items.front().Get();
  return selection_;
}

void CVFtpCView::OnDraw(HDC dc) {
  if (CVFtpCCntrItem* shown = Shown()) shown->Draw(dc, kItemPlace);
}

CVFtpCDoc& CVFtpCView::Doc() const { return static_cast<CVFtpCDoc&>(GetDocument()); }

// False leaves the command to others. Cancelling an edit counts as handled even when no object is
// active in place.
bool CVFtpCView::OnCommand(UINT id) {
  switch (id) {
    case ID_FILE_PRINT:
      Print();
      return true;
    case ID_FILE_PRINT_PREVIEW:
      Preview();
      return true;
    case ID_CANCEL_EDIT_CONTAINER:
      if (Doc().inPlaceItem) Doc().inPlaceItem->CloseInPlace();
      return true;
    case ID_CANCEL_EDIT_SERVER:
      DeactivateServerInPlaceUi();
      return true;
  }
  if (id != ID_INSERT_OBJECT) return false;
  InsertObject();
  return true;
}

LRESULT CVFtpCView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
      // The object edited in place takes the keyboard while its menus are shown.
      if (const HWND object = Doc().inPlaceItem ? Doc().inPlaceItem->ActiveWindow() : nullptr) {
        SetFocus(object);
        return 0;
      }
      break;
    case WM_SIZE: {
      // The base handles the new size first, and the object's rectangles are updated after it.
      const LRESULT result = View::OnMessage(message, wParam, lParam);
      if (Doc().inPlaceItem) Doc().inPlaceItem->UpdateRects();
      return result;
    }
    case WM_DESTROY:
      // The object cannot stay in a window that goes.
      if (Doc().inPlaceItem) Doc().inPlaceItem->CloseInPlace();
      break;
  }
  return View::OnMessage(message, wParam, lParam);
}

namespace {

// The print dialog, then one page.
void PrintWithDialog(HWND owner, const CVFtpCDoc& document, const PrintPreview::Draw& draw) {
  const win::Dc printer = PrinterChoice::Current().Choose(owner);
  // No printer was chosen, so this ends without a message; only a failed print is reported.
  if (!printer) return;
  const win::WaitCursor wait;
  if (!PrintPage(printer, JobTitle(document), draw)) ShowMessage(owner, UiText(IDS_PRINT_FAILED));
}

}  // namespace

// The page shows what the pane shows: the selected embedded object, in its place.
void CVFtpCView::Print() {
  PrintWithDialog(Hwnd(), Doc(), [this](HDC dc) { OnDraw(dc); });
}

// The preview may outlive the pane, so it keeps the object that it shows.
void CVFtpCView::Preview() {
  // Fixed when the preview opens: a later change of selection does not alter the page.
  const com::Ptr<CVFtpCCntrItem> shown{Shown()};
  const PrintPreview::Draw draw = [shown](HDC dc) {
    if (shown) shown->Draw(dc, kItemPlace);
  };
  const HWND main = TheApp().MainWindow();
  // Printing from the preview uses the main window as owner, not the pane. The document is
  // captured by reference and must outlive the preview.
  if (!PrintPreview::Open(main, draw, [main, draw, &document = Doc()] { PrintWithDialog(main, document, draw); }))
    ShowMessage(Hwnd(), UiText(IDS_PRINT_FAILED));
}

void CVFtpCView::InsertObject() {
  auto& document = static_cast<CVFtpCDoc&>(GetDocument());
  const auto item = com::Make<CVFtpCCntrItem>(document);
  const win::WaitCursor wait;
  // Missing storage counts as a failed creation and gets the same message, while cancelling the
  // dialog ends quietly.
  const com::Ptr<IStorage> storage = document.NewItemStorage();
  const auto outcome =
      storage ? item->CreateFromDialog(Hwnd(), storage.Get(), kItemPlace) : CVFtpCCntrItem::Outcome::Failed;
  if (outcome == CVFtpCCntrItem::Outcome::Cancelled) return;
  if (outcome == CVFtpCCntrItem::Outcome::Failed) {
    item->Close();
    ShowMessage(Hwnd(), UiText(IDS_CREATE_OBJECT_FAILED));
    return;
  }
  // The item joins the document only after it was created, so views never draw an unfinished one.
  // It becomes the selection before the update, and a null sender leaves no view out, this one
  // included.
  document.items.push_back(item);
  selection_ = item.Get();
  document.UpdateAllViews(nullptr);
}

}  // namespace ftp
