// Writes and removes the registration of the session's automation class and its type library.
#pragma once

namespace hostsession::shell {

bool RegisterSessionServer();
bool UnregisterSessionServer();

}  // namespace hostsession::shell
