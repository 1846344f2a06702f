/*
 * Keeps the state that the client's panes share: the folder of each side, the view settings and
 * the path of the saved document. Saving writes the engine's current site name through
 * DocumentFile, and opening passes the bytes read to ReadDocumentFile. Changes reach the panes as
 * hints sent through UpdateAllViews. The document registers itself with the application and holds
 * a lock on it for as long as it lives.
 */
#include "ftp/client/document.h"

#include "base/win/files.h"
#include "ftp/client/application.h"
#include "ftp/client/dialogs/path_utilities.h"
#include "ftp/client/frame/main_frame.h"
#include "ftp/client/server/container_item.h"
#include "ftp/client/server/document_file.h"
#include "ftp/client/views/command_view.h"
#include "ftp/client/views/content_view.h"
#include "ftp/client/views/site_content_view.h"
#include "ftp/client/views/site_view.h"
#include "ftp/common/engine_access.h"
#include "ftp/framework/messages.h"
#include "ftp/resources/client/ids.h"

namespace ftp {
namespace {

// A document holds a site's name; a larger file is not one.
constexpr size_t kLongestDocument = 1 << 20;

}  // namespace

// The application reaches the document through this pointer; the lock is given back in the
// destructor.
CVFtpCDoc::CVFtpCDoc() {
  TheApp().document = this;
  TheApp().LockApp();
}

CVFtpCDoc::~CVFtpCDoc() {
  // The items are closed while the application is still locked and can still find this document.
  for (const auto& item : items) item->Close();
  // Another document may have registered since, and its pointer must stay.
  if (TheApp().document == this) TheApp().document = nullptr;
  TheApp().UnlockApp();
}

// Gives each embedded item a storage of its own inside one temporary root, which is made on first
// use and deleted when released. The names count up as "Embedding 1", "Embedding 2"; a number is
// used up even if creating its storage fails. An empty pointer reports failure.
com::Ptr<IStorage> CVFtpCDoc::NewItemStorage() {
  constexpr DWORD kAccess = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE;
  if (!storage_ && FAILED(StgCreateDocfile(nullptr, kAccess | STGM_DELETEONRELEASE, 0, storage_.Put()))) return {};
  const std::wstring name = L"Embedding " + std::to_wstring(++storedItems_);
  com::Ptr<IStorage> storage;
  if (FAILED(storage_->CreateStorage(name.c_str(), kAccess, 0, 0, storage.Put()))) return {};
  return storage;
}

std::string CVFtpCDoc::StoredSiteName() { return EngineText(TheApp().Engine1(), &IFtpEngine::GetSiteName); }

bool CVFtpCDoc::OnCommand(UINT id) {
  // False tells the caller that the command was not handled here.
  if (id != ID_FILE_SAVE && id != ID_FILE_SAVE_AS) return false;
  SaveDocument(id == ID_FILE_SAVE_AS);
  return true;
}

// Asks for a path when told to or when none is known yet. Cancelling or failing leaves savedPath_
// as it was, since it is set only after the file has been written.
void CVFtpCDoc::SaveDocument(bool choose) {
  std::string path = savedPath_;
  if ((choose || path.empty()) && !BrowseForFile(false, IDS_SAVE_DOCUMENT, IDS_DOCUMENT_EXTENSION, IDS_DOCUMENT_FILTER,
                                                 OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, path))
    return;
  const auto file = DocumentFile(StoredSiteName());
  if (!file || !win::ReplaceFileContents(path, *file)) {
    ShowMessage(TheApp().MainWindow(), UiText(IDS_CANNOT_SAVE_DOCUMENT), MB_OK | MB_ICONERROR);
    return;
  }
  savedPath_ = path;
  TheApp().AddRecentFile(path);
}

bool CVFtpCDoc::OpenDocument(const std::string& path) {
  const auto file = win::ReadWholeFile(path, kLongestDocument);
  if (!file || !ReadDocumentFile(*file)) {
    ShowMessage(TheApp().MainWindow(), UiText(IDS_CANNOT_OPEN_DOCUMENT), MB_OK | MB_ICONERROR);
    return false;
  }
  // The full path keeps later saves going to the same file even if the current directory changes.
  savedPath_ = win::FullPath(path);
  TheApp().AddRecentFile(savedPath_);
  return true;
}

void CVFtpCDoc::OnNewDocument() {
  // With no path kept, the next save asks for one.
  savedPath_.clear();
  if (CMainFrame* frame = TheApp().MainFrame()) frame->ResetRightPane(false);
}

// "C:\docs\a.x" gives "a.x"; a document not yet saved gives an empty title.
std::string CVFtpCDoc::Title() const {
  const size_t slash = savedPath_.find_last_of("\\/");
  return slash == std::string::npos ? savedPath_ : savedPath_.substr(slash + 1);
}

void CVFtpCDoc::SetPaneFolder(int pane, const CItemIdList& list, IShellFolder* folder) {
  // Any value other than the right pane's counts as the left pane.
  if (pane == kRightPane) {
    siteFolder = list;
    siteShellFolder = folder;
  } else {
    localFolder = list;
    localShellFolder = folder;
  }
}

void CVFtpCDoc::RefreshLocalPane() const {
  // The hint is a local that the views get by pointer, so it is valid only during the update call.
  ViewHint hint{.pane = kLeftPane, .folder = localShellFolder, .list = localFolder};
  UpdateAllViews(nullptr, kHintRefill, &hint);
}

void CVFtpCDoc::RefreshSitePane() const {
  ViewHint hint{.pane = kRightPane, .folder = siteShellFolder, .list = siteFolder};
  UpdateAllViews(nullptr, kHintRefill, &hint);
}

// An unchanged style sends nothing, also when the auto-arrange value differs.
void CVFtpCDoc::SetPaneStyle(int pane, PaneType style, BOOL autoArrange) {
  // Leaving early also spares the views a needless rebuild when the current style is chosen again.
  if (style == PaneStyle(pane)) return;
  (pane == kLeftPane ? viewSettings.leftPaneType : viewSettings.rightPaneType) = style;
  (pane == kLeftPane ? viewSettings.leftAutoArrange : viewSettings.rightAutoArrange) = autoArrange;
  ViewHint hint{.style = style, .autoArrange = autoArrange, .paneColumn = pane};
  UpdateAllViews(nullptr, kHintPaneStyle, &hint);
}

CCommandView* CVFtpCDoc::GetCommandView() const { return FindView<CCommandView>(); }
CContentView* CVFtpCDoc::GetContentView() const { return FindView<CContentView>(); }
CSiteView* CVFtpCDoc::GetSiteView() const { return FindView<CSiteView>(); }
CSiteContentView* CVFtpCDoc::GetSiteContentView() const { return FindView<CSiteContentView>(); }

// The file splitter has one row, with the local pane in column 0 and the site pane in column 1.
// Null while there is no main frame, so callers must check.
View* CVFtpCDoc::LeftPaneView() const {
  CMainFrame* frame = TheApp().MainFrame();
  return frame ? frame->FileSplitter().PaneView(0, 0) : nullptr;
}

View* CVFtpCDoc::RightPaneView() const {
  CMainFrame* frame = TheApp().MainFrame();
  return frame ? frame->FileSplitter().PaneView(0, 1) : nullptr;
}

}  // namespace ftp
