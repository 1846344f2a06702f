// The dialog in which the user names the SOCKS proxy server.
#include "base/text.h"
#include "base/win/dialog.h"
#include "base/win/module.h"
#include "base/win/window.h"
#include "ftp/common/settings.h"
#include "ftp/common/socks_settings.h"
#include "ftp/companions/VQSOCKS/resources/ids.h"

namespace ftp {
namespace {

class SocksDialog final : public win::Dialog {
 public:
  SocksDialog() : Dialog(win::ThisModule(), IDD_SOCKS) {}

 private:
  void OnInit() override {
    const SocksProxy proxy = LoadSocksProxy();
    Item(IDC_SOCKS_SERVER).SetText(proxy.host);
    Item(IDC_SOCKS_PORT).SetNumber(proxy.port);
    Item(IDC_SOCKS_USER).SetText(proxy.user);
    Item(IDC_SOCKS_PASSWORD).SetText(proxy.password);
    Item(IDC_SOCKS_PASSWORD).Enable(PasswordsMayBeSaved());
  }

  bool OnOk() override {
    const uint16_t port = base::ParseNumber<uint16_t>(Item(IDC_SOCKS_PORT).Text()).value_or(0);
    if (port == 0) return Refuse(IDS_SOCKS_BAD_PORT, IDC_SOCKS_PORT);
    const SocksProxy proxy{std::string{base::Trim(Item(IDC_SOCKS_SERVER).Text())}, port, Item(IDC_SOCKS_USER).Text(),
                           Item(IDC_SOCKS_PASSWORD).Text()};
    return SaveSocksProxy(proxy) || Refuse(IDS_SOCKS_NOT_SAVED, IDC_SOCKS_SERVER);
  }

  bool Refuse(UINT textId, int control) const {
    MessageBoxA(Hwnd(), win::LoadText(Resources(), textId).c_str(), win::WindowText(Hwnd()).c_str(), MB_ICONWARNING);
    Item(control).Focus();
    return false;
  }
};

}  // namespace
}  // namespace ftp

BOOL WINAPI SOCKS_ConfigurationDialog(HWND owner) { return ftp::SocksDialog{}.RunModal(owner) == IDOK; }
