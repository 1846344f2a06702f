// Modems. The library has no modem driver, so every request is answered with Error::ModemUnavailable.
#pragma once

#include <windows.h>

#include "terminal/companions/vcomNGx/dialogs.h"

namespace terminal::vcom {

enum class ModemRequest { ChooseDevice, Configure, Dial, WaitForCall, HangUp };

// With an owner, the user is told too.
inline Error RunModemRequest(HWND owner, ModemRequest /*request*/) {
  if (owner) ShowError(owner, Error::ModemUnavailable);
  return Error::ModemUnavailable;
}

}  // namespace terminal::vcom
