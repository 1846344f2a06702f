// The strings that the framework itself needs.
#pragma once

// Each module defines this one: the caption of its message boxes.
#define IDS_APP_TITLE 57344

#define IDS_ENTER_INTEGER 61712
#define IDS_ENTER_INTEGER_BETWEEN 61714
#define IDS_PRINT_FAILED 61730
#define IDS_PRINT_PREVIEW 61731
#define IDS_PREVIEW_PRINT 61732
#define IDS_PREVIEW_CLOSE 61733
