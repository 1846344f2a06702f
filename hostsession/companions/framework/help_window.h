// The windows that show the session's help: the help window with the contents and one topic, and the small pop-up
// that tells what a control of a dialog does.
#pragma once

#include <windows.h>

#include "hostsession/companions/framework/help_book.h"

namespace q7 {

// The help of the process, from the help text of the core.
const HelpBook& SessionHelp();

// Shows the topic in the process's help window, made on first use and owned by the owner; a topic that the help does
// not have shows the contents. The window that shows it.
HWND ShowHelpWindow(HWND owner, uint32_t topic);
// Shows the text under the control until the next click or key; false when there is none.
bool ShowHelpPopup(HWND control, const HelpTopic& topic);

}  // namespace q7
