// The requests that control and query the keyboard, the bell and the pointer.
#pragma once

namespace xserver {

void RegisterControlRequests();

}  // namespace xserver
