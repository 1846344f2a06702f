// The resources of the dialog object's tests.
#pragma once

#define FW_ITEMS 100
#define FW_FRAME 101
#define FW_PAGE1 102
#define FW_PAGE2 103
#define FW_SHEET_PAGE 104
#define FW_COMMANDS 105
#define FW_CAPTION1 201
#define FW_CAPTION2 202
#define FW_GO 500
#define FW_PLAIN_EDIT 501
#define FW_PLAIN_NEXT 502
#define FW_LABEL 503
