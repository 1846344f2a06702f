// The resources of the FTP engine.
#pragma once

#define IDD_LOGIN 100
#define IDC_LOGIN_ADDRESS 101
#define IDC_LOGIN_USER 102
#define IDC_LOGIN_PASSWORD 103

#define IDD_FILE_EXISTS 110
#define IDD_TRANSFER_TYPE 120
#define IDC_QUESTION 111
#define IDC_FOR_ALL 112
// The answers of both questions, in the order of their buttons.
#define IDC_FIRST_ANSWER 113

#define IDD_PROGRESS 130
#define IDC_PROGRESS_TEXT 131
#define IDC_PROGRESS_BAR 132
#define IDC_PROGRESS_BYTES 133

#define IDD_ITEM_PROPERTIES 140
#define IDC_ITEM_NAME 141
#define IDC_ITEM_TYPE 142
#define IDC_ITEM_LOCATION 143
#define IDC_ITEM_SIZE 144
#define IDC_ITEM_MODIFIED 145
#define IDC_ITEM_ATTRIBUTES 146

#define IDS_HELP_OPEN 1
#define IDS_HELP_DOWNLOAD 2
#define IDS_HELP_COPY 3
#define IDS_HELP_PASTE 4
#define IDS_HELP_DELETE 5
#define IDS_HELP_RENAME 6
#define IDS_HELP_PROPERTIES 7
#define IDS_HELP_NEW_FOLDER 8
