// The window messages of the command window. Texts travel as global atoms, which the receiver deletes.
#pragma once

#include <windows.h>

#include "xserver/companions/ztstart_link/client_starter_link.h"

namespace xserver {

// Brings the command window to the top.
inline constexpr UINT kShowCommandWindowMessage = 1075;
// wParam is the atom of one or more definition files, separated by CR.
inline constexpr UINT kOpenDefinitionMessage = 1076;
// lParam is an XdmcpQueryType; wParam is the host's atom, or for a broadcast whether it is the one at start-up.
inline constexpr UINT kStartXdmcpMessage = 1079;
// As 1079, from a second start: asks before it ends the clients that are connected.
inline constexpr UINT kForwardedXdmcpMessage = 1080;
// As WM_SYSCOMMAND.
inline constexpr UINT kServerCommandMessage = 1082;
// wParam is the atom of a definition file, which the client starter opens for editing.
inline constexpr UINT kEditDefinitionMessage = 1083;
inline constexpr UINT kCheckWindowManagerMessage = 1085;
// (code, value) of a window update for the client starter that came while another program waited.
inline constexpr UINT kClientStarterWindowMessage = 1086;
inline constexpr UINT kGenerateCookieMessage = 1087;

using ztstart::kServerEndingCommand;
using ztstart::kServerResetCommand;

enum class XdmcpQueryType : WORD { Off, Direct, Indirect, Broadcast };

}  // namespace xserver
