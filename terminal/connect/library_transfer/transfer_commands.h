// The transfers that the user or the host starts, and their dialogs.
#pragma once

#include <string>

#include "terminal/companions/xfrk6x/api/service_block.h"

namespace terminal {

// The commands FileTransfer and FileReceive; true when something was transferred.
bool RunTransferFileDialog(const void* request = nullptr);
void RunTransferSetupDialog();
// A Zmodem transfer. An `automatic` one is a download that the host has begun, and asks for no names.
void RunHostStartedTransfer(bool send, bool automatic);

// One transfer of the transfer dialog: run and reported. The dialog itself hands the recorder its statement.
xfer::Status RunDialogTransfer(const xfer::TransferServiceBlock& block, xfer::Direction direction,
                               const std::string& local, const std::string& remote);

}  // namespace terminal
