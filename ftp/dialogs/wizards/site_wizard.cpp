#include "ftp/dialogs/wizards/site_wizard.h"

#include "ftp/common/engine_access.h"
#include "ftp/dialogs/site/site_sheet.h"
#include "ftp/dialogs/wizards/wizard_page.h"
#include "ftp/resources/dialogs/ids.h"

namespace ftp {
namespace {

constexpr Choice<BOOL> kLogins[] = {{IDC_NEW_ANONYMOUS, TRUE}, {IDC_NEW_USER, FALSE}};
constexpr Choice<BOOL> kConnectNow[] = {{IDC_CONNECT_YES, TRUE}, {IDC_CONNECT_NO, FALSE}};

// What the pages work on.
struct Draft {
  IFtpEngine* engine;
  WizardPictures pictures{IDB_SITE_WIZARD, IDB_SITE_WIZARD_16};
  CFtpSite site;
  std::vector<int> history;  // the templates of the pages that Back returns to
  bool advancedUsed = false;
  BOOL connectNow = TRUE;
};

class CSiteWizardPage : public CWizardPage {
 public:
  CSiteWizardPage(Draft& draft, int templateId, DWORD buttons)
      : CWizardPage(draft.pictures, templateId, buttons), draft_(draft), site_(draft.site) {}

 protected:
  LRESULT OnWizardNext() override {
    if (!SaveControls()) return kStayOnPage;
    if (draft_.history.empty() || draft_.history.back() != TemplateId()) draft_.history.push_back(TemplateId());
    return kNeighbourPage;
  }

  LRESULT OnWizardBack() override {
    if (!SaveControls() || draft_.history.empty()) return kStayOnPage;
    const int earlier = draft_.history.back();
    draft_.history.pop_back();
    return earlier;
  }

  Draft& draft_;
  CFtpSite& site_;
};

class CSiteWizConfig final : public CSiteWizardPage {
 public:
  explicit CSiteWizConfig(Draft& draft) : CSiteWizardPage(draft, IDD_NEW_SITE, PSWIZB_NEXT) {}

 private:
  void Exchange(DataExchange& data) override {
    data.Text(IDC_NEW_HOST, host_);
    if (data.Saving() && host_.empty()) data.Fail(IDC_NEW_HOST, UiText(IDS_INVALID_SERVER_NAME));
    site_.anonymous = site_.anonymous != FALSE;
    data.Radios(kLogins, site_.anonymous);
    if (!data.Saving()) return;
    site_.address = host_;
    site_.MakeUniqueName();
  }

  // The kind of login itself is taken when the page is left.
  void OnCommand(int id, int code) override {
    if (id == IDC_NEW_ADVANCED) return ShowAdvanced();
    if ((id != IDC_NEW_ANONYMOUS && id != IDC_NEW_USER) || code != BN_CLICKED) return;
    const bool anonymous = id == IDC_NEW_ANONYMOUS;
    site_.userName = anonymous ? "anonymous" : "";
    site_.password = anonymous ? EngineText(draft_.engine, &IFtpEngine::GetAnonymousPassword) : "";
  }

  void ShowAdvanced() {
    if (!SaveControls() || !CServerPropSheet{draft_.engine, &site_}.Show(SitePage::General, GetParent(Hwnd()))) return;
    draft_.advancedUsed = true;
    host_ = site_.address.String();
    LoadControls();
  }

  LRESULT OnWizardNext() override {
    if (CSiteWizardPage::OnWizardNext() == kStayOnPage) return kStayOnPage;
    return site_.anonymous ? IDD_NEW_SITE_NAME : IDD_NEW_SITE_USER;
  }

  std::string host_;
};

class CSiteWizUser final : public CSiteWizardPage {
 public:
  explicit CSiteWizUser(Draft& draft) : CSiteWizardPage(draft, IDD_NEW_SITE_USER, PSWIZB_BACK | PSWIZB_NEXT) {}

 private:
  void Exchange(DataExchange& data) override {
    data.Text(IDC_NEW_USER_NAME, site_.userName);
    data.Check(IDC_NEW_SAVE_PASSWORD, site_.savePassword);
    data.Text(IDC_NEW_PASSWORD, site_.password);
  }

  void OnInit() override {
    if (!draft_.advancedUsed) {
      site_.userName.Empty();
      site_.password.Empty();
      site_.savePassword = FALSE;
    }
    Enable({IDC_NEW_SAVE_PASSWORD, IDC_NEW_SAVE_TEXT}, !CFtpSettings{}.disableSavePassword);
  }

  void OnSetActive() override {
    CSiteWizardPage::OnSetActive();
    LoadControls();
    FollowSavePassword();
  }

  void OnCommand(int id, int) override {
    if (id == IDC_NEW_SAVE_PASSWORD && FollowSavePassword()) Item(IDC_NEW_PASSWORD).Focus();
  }

  bool FollowSavePassword() const {
    const bool saved = Item(IDC_NEW_SAVE_PASSWORD).Checked();
    Enable({IDC_NEW_PASSWORD, IDC_NEW_PASSWORD_LABEL}, saved);
    return saved;
  }
};

class CSiteWizFinish final : public CSiteWizardPage {
 public:
  explicit CSiteWizFinish(Draft& draft) : CSiteWizardPage(draft, IDD_NEW_SITE_NAME, PSWIZB_BACK | PSWIZB_FINISH) {}

 private:
  void Exchange(DataExchange& data) override {
    data.Radios(kConnectNow, draft_.connectNow);
    std::string name = site_.name.String();
    data.Text(IDC_NEW_NAME, name);
    if (!data.Saving()) return;
    if (SiteExists(name) || IsDefaultSiteName(name)) return data.Fail(IDC_NEW_NAME, UiText(IDS_SITE_EXISTS));
    if (name.size() > kLongestSiteName || FtpCharInSet(name.c_str(), '\\'))
      return data.Fail(IDC_NEW_NAME, UiText(IDS_INVALID_SITE_NAME));
    site_.name = name;
  }

  void OnInit() override { Item(IDC_NEW_NAME).LimitText(kLongestSiteName); }

  void OnSetActive() override {
    LoadControls();
    UpdateFinish();
  }

  void OnCommand(int id, int code) override {
    if (id == IDC_NEW_NAME && code == EN_CHANGE) UpdateFinish();
  }

  void UpdateFinish() const {
    SetWizardButtons(PSWIZB_BACK | (Item(IDC_NEW_NAME).Text().empty() ? PSWIZB_DISABLEDFINISH : PSWIZB_FINISH));
  }

  bool OnWizardFinish() override {
    if (!SaveControls()) return false;
    if (site_.SaveUnlessDefault()) return true;
    // A half-written key would make the name look taken at the next try.
    DeleteSite(site_.name.String());
    ShowMessage(Hwnd(), UiText(IDS_SITE_NOT_SAVED));
    return false;
  }
};

class CSiteWizard final : public CPropertySheet {
 public:
  explicit CSiteWizard(Draft& draft) : CPropertySheet(Kind::Wizard), config_(draft), user_(draft), finish_(draft) {
    AddPage(config_);
    AddPage(user_);
    AddPage(finish_);
  }

 private:
  CSiteWizConfig config_;
  CSiteWizUser user_;
  CSiteWizFinish finish_;
};

}  // namespace

std::optional<AddedSite> RunSiteWizard(IFtpEngine* engine) {
  Draft draft{engine};
  if (!CSiteWizard{draft}.Run(UiText(IDS_WIZARD_TITLE))) return std::nullopt;
  return AddedSite{draft.site.name.String(), draft.connectNow != FALSE};
}

}  // namespace ftp
