// The registry entries that make the shell load the extension. They need no administrator's rights.
#pragma once

namespace ftp {

// The class, and its place on the current user's desktop.
bool RegisterNamespace();
bool UnregisterNamespace();
// Leaves the class registered.
bool RemoveNamespaceFromDesktop();

}  // namespace ftp
