// The controls of the dialog that offers to register the server's COM components.
#pragma once

#define IDD_COM_COMPONENTS 25000
#define IDC_COM_COMPONENTS_ICON 25001
#define IDC_COM_COMPONENTS_TEXT 25002
#define IDC_COM_COMPONENTS_LIST 25003
#define IDC_COM_COMPONENTS_HELP 1501
