// The resource ids of the message box. The controls have the ids that they have in the system's own box.
#pragma once

#define IDD_MESSAGE_BOX 27000
#define IDC_MESSAGE_ICON 20
#define IDC_MESSAGE_TEXT 0xFFFF
