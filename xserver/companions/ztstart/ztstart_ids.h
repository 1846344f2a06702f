// The ids of the client starter's window and dialogs, shared with its resources.
#pragma once

#define IDD_ZTSTART_PASSWORD 100
#define IDC_PASSWORD_FOR 101
#define IDC_PASSWORD_TEXT 102
#define IDC_PASSWORD_REMEMBER 103
