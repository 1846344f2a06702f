// The dialog that asks for the host's file name and the method of a transfer.
#pragma once

namespace terminal {

// Stores the answers in the settings. When receiving, `deriveName` also proposes a local name.
bool RunHostFileDialog(bool sending, bool deriveName);

}  // namespace terminal
