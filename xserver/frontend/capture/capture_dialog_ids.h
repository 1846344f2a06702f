// The controls of the export dialog and the selection chooser in the language library.
#pragma once

#define IDD_EXPORT 19000
#define IDC_EXPORT_CLIPBOARD 19004
#define IDC_EXPORT_PRINTER 19005
#define IDC_EXPORT_FILE 19006
#define IDC_EXPORT_SELECTION 19007
#define IDD_CHOOSE_SELECTION 20000
#define IDC_CHOOSE_SELECTION_LIST 20002
