// The dialog that asks for the host's file name and the method of a transfer.
#pragma once

#include <cstdint>

#include "terminal/common/flags.h"

namespace terminal {

// What the dialog has to offer for the host, the protocol and the method of the coming transfer.
enum class TransferType : uint16_t {
  Hp3000Host = 0x001,
  VmsHost = 0x002,
  Kermit = 0x004,
  Xmodem = 0x008,
  Zmodem = 0x010,
  OldZyv = 0x020,
  Zyv = 0x040,
  ImageMethod = 0x080,
  HostNameNeeded = 0x100,
};
TERMINAL_FLAGS(TransferTypes, TransferType);

// From the settings. A ZMODEM transfer that starts no sending command on the host names no host file, so the host file
// name is cleared then.
TransferTypes ComputeTransferTypeFlags();

// Stores the answers in the settings. When receiving, `deriveName` also proposes a local name.
bool RunHostFileDialog(bool sending, bool deriveName);

}  // namespace terminal
