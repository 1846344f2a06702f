// The ids of the resource viewer, shared with the language library's template.
#pragma once

#define IDD_RESOURCE_VIEWER 32425
#define IDC_RESOURCE_VIEWER_LIST 32426
#define IDC_RESOURCE_VIEWER_CLOSE 32427
#define IDC_RESOURCE_VIEWER_HELP 32428
#define IDC_RESOURCE_VIEWER_SAVE 32429
