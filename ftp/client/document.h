// The client's one document: its view settings and the folders that its panes show. The frame tells
// the views through hints what to list.
#pragma once

#include <string>
#include <vector>

#include "base/com/ptr.h"
#include "ftp/common/item_id_list.h"
#include "ftp/common/settings.h"
#include "ftp/framework/app/document.h"

namespace ftp {

class CBrowseView;
class CCommandView;
class CContentView;
class CSiteContentView;
class CSiteView;

// Open: every contents pane lists the folder afresh. Refill: the named pane lists its folder again.
// Pane style: the named pane changes its kind of view.
enum ViewHintKind : LPARAM { kHintOpenFolder = 999, kHintRefill = 1000, kHintPaneStyle = 1001 };
enum Pane : int { kLeftPane = 0, kRightPane = 1 };

struct ViewHint {
  int pane = kLeftPane;
  com::Ptr<IShellFolder> folder;
  CItemIdList list;
  PaneType style = PaneType::SmallIcons;
  BOOL autoArrange = FALSE;
  int paneColumn = kLeftPane;
};

class CVFtpCCntrItem;

class CVFtpCDoc : public Document {
 public:
  CVFtpCDoc();
  ~CVFtpCDoc();

  CClientViewSettings viewSettings;
  CItemIdList localFolder;
  com::Ptr<IShellFolder> localShellFolder;
  CItemIdList siteFolder;
  com::Ptr<IShellFolder> siteShellFolder;
  CItemIdList downloadFolder;
  std::string scriptFile;
  bool offerConnection = false;
  // Objects of other programs embedded in the document, in the order they were made.
  std::vector<com::Ptr<CVFtpCCntrItem>> items;
  // The one of them that is edited in place in the placeholder pane, if any.
  CVFtpCCntrItem* inPlaceItem = nullptr;

  // The storage of the next embedded object, inside the document's own, which lives as long as it.
  com::Ptr<IStorage> NewItemStorage();
  // What a stored document holds: the name of the engine's current site.
  static std::string StoredSiteName();
  // Save and Save As.
  bool OnCommand(UINT id) override;
  // Opens a saved document, of this version or an earlier one: later saves go to it. The site's
  // name that it holds is not taken up. False, and the user told, when it is no document of ours.
  bool OpenDocument(const std::string& path);
  // New: the document names no file, and the site is let go; the panes stay until the engine says
  // it is disconnected.
  void OnNewDocument();
  // The file's name for titles and print jobs; empty for a document never saved or opened.
  std::string Title() const;
  const std::string& PathName() const { return savedPath_; }

  // A pane's folder pair; pane 1 is the site's.
  void SetPaneFolder(int pane, const CItemIdList& list, IShellFolder* folder);

  void RefreshLocalPane() const;
  void RefreshSitePane() const;
  void SetPaneStyle(int pane, PaneType style, BOOL autoArrange);
  PaneType PaneStyle(int pane) const {
    return pane == kLeftPane ? viewSettings.leftPaneType : viewSettings.rightPaneType;
  }
  BOOL PaneAutoArrange(int pane) const {
    return pane == kLeftPane ? viewSettings.leftAutoArrange : viewSettings.rightAutoArrange;
  }
  ArrangeType& PaneArrange(int pane) {
    return pane == kLeftPane ? viewSettings.leftArrangeType : viewSettings.rightArrangeType;
  }

  CCommandView* GetCommandView() const;
  CContentView* GetContentView() const;
  CSiteView* GetSiteView() const;
  CSiteContentView* GetSiteContentView() const;
  View* LeftPaneView() const;
  View* RightPaneView() const;

 private:
  // Asks for the file when `choose` or when the document has none yet.
  void SaveDocument(bool choose);

  com::Ptr<IStorage> storage_;
  int storedItems_ = 0;
  std::string savedPath_;
};

}  // namespace ftp
