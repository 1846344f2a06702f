// What the user does with stored sites and with the settings of all sessions.
#pragma once

#include <optional>
#include <string>

#include "ftp/common/settings.h"

namespace ftp {

enum class RenameOutcome { Unchanged, Renamed, Failed };

// A name that differs only in case changes nothing.
RenameOutcome RenameSite(const std::string& oldName, const std::string& newName);
// A connected site is disconnected first.
bool RemoveSite(const std::string& site);
HRESULT ConnectSite(const std::string& site);
void EditSiteProperties(const std::string& site);

// True when the sheet was confirmed.
bool EditFtpOptions();
void ShowAboutFtp();
// For every session, and for those to come.
void SetTransferSettings(std::optional<TransferType> type, std::optional<IfExists> ifExists);
std::pair<TransferType, IfExists> CurrentTransferSettings();

}  // namespace ftp
