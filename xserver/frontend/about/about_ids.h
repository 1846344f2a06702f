// The ids of the About box and the status notice, shared with the language library's templates.
#pragma once

#define IDD_ABOUT_BOX 11000
#define IDC_ABOUT_BUILD 11003
#define IDC_ABOUT_TITLE 11006
#define IDC_ABOUT_PAGES 11010
#define IDC_ABOUT_LIST 11011
#define IDM_ABOUT_SOCKETS_CHANGED 11012  // a command: a socket was opened or closed
#define IDC_ABOUT_LOGO 11015
#define IDC_ABOUT_FRAME 11017
#define IDC_ABOUT_COPY 11020
#define IDC_ABOUT_FIRST_HEADER 11022  // to 11025, above the columns of the list
#define IDC_ABOUT_VERSION 11026
#define IDC_ABOUT_DETAILS 11031
#define IDC_HELP_BUTTON 1501

#define IDD_STATUS_NOTICE 31100
#define IDC_STATUS_TEXT 31101
