// The ids of the XDMCP host chooser, shared with the language library's templates.
#pragma once

#define IDD_HOST_CHOOSER 28000
#define IDC_HOST_CHOOSER_LIST 28001
#define IDD_HOST_CHOOSER_AT_START 28002
#define IDC_HOST_CHOOSER_WAITING 28003
#define IDC_HOST_CHOOSER_HELP 1501
