// The sheet on which toolbars are customised.
#pragma once

#define IDS_TOOLBAR_SETUP_TITLE 30500
#define IDS_TOOLBARS_PAGE 30501
#define IDS_BUTTONS_PAGE 30502
#define IDS_TOOLBAR_NAME_PROMPT 30503
#define IDS_TOOLBAR_NAME_TAKEN 30504
#define IDS_NEW_BUTTON 30505
#define IDS_BAD_BUTTON_ACTION 30506
#define IDS_ACTION_PAGE 30507
#define IDS_TOOLBAR_FILTER 17084
// Five, in the order of DockSide.
#define IDS_DOCK_SIDES 30510

#define IDD_TOOLBARS_PAGE 30500
#define IDC_TOOLBAR_LIST 200
#define IDC_TOOLBAR_NEW 201
#define IDC_TOOLBAR_RENAME 202
#define IDC_TOOLBAR_DELETE 203
#define IDC_TOOLBAR_VISIBLE 204
#define IDC_TOOLBAR_DOCK 205
#define IDC_TOOLBAR_PICTURES 206
#define IDC_TOOLBAR_LABELS 207
#define IDC_TOOLBAR_LARGE 208
#define IDC_TOOLBAR_TOOLTIPS 209
#define IDC_TOOLBAR_STATUS_HELP 210
#define IDC_TOOLBAR_MOVABLE 211
#define IDC_TOOLBAR_OPEN 212
#define IDC_TOOLBAR_SAVE 213

#define IDD_BUTTONS_PAGE 30501
#define IDC_BUTTON_TOOLBAR 220
#define IDC_BUTTON_LIST 221
#define IDC_BUTTON_ADD 222
#define IDC_BUTTON_REMOVE 223
#define IDC_BUTTON_UP 224
#define IDC_BUTTON_DOWN 225
#define IDC_BUTTON_TEXT 226
#define IDC_BUTTON_TOOLTIP 227
#define IDC_BUTTON_DESCRIPTION 228
#define IDC_BUTTON_ACTION 229
#define IDC_BUTTON_PICTURE 230
#define IDC_BUTTON_GAP 231

// The page on which the action of the current button is chosen: the sheet's own controls pick the button and offer
// commands by category; the page's layout holds the action chooser, and an empty layout stands in while it goes.
#define IDD_BUTTON_ACTION_PAGE 30502
#define IDC_ACTION_BUTTON 240
#define IDC_ACTION_CATEGORY 24037
#define IDC_ACTION_COMMANDS 242
#define IDC_ACTION_ADD 22094
#define IDD_BUTTON_ACTION_LAYOUT 22089
#define IDD_EMPTY_LAYOUT 22006
#define IDC_ACTION_FRAME 2008
// The labels of the page, whose marks are taken off on the Windows 95 family.
#define IDC_ACTION_FIRST_LABEL 22069
#define IDC_ACTION_BUTTON_LABEL 22070
#define IDC_ACTION_LAST_LABEL 22071

// What the dialog that saves toolbars adds: all of them or one.
#define IDD_SAVE_TOOLBARS 1721
// Where the dialog's OK, Cancel and Help buttons stand.
#define IDC_SAVE_TOOLBARS_BUTTONS_PLACE 24091
#define IDC_SAVE_TOOLBARS_LIST 1712
#define IDC_SAVE_TOOLBARS_ALL 1713
#define IDC_SAVE_TOOLBARS_ONE 1714
