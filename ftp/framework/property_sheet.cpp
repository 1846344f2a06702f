#include "ftp/framework/property_sheet.h"

#include <algorithm>
#include <utility>

#include "base/win/window.h"

namespace ftp {
namespace {

bool IsEdit(WPARAM wParam, LPARAM lParam) {
  const auto control = reinterpret_cast<HWND>(lParam);
  const UINT code = HIWORD(wParam);
  if (!control || code != BN_CLICKED) return control && (code == EN_CHANGE || code == CBN_SELCHANGE);
  return !(SendMessageA(control, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
}

}  // namespace

HPROPSHEETPAGE CPropertyPage::Describe(CPropertySheet& sheet) {
  sheet_ = &sheet;
  ready_ = false;
  PROPSHEETPAGEA page{};
  page.dwSize = PROPSHEETPAGEA_V2_SIZE;
  page.dwFlags = caption_.empty() ? PSP_DEFAULT : PSP_USETITLE;
  page.hInstance = Resources();
  page.pszTemplate = MAKEINTRESOURCEA(TemplateId());
  page.pszTitle = caption_.c_str();
  page.pfnDlgProc = PageProcedure;
  page.lParam = win::ToParam(this);
  return CreatePropertySheetPageA(&page);
}

INT_PTR CALLBACK CPropertyPage::PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_INITDIALOG) {
    auto* page = win::FromParam<CPropertyPage>(win::FromParam<PROPSHEETPAGEA>(lParam)->lParam);
    page->Attach(window);
    page->sheet_->Adopt(GetParent(window));
  }
  return Procedure(window, message, wParam, lParam);
}

void CPropertyPage::SetModified() const {
  if (ready_ && sheet_->kind_ == CPropertySheet::Kind::Tabs)
    SendMessageA(sheet_->window_, PSM_CHANGED, reinterpret_cast<WPARAM>(Hwnd()), 0);
}

void CPropertyPage::SetWizardButtons(DWORD buttons) const {
  SendMessageA(sheet_->window_, PSM_SETWIZBUTTONS, 0, buttons);
}

std::optional<LRESULT> CPropertyPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto handled = CForm::OnMessage(message, wParam, lParam)) return handled;
  if (message == WM_COMMAND && IsEdit(wParam, lParam)) SetModified();
  return message == WM_NOTIFY ? OnSheetNotification(win::FromParam<NMHDR>(lParam)->code) : std::nullopt;
}

std::optional<LRESULT> CPropertyPage::OnSheetNotification(UINT code) {
  const auto accept = [&](bool done) {
    sheet_->accepted_ = sheet_->accepted_ || done;
    return done;
  };
  switch (code) {
    case PSN_SETACTIVE:
      OnSetActive();
      ready_ = true;
      return 0;
    case PSN_KILLACTIVE:
      return !OnKillActive();
    case PSN_QUERYCANCEL:
      return !OnQueryCancel();
    case PSN_WIZNEXT:
      return OnWizardNext();
    case PSN_WIZBACK:
      return OnWizardBack();
    case PSN_WIZFINISH:
      return !accept(OnWizardFinish());
    case PSN_APPLY:
      if (sheet_->kind_ == CPropertySheet::Kind::Wizard) return PSNRET_NOERROR;
      return accept(sheet_->Apply()) ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
    default:
      return std::nullopt;
  }
}

void CPropertySheet::AddPage(CPropertyPage& page) {
  pages_.push_back(&page);
  if (window_) SendMessageA(window_, PSM_ADDPAGE, 0, win::ToParam(page.Describe(*this)));
}

void CPropertySheet::RemovePage(CPropertyPage& page) {
  const auto found = std::ranges::find(pages_, &page);
  if (found == pages_.end()) return;
  if (window_) SendMessageA(window_, PSM_REMOVEPAGE, found - pages_.begin(), 0);
  pages_.erase(found);
}

void CPropertySheet::Adopt(HWND window) {
  if (std::exchange(window_, window)) return;
  if (kind_ == Kind::Tabs) AddHelpButton(window);
  win::CentreWindow(window);
}

bool CPropertySheet::Run(const std::string& title, HWND owner, int startPage) {
  InitCommonControls();
  std::vector<HPROPSHEETPAGE> pages;
  for (CPropertyPage* page : pages_) pages.push_back(page->Describe(*this));
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  header.dwFlags = kind_ == Kind::Wizard ? PSH_WIZARD : PSH_DEFAULT;
  header.hwndParent = owner ? owner : GetActiveWindow();
  header.pszCaption = title.c_str();
  header.nPages = static_cast<UINT>(pages.size());
  header.nStartPage = static_cast<size_t>(startPage) < pages.size() ? startPage : 0;
  header.phpage = pages.data();
  accepted_ = false;
  PropertySheetA(&header);
  window_ = nullptr;
  return accepted_;
}

}  // namespace ftp
