// The window messages of the command window. Texts travel as global atoms, which the receiver deletes.
#pragma once

#include <windows.h>

namespace xserver {

// lParam is an XdmcpQueryType; wParam is the host's atom, or for a broadcast whether it is the one at start-up.
inline constexpr UINT kStartXdmcpMessage = 1079;
// As WM_SYSCOMMAND.
inline constexpr UINT kServerCommandMessage = 1082;
inline constexpr UINT kCheckWindowManagerMessage = 1085;
inline constexpr UINT kGenerateCookieMessage = 1087;

enum class XdmcpQueryType : WORD { Off, Direct, Indirect, Broadcast };

}  // namespace xserver
