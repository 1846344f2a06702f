#include "ftp/dialogs/site/proxy_page.h"

#include "base/win/module.h"
#include "ftp/common/suite_modules.h"
#include "ftp/resources/dialogs/ids.h"

namespace ftp {
namespace {

constexpr Choice<ProxyKind> kProxies[] = {{IDC_PROXY_SOCKS, ProxyKind::Socks},
                                          {IDC_PROXY_PASSTHROUGH, ProxyKind::Passthrough}};
constexpr Choice<PassthroughStyle> kStyles[] = {{IDS_STYLE_SITE, PassthroughStyle::SiteCommand},
                                                {IDS_STYLE_USER_AT_SERVER, PassthroughStyle::UserAtServer}};

class CPassthroughDlg final : public CHelpDialog {
 public:
  explicit CPassthroughDlg(CPassthroughSettings& settings) : CHelpDialog(IDD_PASSTHROUGH), settings_(settings) {}

 private:
  void Exchange(DataExchange& data) override {
    // The dialog's style is a 16-bit code in the field's low half; the high half is kept.
    const auto field = static_cast<uint32_t>(settings_.style);
    auto code = static_cast<PassthroughStyle>(LOWORD(field));
    data.Combo(IDC_GATE_STYLE, code);
    if (data.Saving())
      settings_.style = static_cast<PassthroughStyle>((field & 0xFFFF0000u) | (static_cast<uint32_t>(code) & 0xFFFFu));
    data.Text(IDC_GATE_SERVER, settings_.serverName);
    data.Check(IDC_GATE_AUTHENTICATION, settings_.authentication);
    data.Text(IDC_GATE_USER, settings_.userName);
    data.Text(IDC_GATE_PASSWORD, settings_.password);
    data.Check(IDC_GATE_SAVE_PASSWORD, settings_.savePassword);
  }

  void OnInit() override {
    FillChoices(List(IDC_GATE_STYLE), kStyles, PassthroughStyle::SiteCommand);
    LoadControls();
    FollowSavePassword();
    FollowStyle();
  }

  void OnCommand(int id, int code) override {
    if (id == IDC_GATE_SAVE_PASSWORD) FollowSavePassword();
    if (id == IDC_GATE_AUTHENTICATION || (id == IDC_GATE_STYLE && code == CBN_SELCHANGE)) FollowStyle();
  }

  void FollowStyle() const {
    const auto style = List(IDC_GATE_STYLE).SelectedData();
    if (!style) return;
    const bool alwaysLogsIn = static_cast<PassthroughStyle>(*style) == PassthroughStyle::SiteCommand;
    Item(IDC_GATE_AUTHENTICATION).Enable(!alwaysLogsIn);
    Enable({IDC_GATE_USER_LABEL, IDC_GATE_USER, IDC_GATE_PASSWORD_LABEL, IDC_GATE_PASSWORD, IDC_GATE_SAVE_PASSWORD},
           alwaysLogsIn || Item(IDC_GATE_AUTHENTICATION).Checked());
  }

  void FollowSavePassword() const {
    const bool saved = Item(IDC_GATE_SAVE_PASSWORD).Checked();
    Enable({IDC_GATE_PASSWORD_LABEL, IDC_GATE_PASSWORD}, saved);
    if (!saved) Item(IDC_GATE_PASSWORD).SetText("");
  }

  CPassthroughSettings& settings_;
};

}  // namespace

CSiteProxyPage::CSiteProxyPage(CFtpSite& site) : CHelpPropertyPage(IDD_SITE_PROXY), site_(site) {}

void CSiteProxyPage::Exchange(DataExchange& data) {
  BOOL direct = site_.proxy != ProxyKind::Socks && site_.proxy != ProxyKind::Passthrough;
  data.Check(IDC_PROXY_NONE, direct);
  data.Radios(kProxies, site_.proxy);
  if (data.Saving() && direct) site_.proxy = ProxyKind::Direct;
}

void CSiteProxyPage::OnInit() {
  socksLibrary_ = LoadSuiteModule(win::ThisModule(), SuiteModule::Socks);
  configureSocks_ = win::FindExport<decltype(SOCKS_ConfigurationDialog)>(socksLibrary_, "SOCKS_ConfigurationDialog");
  if (!configureSocks_ && site_.proxy == ProxyKind::Socks) site_.proxy = ProxyKind::Direct;
  LoadControls();
  UpdateEnabling();
}

void CSiteProxyPage::OnCommand(int id, int) {
  if (id == IDC_PROXY_CONFIGURE) return Configure();
  UpdateEnabling();
}

void CSiteProxyPage::UpdateEnabling() const {
  const bool proxied = !Item(IDC_PROXY_NONE).Checked();
  if (proxied && !Item(IDC_PROXY_PASSTHROUGH).Checked()) Item(IDC_PROXY_SOCKS).SetChecked(true);
  Enable({IDC_PROXY_GROUP, IDC_PROXY_PASSTHROUGH, IDC_PROXY_CONFIGURE}, proxied);
  Item(IDC_PROXY_SOCKS).Enable(proxied && configureSocks_);
}

void CSiteProxyPage::Configure() {
  if (Item(IDC_PROXY_PASSTHROUGH).Checked()) {
    if (CPassthroughDlg{site_.passthrough}.RunModal(Hwnd()) == IDOK) SetModified();
  } else if (configureSocks_) {
    configureSocks_(Hwnd());
  }
}

}  // namespace ftp
