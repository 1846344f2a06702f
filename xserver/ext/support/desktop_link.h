// What the extensions ask of the desktop integration, which fills these when it is installed.
#pragma once

#include <windows.h>

#include "base/bytes.h"
#include "xserver/core/dispatch/client.h"
#include "xserver/core/protocol/types.h"
#include "xserver/core/support/hook.h"

namespace xserver {

struct ExtensionDesktopLink {
  // X windows for a window of another program and for each of its parents; the innermost gets the id.
  Hook<Status(XID id, ClientRec& client, HWND outside)> CreateWindowsForHwndChain{Status{BadImplementation}};
  // The DEVMODE of the printer set-up chosen in the settings; empty while none is.
  Hook<base::ByteVector()> PrinterSetupMode;
};

inline ExtensionDesktopLink extensionDesktopLink;

}  // namespace xserver
