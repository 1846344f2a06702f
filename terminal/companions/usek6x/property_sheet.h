// Tabbed setup dialogs with OK, Cancel, Apply, Defaults and Help, and panels that take turns in a part of a dialog.
// A page exists only while it is shown, so it always starts from what the other pages have stored.
#pragma once

#include <string>
#include <vector>

#include "base/win/dialog.h"
#include "terminal/resources/usek6x_ids.h"

namespace terminal::usek {

// What a sheet sends its pages, and itself (the last two, with the page's number).
enum PageMessage : UINT {
  kPageStart = 3419,
  kPageStore = 3420,  // a result other than 0 keeps the page
  kPageEnd = 3421,
  kPageActivated = 3423,
  kPageDeactivated = 3424,
  kSheetVisiblePage = 3425,  // answers the number of the page shown
};

// The number of the page that the sheet holding `page` shows; 0 outside a sheet.
int VisiblePage(HWND page);

enum class DefaultsScope { None = 0, ThisPage = 1, AllPages = 2 };

// A child dialog from the language library. Its template has the styles WS_CHILD and DS_CONTROL.
class Panel : public win::Dialog {
 public:
  explicit Panel(int templateId);

  // Shows the panel in the place of a control of the host, which it follows in the tab order.
  bool OpenOver(HWND frame);
  bool Open(HWND host, const RECT& area, HWND after);
  void Close();

 protected:
  // Enter and Esc belong to the host.
  bool OnOk() override;
  void OnCancel() override;
};

class TabbedSheet;

class Page : public Panel {
 public:
  Page(int number, int templateId, UINT titleId, DWORD helpContext = 0)
      : Panel(templateId), number_(number), titleId_(titleId), helpContext_(helpContext) {}

  int Number() const { return number_; }
  // A page that is not available is shown with its controls grey.
  bool available = true;
  // The table of help topics of the page's controls; 0 leaves F1 and the context menu to the sheet.
  int contextHelpTable = 0;

 protected:
  // Fills the controls.
  virtual void OnStart() {}
  // Checks and stores the controls' values; false keeps the page.
  virtual bool OnStore() { return true; }
  virtual void OnEnd() {}
  // Restores the defaults in what the page edits; OnStart follows.
  virtual void OnDefaults(DefaultsScope) {}
  // Overrides pass on to this what they do not handle.
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  TabbedSheet& Sheet() const { return *sheet_; }

 private:
  friend class TabbedSheet;

  int number_;
  UINT titleId_;
  DWORD helpContext_;
  TabbedSheet* sheet_ = nullptr;
};

// What gives a dialog the 3-D look of the older systems (the 3-D controls library's subclassing of a dialog).
using DialogLookHook = BOOL(WINAPI*)(HWND dialog, DWORD controls);
// The controls of every class take the look.
inline constexpr DWORD kLookAllControls = 0xFFFF;
// The hook of the 3-D controls library, only where that library is loaded already; else null.
DialogLookHook OlderSystemLook();

class TabbedSheet : public win::Dialog {
 public:
  // The template holds the tab control, Defaults, OK, Cancel, Apply and Help under their usual ids.
  explicit TabbedSheet(std::string title, int templateId = IDD_PROPERTY_SHEET);

  // Runs over the sheet once its controls exist.
  void SetLookHook(DialogLookHook hook) { lookHook_ = hook; }
  // The table of help topics of the sheet's own controls, for F1 and the context menu.
  void SetContextHelpTable(int table) { contextHelpTable_ = table; }

  // The page must outlive the run.
  void Add(Page& page);
  // Opens at that page, or at the first available one. True when it was closed with OK.
  bool Run(HWND owner, int startPage = 0);

  // The page that is shown, or was last.
  int CurrentPage() const { return current_ ? current_->Number() : 0; }
  // Enables Apply.
  void MarkChanged();

 protected:
  // Runs before the first page starts.
  virtual void OnOpen() {}
  // OK or Apply, after the shown page has stored its values; false keeps the sheet open.
  virtual bool OnApply() { return true; }
  // Runs after the shown page's own OnDefaults.
  virtual void OnDefaults(DefaultsScope) {}
  virtual void OnPageActivated(const Page&, bool /*active*/) {}
  virtual void OnHelp(DWORD /*context*/) {}
  // WM_HELP or WM_CONTEXTMENU on a control of the sheet or of a page, with that dialog's table; true when answered.
  virtual bool OnContextHelp(UINT /*message*/, WPARAM, LPARAM, int /*table*/) { return false; }
  void HideApply();

  bool OnOk() override;
  void OnCommand(int id, int code) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class Page;  // a page passes F1 and the context menu to the sheet's help

  void OnInit() final;
  void FitToPages();
  void ShowPage(Page& page);
  void ClosePage();
  bool StorePage();
  void RestoreDefaults();
  Page* FindPage(int number) const;

  std::string title_;
  DialogLookHook lookHook_ = nullptr;
  int contextHelpTable_ = 0;
  std::vector<Page*> pages_;
  Page* current_ = nullptr;
};

}  // namespace terminal::usek
