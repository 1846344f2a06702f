// The controls of the capture dialogs in the language library. The output dialog shares the export dialog's boxes.
#pragma once

#define IDD_EXPORT 19000
#define IDD_OUTPUT 19001
#define IDC_EXPORT_CLIPBOARD 19004
#define IDC_EXPORT_PRINTER 19005
#define IDC_EXPORT_FILE 19006
#define IDC_EXPORT_SELECTION 19007
#define IDD_CHOOSE_SELECTION 20000
#define IDC_CHOOSE_SELECTION_LIST 20002
