#include "terminal/companions/usek6x/property_sheet.h"

#include <commctrl.h>

#include <algorithm>

#include "base/byte_reader.h"
#include "base/win/module.h"
#include "base/win/window.h"
#include "terminal/companions/usek6x/language.h"
#include "terminal/companions/usek6x/placement.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/usek6x_ids.h"

namespace terminal::usek {
namespace {

constexpr int kSheetButtons[] = {IDOK, IDCANCEL, IDC_APPLY, IDHELP};

// In dialog units.
SIZE TemplateSize(int templateId) {
  constexpr uint32_t kExtendedSignature = 0xFFFF0001;
  constexpr size_t kSizeInExtended = 22;
  constexpr size_t kSizeInPlain = 14;
  base::ByteReader in(win::ResourceBytes(LanguageLibrary(), MAKEINTRESOURCEA(templateId), RT_DIALOG));
  in.Seek(in.U32() == kExtendedSignature ? kSizeInExtended : kSizeInPlain);
  return {in.I16(), in.I16()};
}

class DefaultsQuestion : public win::Dialog {
 public:
  DefaultsQuestion() : Dialog(LanguageLibrary(), IDD_RESTORE_DEFAULTS) {}

  DefaultsScope scope = DefaultsScope::None;

 private:
  void OnInit() override { Item(IDC_DEFAULTS_THIS_PAGE).SetChecked(true); }
  bool OnOk() override {
    scope = Item(IDC_DEFAULTS_ALL_PAGES).Checked() ? DefaultsScope::AllPages : DefaultsScope::ThisPage;
    return true;
  }
};

}  // namespace

int VisiblePage(HWND page) {
  const HWND sheet = page ? GetParent(page) : nullptr;
  return sheet ? static_cast<int>(SendMessageA(sheet, kSheetVisiblePage, 0, 0)) : 0;
}

DialogLookHook OlderSystemLook() {
  return win::FindExport<BOOL WINAPI(HWND, DWORD)>(GetModuleHandleA("ctl3d32.dll"), "Ctl3dSubclassDlgEx");
}

Panel::Panel(int templateId) : Dialog(LanguageLibrary(), templateId) {}

bool Panel::OpenOver(HWND frame) { return Open(GetParent(frame), RectInParent(frame), frame); }

bool Panel::Open(HWND host, const RECT& area, HWND after) {
  if (!CreateModeless(host)) return false;
  // The control before it in the tab order lies above it, and must not paint over it.
  SetWindowPos(Hwnd(), after, area.left, area.top, win::Width(area), win::Height(area),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  return true;
}

void Panel::Close() {
  if (Hwnd()) DestroyWindow(Hwnd());
}

bool Panel::OnOk() {
  PostMessageA(GetParent(Hwnd()), WM_COMMAND, IDOK, 0);
  return false;
}

void Panel::OnCancel() { PostMessageA(GetParent(Hwnd()), WM_COMMAND, IDCANCEL, 0); }

std::optional<LRESULT> Page::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HELP:
    case WM_CONTEXTMENU:
      if (contextHelpTable == 0 || !sheet_ || !sheet_->OnContextHelp(message, wParam, lParam, contextHelpTable))
        return std::nullopt;
      return TRUE;
    case kPageStart:
      OnStart();
      return 0;
    case kPageStore:
      return available && !OnStore();
    case kPageEnd:
      OnEnd();
      return 0;
    default:
      return std::nullopt;
  }
}

TabbedSheet::TabbedSheet(std::string title, int templateId)
    : Dialog(LanguageLibrary(), templateId), title_(std::move(title)) {}

void TabbedSheet::Add(Page& page) {
  page.sheet_ = this;
  pages_.push_back(&page);
}

bool TabbedSheet::Run(HWND owner, int startPage) {
  current_ = FindPage(startPage);
  if (!current_ || !current_->available) {
    const auto first = std::ranges::find(pages_, true, &Page::available);
    if (first == pages_.end()) return false;
    current_ = *first;
  }
  return RunModal(owner) == IDOK;
}

void TabbedSheet::MarkChanged() { Item(IDC_APPLY).Enable(true); }

void TabbedSheet::HideApply() {
  const int step = RectInParent(Item(IDC_APPLY)).left - RectInParent(Item(IDCANCEL)).left;
  Item(IDC_APPLY).Show(false);
  MoveBy(Item(IDOK), step, 0);
  MoveBy(Item(IDCANCEL), step, 0);
}

Page* TabbedSheet::FindPage(int number) const {
  const auto found = std::ranges::find(pages_, number, &Page::Number);
  return found == pages_.end() ? nullptr : *found;
}

void TabbedSheet::OnInit() {
  if (lookHook_) lookHook_(Hwnd(), kLookAllControls);
  SetWindowTextA(Hwnd(), title_.c_str());
  const win::Control tabs = Item(IDC_SHEET_TABS);
  for (size_t index = 0; index < pages_.size(); ++index) {
    std::string title = TextById(pages_[index]->titleId_);
    const TCITEMA item{.mask = TCIF_TEXT, .pszText = title.data()};
    tabs.Send(TCM_INSERTITEMA, index, win::ToParam(&item));
    if (pages_[index] == current_) tabs.Send(TCM_SETCURSEL, index);
  }
  FitToPages();
  OnOpen();
  ShowPage(*current_);
}

