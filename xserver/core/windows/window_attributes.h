// The attributes of a window, and the optional record that holds those it does not inherit.
#pragma once

#include <span>

#include "xserver/core/dispatch/client.h"
#include "xserver/core/protocol/window_requests.h"
#include "xserver/core/records/window.h"

namespace xserver {

// `values` has one entry for each bit of the mask. What precedes an error stays applied.
Status ChangeWindowAttributes(WindowRec& window, Mask mask, std::span<const uint32_t> values, ClientRec& client);
GetWindowAttributesReply GetWindowAttributes(const WindowRec& window, const ClientRec& client);

WindowOptRec& MakeWindowOptional(WindowRec& window);
// Drops the optional record if it holds nothing that the window would not inherit.
void CheckWindowOptionalNeed(WindowRec& window);

}  // namespace xserver
