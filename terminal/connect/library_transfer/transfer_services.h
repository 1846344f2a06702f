// What the terminal does for the transfer libraries' dialogs, and the texts that it keeps for them between transfers.
#pragma once

#include "terminal/companions/xfrk6x/api/service_block.h"

namespace terminal {

xfer::TransferServices& TerminalTransferServices();

// Wipes the kept texts.
void ForgetTransferLogon();
// The same, and points the download folders at the user's folder without marking the settings as modified.
void ResetTransferLogonStrings();

}  // namespace terminal
