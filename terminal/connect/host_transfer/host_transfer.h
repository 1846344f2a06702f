// One transfer with the built-in protocol, from the file names to the outcome. The names, the method and the status are
// all settings: that is where scripts and the status window find them.
#pragma once

#include <string>

#include "terminal/companions/peer_protocol/engine.h"

namespace terminal {

enum class IfExists { Ask = -1, Cancel = 0, Replace = 1, Append = 2 };

// Opens the local file on the transfer channel, asking for the names when `ask` is set or one is missing.
bool HostTransferSetup(peer::Operation operation, IfExists ifExists, bool report, bool ask);

// Run the transfer that has been set up. Here `ifExists` is about the host's file.
void HostTransferWithOptions(IfExists ifExists, peer::Operation operation, bool report);
inline void HostTransferSend(IfExists ifExists, bool report) {
  HostTransferWithOptions(ifExists, peer::Operation::Upload, report);
}
inline void HostTransferReceive(IfExists ifExists, bool report) {
  HostTransferWithOptions(ifExists, peer::Operation::Download, report);
}

bool IsHostTransferRunning();
// The first request tells the host; a second one stops at once.
void CancelHostTransfer();

// A name for the local file, from the host's: no directory, options or version, and an extension of three letters.
std::string DeriveLocalName(std::string_view hostName);

}  // namespace terminal
