// The messages that the server posts to its own X windows.
#pragma once

#include <windows.h>

namespace xserver {

inline constexpr UINT kSendSelectionRequestMessage = 1078;
inline constexpr UINT kDeferredMapMessage = 1103;
inline constexpr UINT kCatchUpMessage = 1108;  // see ScheduleCatchUp

}  // namespace xserver
