// Ids of the texts and controls that several parts of the terminal use.
#pragma once

#define IDS_PROGRAM_NAME 15002
#define IDS_PRODUCT_NAME 15004
#define IDS_COMMAND_WINDOW_NAME 15009
#define IDS_PAGE_UNAVAILABLE 15088
#define IDS_TRUE_VALUE 19015
#define IDS_FALSE_VALUE 19016

#define IDS_INTERNAL_ERROR 12007
#define IDS_FILE_READ_ONLY 12051
#define IDS_FILE_EXISTS 12070
#define IDS_REPLACE_FILE 12071
#define IDS_VALUE_OUT_OF_RANGE 12391
#define IDS_OUT_OF_MEMORY 12393

#define IDC_DEFAULTS 20101
#define IDC_APPLY 2007

// The styles of a modal dialog and of a page or panel inside one.
#define MODAL_DIALOG_STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
#define PANEL_STYLE DS_CONTROL | WS_CHILD
