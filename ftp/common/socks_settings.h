// The SOCKS proxy server: VQSOCKS.DLL stores it, and the engine uses it for every site that asks.
#pragma once

#include <windows.h>

#include "protocols/ftp/socks.h"

namespace ftp {

SocksProxy LoadSocksProxy();
bool SaveSocksProxy(const SocksProxy& proxy);

}  // namespace ftp

// The export of VQSOCKS.DLL. True when the settings were stored.
extern "C" BOOL WINAPI SOCKS_ConfigurationDialog(HWND owner);
