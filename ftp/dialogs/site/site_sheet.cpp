// The sheet with its General, Advanced and Information pages.
#include "ftp/dialogs/site/site_sheet.h"

#include "ftp/common/engine_access.h"
#include "ftp/dialogs/site/proxy_page.h"
#include "ftp/dialogs/site/translation_page.h"
#include "ftp/resources/dialogs/ids.h"

namespace ftp {
namespace {

constexpr int kHighestSpin = 32767;
constexpr Choice<BOOL> kLogins[] = {{IDC_SITE_ANONYMOUS, TRUE}, {IDC_SITE_USER, FALSE}};
constexpr Choice<ShortNameCase> kCases[] = {{IDS_CASE_LOWER, ShortNameCase::Lower},
                                            {IDS_CASE_UPPER, ShortNameCase::Upper},
                                            {IDS_CASE_PRESERVE, ShortNameCase::Preserve}};

class CSiteGeneralPage final : public CHelpPropertyPage {
 public:
  CSiteGeneralPage(IFtpEngine* engine, CFtpSite& site)
      : CHelpPropertyPage(IDD_SITE_GENERAL), engine_(engine), site_(site) {}

 private:
  void Exchange(DataExchange& data) override {
    data.Text(IDC_SITE_HEADING, site_.name);
    data.Text(IDC_SITE_ADDRESS, site_.address);
    data.Text(IDC_SITE_USER_NAME, site_.userName);
    data.Text(IDC_SITE_PASSWORD, site_.password);
    data.Check(IDC_SITE_SAVE_PASSWORD, site_.savePassword);
    data.Text(IDC_SITE_HOME, site_.homeDirectory);
    data.Radios(kLogins, site_.anonymous);
  }

  void OnInit() override {
    site_.anonymous = site_.anonymous != FALSE;
    if (!maySave_) {
      site_.savePassword = FALSE;
      site_.password.Empty();
    }
    LoadControls();
    ShowLoginKind();
    Item(IDC_SITE_USE_CURRENT).Enable(HasState(engine_, kStateDirectoryKnown));
  }

  void OnCommand(int id, int code) override {
    if (code != BN_CLICKED) return;
    if (id == IDC_SITE_ANONYMOUS || id == IDC_SITE_USER) ChangeLoginKind();
    if (id == IDC_SITE_SAVE_PASSWORD) UpdatePasswordField();
    com::Bstr directory;
    if (id == IDC_SITE_USE_CURRENT && SUCCEEDED(engine_->GetRemoteDirectory(directory.Put())))
      Item(IDC_SITE_HOME).SetText(com::BstrText(directory));
  }

  // A radio button reports a click also when it only gets the focus, which must not wipe the login.
  void ChangeLoginKind() {
    const bool anonymous = Item(IDC_SITE_ANONYMOUS).Checked();
    if (anonymous == shownAnonymous_) return;
    Item(IDC_SITE_PASSWORD).SetText("");
    if (!anonymous) Item(IDC_SITE_SAVE_PASSWORD).SetChecked(false);
    ShowLoginKind();
    if (anonymous) return;
    Item(IDC_SITE_USER_NAME).SetText("");
    Item(IDC_SITE_USER_NAME).Focus();
  }

  void ShowLoginKind() {
    const bool anonymous = shownAnonymous_ = Item(IDC_SITE_ANONYMOUS).Checked();
    const win::Control password = Item(IDC_SITE_PASSWORD);
    Item(IDC_SITE_USER_NAME).Enable(!anonymous);
    Item(IDC_SITE_SAVE_PASSWORD).Enable(!anonymous && maySave_);
    password.Send(EM_SETPASSWORDCHAR, anonymous ? '\0' : '*');
    InvalidateRect(password, nullptr, TRUE);
    if (anonymous) {
      Item(IDC_SITE_SAVE_PASSWORD).SetChecked(true);
      if (password.Text().empty()) password.SetText(EngineText(engine_, &IFtpEngine::GetAnonymousPassword));
      Item(IDC_SITE_USER_NAME).SetText(CFtpSite{}.userName.String());
    }
    UpdatePasswordField();
  }

  void UpdatePasswordField() const {
    const bool kept = Item(IDC_SITE_ANONYMOUS).Checked() || Item(IDC_SITE_SAVE_PASSWORD).Checked();
    if (!kept) Item(IDC_SITE_PASSWORD).SetText("");
    Item(IDC_SITE_PASSWORD).Enable(kept);
  }

  IFtpEngine* engine_;
  CFtpSite& site_;
  const bool maySave_ = !CFtpSettings{}.disableSavePassword;
  bool shownAnonymous_ = false;
};

class CSiteAdvancedPage final : public CHelpPropertyPage {
 public:
  explicit CSiteAdvancedPage(CFtpSite& site) : CHelpPropertyPage(IDD_SITE_ADVANCED), site_(site) {}

