// Joins the layers of the server: each fills the hook tables of those below it.
#pragma once

#include "xserver/core/hooks/frontend_hooks.h"

namespace xserver {

WindowsPlatform GetWindowsPlatform();

void InstallServerHooks();

}  // namespace xserver
