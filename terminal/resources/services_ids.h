// Ids of the texts of help, the product's files and the checks of setup dialogs.
#pragma once

#define IDS_FIELD_OUT_OF_RANGE 12171
#define IDS_FIELD_TOO_LONG 12172
#define IDS_FIELD_BAD_VALUE 12173
#define IDS_HELP_FILE 17021
#define IDS_SETTINGS_HELP_FILE 17022
#define IDS_AUTOMATION_HELP_FILE 17023

#define IDS_HELP_FILE_MISSING 30000
