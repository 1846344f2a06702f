// Modal property sheets and wizards, and their pages.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "ftp/framework/form.h"

namespace ftp {

class CPropertySheet;

class CPropertyPage : public CForm {
 public:
  // Without a caption of its own, the template's serves.
  explicit CPropertyPage(int templateId, std::string caption = {}) : CForm(templateId), caption_(std::move(caption)) {}

 protected:
  // What Next and Back may give besides the template id of the page to show.
  static constexpr LRESULT kNeighbourPage = 0;
  static constexpr LRESULT kStayOnPage = -1;

  virtual void OnSetActive() {}
  // False keeps the user on the page, in this and the next two.
  virtual bool OnKillActive() { return SaveControls(); }
  virtual bool OnQueryCancel() { return true; }
  virtual bool OnWizardFinish() { return true; }
  virtual LRESULT OnWizardNext() { return kNeighbourPage; }
  virtual LRESULT OnWizardBack() { return kNeighbourPage; }

  // Enables Apply. Typing, checking and choosing in the page's controls do so by themselves.
  void SetModified() const;
  void SetWizardButtons(DWORD buttons) const;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class CPropertySheet;

  static INT_PTR CALLBACK PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  HPROPSHEETPAGE Describe(CPropertySheet& sheet);
  std::optional<LRESULT> OnSheetNotification(UINT code);
  // Enter and Esc are the sheet's.
  bool OnOk() override { return false; }
  void OnCancel() override {}

  std::string caption_;
  CPropertySheet* sheet_ = nullptr;
  bool ready_ = false;  // has been filled and shown
};

using CHelpPropertyPage = WithContextHelp<CPropertyPage>;

class CPropertySheet {
 public:
  enum class Kind { Tabs, Wizard };

  explicit CPropertySheet(Kind kind = Kind::Tabs) : kind_(kind) {}
  CPropertySheet(const CPropertySheet&) = delete;
  CPropertySheet& operator=(const CPropertySheet&) = delete;
  virtual ~CPropertySheet() = default;

  // Both work while the sheet is open too. The pages are not owned.
  void AddPage(CPropertyPage& page);
  void RemovePage(CPropertyPage& page);

  // True when the sheet was applied at least once, or the wizard finished. Without an owner, the
  // thread's active window is it.
  bool Run(const std::string& title, HWND owner = nullptr, int startPage = 0);

 protected:
  // Called for each page that has been shown, on OK and on Apply. False keeps the sheet open.
  virtual bool Apply() { return true; }
  HWND Hwnd() const { return window_; }

 private:
  friend class CPropertyPage;

  void Adopt(HWND window);

  Kind kind_;
  std::vector<CPropertyPage*> pages_;
  HWND window_ = nullptr;
  bool accepted_ = false;
};

}  // namespace ftp
