// The controls of the dialog that offers a configuration found outside the user's own settings.
#pragma once

#define IDD_MISSING_CONFIGURATION 24000
#define IDC_MISSING_CONFIGURATION_ICON 24002
#define IDC_MISSING_CONFIGURATION_TEXT 24003
#define IDC_MISSING_CONFIGURATION_HELP 1501
