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

// From the settings, from the last logon to that host, or else from the user unless the caller may not ask. Nothing
// when the user cancels, or when what is known is not enough and no one may be asked.
std::optional<FtpLogon> FindFtpLogon(const TransferServiceBlock& block, bool mayAsk = true);
void KeepFtpLogon(const TransferServiceBlock& block, const FtpLogon& logon);

}  // namespace terminal::xfer
