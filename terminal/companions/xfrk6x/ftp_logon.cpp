#include "terminal/companions/xfrk6x/ftp_logon.h"

#include "base/win/dialog.h"
#include "terminal/companions/usek6x/language.h"
#include "terminal/resources/library_transfer_ids.h"

namespace terminal::xfer {
namespace {

constexpr char kAnonymousUser[] = "anonymous";
constexpr char kAnonymousPassword[] = "user@";

std::string Unscrambled(const TransferServiceBlock& block, std::string_view stored) {
  char buffer[MAX_PATH];
  base::CopyText(buffer, stored);
  block.services->UnscramblePassword(buffer);
  return buffer;
}

class LogonDialog final : public win::Dialog {
 public:
  explicit LogonDialog(FtpLogon& logon) : Dialog(usek::LanguageLibrary(), IDD_XFER_FTP_LOGON), logon_(logon) {}

 private:
  void OnInit() override {
    Item(IDC_XFER_LOGON_HOST).SetText(logon_.host);
    Item(IDC_XFER_LOGON_USER).SetText(logon_.user);
    if (!logon_.host.empty()) Item(logon_.user.empty() ? IDC_XFER_LOGON_USER : IDC_XFER_LOGON_PASSWORD).Focus();
  }

  bool OnOk() override {
    logon_ = {Item(IDC_XFER_LOGON_HOST).Text(), Item(IDC_XFER_LOGON_USER).Text(), Item(IDC_XFER_LOGON_PASSWORD).Text()};
    return !logon_.host.empty() && !logon_.user.empty();
  }

  FtpLogon& logon_;
};

}  // namespace

std::optional<FtpLogon> FindFtpLogon(const TransferServiceBlock& block, bool mayAsk) {
  const KeptTexts& kept = block.services->Kept();
  FtpLogon logon{block.Text(SettingId::FtpHostName), block.Text(SettingId::FtpUserName),
                 Unscrambled(block, block.Text(SettingId::FtpPassword))};
  if (logon.host.empty()) logon.host = *kept.ftpHost ? kept.ftpHost : block.connectedHost;
  if (block.IsOn(SettingId::FtpAnonymous)) logon = {logon.host, kAnonymousUser, kAnonymousPassword};
  if (logon.password.empty() && logon.host == kept.ftpHost && (logon.user.empty() || logon.user == kept.ftpUser)) {
    logon = {logon.host, kept.ftpUser, Unscrambled(block, kept.ftpPassword)};
  }
  const bool quiet = block.unattended || !mayAsk;
  const bool complete = !logon.host.empty() && !logon.user.empty() && (!logon.password.empty() || quiet);
  if (complete || (!quiet && LogonDialog{logon}.RunModal(GetLastActivePopup(block.owner)) == IDOK)) return logon;
  return std::nullopt;
}

void KeepFtpLogon(const TransferServiceBlock& block, const FtpLogon& logon) {
  KeptTexts& kept = block.services->Kept();
  base::CopyText(kept.ftpHost, logon.host);
  base::CopyText(kept.ftpUser, logon.user);
  base::CopyText(std::span{kept.ftpPassword}.first(MAX_PATH), logon.password);
  block.services->ScramblePassword(kept.ftpPassword);
}

}  // namespace terminal::xfer
