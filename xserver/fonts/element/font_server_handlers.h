// The font servers' part in the server's wait for its sockets. One block handler and one wakeup handler, registered
// once in a generation by the first font server element, serve every element on the wakeup list.
#pragma once

#include <vector>

#include "xserver/core/scheduler/wait_handlers.h"
#include "xserver/fonts/element/font_path_element.h"

namespace xserver {

// The kind's block handler: it adds what the listed elements wait for.
using FontServerBlockHandler = void (*)(WaitRequest& wait);

// Puts the element on the wakeup list, and registers the handlers when this generation has none yet. Successful.
FontStatus InstallFontServerHandlers(FontPathElement& element, FontServerBlockHandler blockHandler);
// Takes the element off the list. With `all`, the handlers are unregistered when no element is left on it.
void RemoveFontServerHandlers(FontPathElement& element, bool all);

// The elements that wait for their sockets, in the order in which they joined.
const std::vector<FontPathElement*>& FontServerWakeupList();

}  // namespace xserver
