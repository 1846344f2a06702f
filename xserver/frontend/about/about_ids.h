// The ids of the About box and the status notice, shared with the language library's templates.
#pragma once

#define IDI_ABOUT_BOX 50       // of the program: the box's icon
#define IDB_ABOUT_LOGO_16 864  // of the program: the logo for displays of fewer than 256 colours
#define IDB_ABOUT_LOGO 865

#define IDD_ABOUT_BOX 11000
#define IDC_ABOUT_BUILD 11003
#define IDC_ABOUT_TITLE 11006
#define IDC_ABOUT_PAGES 11010
#define IDC_ABOUT_LIST 11011
#define IDM_ABOUT_SOCKETS_CHANGED 11012  // a command: a socket was opened or closed
#define IDM_ABOUT_REFRESH 11013          // a command: fill the page again, keeping the list's place
#define IDC_ABOUT_SPARE 11014            // stays hidden
#define IDC_ABOUT_LOGO 11015
#define IDC_ABOUT_FRAME 11017  // hidden; a sunken border is drawn around its place
#define IDC_ABOUT_ETCHED 11018
#define IDC_ABOUT_HEADER_FRAME 11019  // hidden; the column headers stand in it
#define IDC_ABOUT_COPY 11020
#define IDC_ABOUT_FIRST_HEADER 11022  // to 11025, above the columns of the list
#define IDC_ABOUT_VERSION 11026
#define IDC_ABOUT_DETAILS 11031
#define IDC_HELP_BUTTON 1501

#define IDD_STATUS_NOTICE 31100
#define IDC_STATUS_TEXT 31101
