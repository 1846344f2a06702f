// Who logs in where, for FTP.
#pragma once

#include <optional>
#include <string>

#include "terminal/companions/xfrk6x/api/service_block.h"

namespace terminal::xfer {

struct FtpLogon {
  std::string host;
  std::string user;
  std::string password;
};

// From the settings, from the last logon to that host, or else from the user. Nothing when the user cancels.
std::optional<FtpLogon> FindFtpLogon(const TransferServiceBlock& block);
void KeepFtpLogon(const TransferServiceBlock& block, const FtpLogon& logon);

}  // namespace terminal::xfer
