// Keys and commands while a transfer with the built-in protocol has the line.
#pragma once

namespace terminal {

// Runs the pending command if it cannot disturb the transfer, takes it as a request to cancel if it is one, and beeps
// otherwise.
void RunPendingKeyDuringTransfer();

}  // namespace terminal
