// The ids of the settings dialog's frame, shared with its template.
#pragma once

#define IDD_SETTINGS_DIALOG 20100
#define IDC_SETTINGS_PAGES 20101
#define IDC_SETTINGS_FRAME 20102
#define IDC_SETTINGS_APPLY 20103
#define IDC_SETTINGS_HELP 1501
// The keyboard page's list of the keys of each key layer, which the dialog fills itself.
#define IDC_SETTINGS_KEY_LAYERS 6030
// The controls of a page are numbered from here, two for each field.
#define IDC_SETTINGS_FIRST_FIELD 20200