 private:
  void Exchange(DataExchange& data) override {
    data.Number(IDC_PORT, site_.port, 0, UINT16_MAX);
    data.Text(IDC_ACCOUNT, site_.account);
    data.Check(IDC_PASSIVE, site_.passive);
    data.Number(IDC_CONNECT_TIMEOUT, site_.connectTimeout);
    data.Number(IDC_SESSION_TIMEOUT, site_.sessionTimeout);
    data.Check(IDC_CREATE_83, site_.create83);
    data.Check(IDC_CREATE_UPPER, site_.createUpper);
    data.Combo(IDC_CASE_83, site_.case83);
  }

  void OnInit() override {
    SetSpin(IDC_PORT_SPIN, 1, kHighestSpin, site_.port);
    SetSpin(IDC_CONNECT_SPIN, 0, kHighestSpin, site_.connectTimeout);
    SetSpin(IDC_SESSION_SPIN, 0, kHighestSpin, site_.sessionTimeout);
    FillChoices(List(IDC_CASE_83), kCases, ShortNameCase::Lower);
    LoadControls();
    OnCommand(IDC_CREATE_UPPER, BN_CLICKED);
  }

  void OnCommand(int id, int) override {
    if (id == IDC_CREATE_UPPER) Item(IDC_CASE_83).Enable(!Item(IDC_CREATE_UPPER).Checked());
  }

  CFtpSite& site_;
};

class CSiteInfoPage final : public CHelpPropertyPage {
 public:
  CSiteInfoPage(IFtpEngine* engine, const CFtpSite& site)
      : CHelpPropertyPage(IDD_SITE_INFO), engine_(engine), site_(site) {}

 private:
  void OnInit() override {
    Item(IDC_INFO_HEADING).SetText(site_.name.String());
    ShowText(IDC_INFO_BANNER, &IFtpEngine::GetBanner);
    ShowText(IDC_INFO_SERVER_TYPE, &IFtpEngine::GetServerType);
    ShowText(IDC_INFO_CONNECTED_AT, &IFtpEngine::GetConnectTime);
    ShowText(IDC_INFO_CONNECTED_FOR, &IFtpEngine::GetConnectedFor);
    ShowTransfers();
  }

  void OnCommand(int id, int) override {
    if (id != IDC_INFO_RESET) return;
    // The page shows the reset figures whether or not the engine took them.
    engine_->SetLastTransferRate(0);
    Item(IDC_INFO_LAST_RATE).SetText(UiText(IDS_RATE, {"0"}));
    engine_->SetLastTransferTime(com::MakeBstr(""));
    Item(IDC_INFO_LAST_TIME).SetText("");
    engine_->SetAverageRate(0);
    Item(IDC_INFO_AVERAGE_RATE).SetText(UiText(IDS_RATE, {"0"}));
  }

  void ShowTransfers() const {
    ShowText(IDC_INFO_LAST_TIME, &IFtpEngine::GetLastTransferTime);
    ShowRate(IDC_INFO_LAST_RATE, &IFtpEngine::GetLastTransferRate);
    ShowRate(IDC_INFO_AVERAGE_RATE, &IFtpEngine::GetAverageRate);
  }

  void ShowText(int id, decltype(&IFtpEngine::GetBanner) getter) const {
    Item(id).SetText(EngineText(engine_, getter));
  }

  void ShowRate(int id, decltype(&IFtpEngine::GetAverageRate) getter) const {
    LONG rate = 0;
    (engine_->*getter)(&rate);
    Item(id).SetText(UiText(IDS_RATE, {std::to_string(rate)}));
  }

  IFtpEngine* engine_;
  const CFtpSite& site_;
};

}  // namespace

CServerPropSheet::CServerPropSheet(IFtpEngine* engine, CFtpSite* callersSite)
    : engine_(engine), callersSite_(callersSite) {
  if (callersSite) {
    site_ = *callersSite;
  } else if (engine) {
    engine->GetSite(&site_);
  }
}

bool CServerPropSheet::Show(SitePage startPage, HWND owner) {
  CSiteGeneralPage general{engine_, site_};
  CSiteProxyPage proxy{site_};
  CSiteTranslationPage translation{site_.translation};
  CSiteAdvancedPage advanced{site_};
  CSiteInfoPage information{engine_, site_};
  AddPage(general);
  AddPage(proxy);
  AddPage(translation);
  AddPage(advanced);
  if (HasState(engine_, kStateConnected)) AddPage(information);
  return Run(UiText(IDS_SITE_PROPERTIES, {site_.name.View()}), owner, static_cast<int>(startPage));
}

bool CServerPropSheet::Apply() {
  if (callersSite_) {
    *callersSite_ = site_;
    return true;
  }
  // The engine takes the record even when it cannot be stored, for the name is not the user's to
  // change here, so the sheet could never be left with OK. A store that fails is told once: OK applies
  // each page that was shown.
  if (!IsDefaultSiteName(site_.name.View()) && !site_.SaveUnlessDefault() && !saveFailureTold_) {
    saveFailureTold_ = true;
    ShowMessage(Hwnd(), UiText(IDS_SITE_NOT_SAVED));
  }
  if (engine_) engine_->SetSite(&site_);
  return true;
}

}  // namespace ftp