void TabbedSheet::FitToPages() {
  RECT largest{};
  for (const Page* page : pages_) {
    const SIZE size = TemplateSize(page->TemplateId());
    largest.right = std::max(largest.right, size.cx);
    largest.bottom = std::max(largest.bottom, size.cy);
  }
  MapDialogRect(Hwnd(), &largest);
  const win::Control tabs = Item(IDC_SHEET_TABS);
  RECT room = RectInParent(tabs);
  tabs.Send(TCM_ADJUSTRECT, FALSE, win::ToParam(&room));
  const int wider = std::max(0, win::Width(largest) - win::Width(room));
  const int taller = win::Height(largest) - win::Height(room);
  GrowBy(tabs, wider, taller);
  GrowBy(Hwnd(), wider, taller);
  MoveBy(Item(IDC_DEFAULTS), 0, taller);
  for (const int button : kSheetButtons) MoveBy(Item(button), wider, taller);
  win::CentreWindow(Hwnd());
}

void TabbedSheet::ShowPage(Page& page) {
  current_ = &page;
  const win::Control tabs = Item(IDC_SHEET_TABS);
  RECT room = RectInParent(tabs);
  tabs.Send(TCM_ADJUSTRECT, FALSE, win::ToParam(&room));
  if (!page.Open(Hwnd(), room, HWND_TOP)) return;
  SendMessageA(page.Hwnd(), kPageStart, 0, 0);
  if (!page.available) {
    for (HWND child = GetWindow(page.Hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      EnableWindow(child, FALSE);
    }
  }
  Item(IDC_DEFAULTS).Enable(page.available);
  SendMessageA(Hwnd(), kPageActivated, static_cast<WPARAM>(page.Number()), 0);
}

void TabbedSheet::ClosePage() {
  if (!current_->Hwnd()) return;
  SendMessageA(Hwnd(), kPageDeactivated, static_cast<WPARAM>(current_->Number()), 0);
  SendMessageA(current_->Hwnd(), kPageEnd, 0, 0);
  if (IsChild(current_->Hwnd(), GetFocus())) SetFocus(Item(IDC_SHEET_TABS));
  current_->Close();
}

bool TabbedSheet::StorePage() { return SendMessageA(current_->Hwnd(), kPageStore, 0, 0) == 0; }

void TabbedSheet::RestoreDefaults() {
  DefaultsQuestion question;
  question.RunModal(Hwnd());
  if (question.scope == DefaultsScope::None) return;
  current_->OnDefaults(question.scope);
  OnDefaults(question.scope);
  SendMessageA(current_->Hwnd(), kPageStart, 0, 0);
  MarkChanged();
}

bool TabbedSheet::OnOk() { return StorePage() && OnApply(); }

void TabbedSheet::OnCommand(int id, int) {
  if (id == IDC_DEFAULTS) RestoreDefaults();
  if (id == IDHELP) OnHelp(current_->helpContext_);
  if (id == IDC_APPLY && OnOk()) {
    // What the page shows as where its values began is now what was applied.
    if (current_->Hwnd()) SendMessageA(current_->Hwnd(), WM_COMMAND, IDC_APPLY, 0);
    Item(IDOK).Focus();
    Item(IDC_APPLY).Enable(false);
  }
}

std::optional<LRESULT> TabbedSheet::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPageActivated || message == kPageDeactivated) {
    if (const Page* page = FindPage(static_cast<int>(wParam))) OnPageActivated(*page, message == kPageActivated);
    return 0;
  }
  if (message == kSheetVisiblePage) return CurrentPage();
  // A page whose procedure is not one of ours says so when the user has changed something on it.
  if (message == PSM_CHANGED) {
    MarkChanged();
    return TRUE;
  }
  if ((message == WM_HELP || message == WM_CONTEXTMENU) && contextHelpTable_ != 0 &&
      OnContextHelp(message, wParam, lParam, contextHelpTable_))
    return TRUE;
  // The system and the palette speak to top-level windows; the page shown follows them too.
  if ((message == WM_SETTINGCHANGE || message == WM_QUERYNEWPALETTE || message == WM_PALETTECHANGED) && current_ &&
      current_->Hwnd()) {
    const LRESULT answer = SendMessageA(current_->Hwnd(), message, wParam, lParam);
    if (message == WM_QUERYNEWPALETTE) return answer;
  }
  if (message == WM_DESTROY) ClosePage();
  // The page hears when the sheet becomes active again, and which window was active before.
  if (message == WM_ACTIVATE && current_) SendMessageA(current_->Hwnd(), WM_ACTIVATE, wParam, lParam);
  if (message != WM_NOTIFY || win::FromParam<NMHDR>(lParam)->idFrom != IDC_SHEET_TABS) return std::nullopt;
  const UINT code = win::FromParam<NMHDR>(lParam)->code;
  if (code == static_cast<UINT>(TCN_SELCHANGING)) return !StorePage();
  const auto chosen = static_cast<size_t>(Item(IDC_SHEET_TABS).Send(TCM_GETCURSEL));
  if (code == static_cast<UINT>(TCN_SELCHANGE) && chosen < pages_.size()) {
    ClosePage();
    ShowPage(*pages_[chosen]);
  }
  return std::nullopt;
}

}  // namespace terminal::usek
