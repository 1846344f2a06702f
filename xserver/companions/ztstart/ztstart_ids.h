// The ids of the client starter's window and dialogs, shared with its resources.
#pragma once

#define IDD_ZTSTART_PASSWORD 100
#define IDC_PASSWORD_FOR 101
#define IDC_PASSWORD_TEXT 102
#define IDC_PASSWORD_REMEMBER 103

#define IDM_ZTSTART_MENU 200
#define IDM_SERVER_ABOUT 201
#define IDM_SERVER_SETTINGS 202
#define IDM_SERVER_LOG 203
#define IDM_SERVER_TRACE 204
#define IDM_SERVER_SCREEN 205
#define IDM_SERVER_RESET 206
#define IDM_SERVER_CLOSE 207
#define IDM_SERVER_DIALOGS 208
