// The transfers that the user or the host starts, and their dialogs.
#pragma once

#include <string>
#include <vector>

#include "terminal/companions/xfrk6x/api/service_block.h"

namespace terminal {

// The commands FileTransfer and FileReceive; true when something was transferred.
bool RunTransferFileDialog();
void RunTransferSetupDialog();
// Asks for LocalFileName; with `keepName` it proposes one made from HostFileName.
bool RunTransferDialog(bool send, bool keepName);
// A Zmodem transfer. An `automatic` one is a download that the host has begun, and asks for no names.
void RunHostStartedTransfer(bool send, bool automatic);

// One transfer of the transfer dialog: run, reported and recorded.
xfer::Status RunDialogTransfer(const xfer::TransferServiceBlock& block, xfer::Direction direction,
                               const std::string& local, const std::string& remote);

// The paths that a folder followed by typed names stands for. Neither the folder nor the name of a file that exists is
// ever split.
std::vector<std::string> SplitLocalNames(const std::string& text);

}  // namespace terminal
