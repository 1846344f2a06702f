// The attribute colour page of the display setup sheet, its colour documents, and the colour chooser.
#pragma once

// Attribute colour page.
#define IDD_ATTRIBUTE_COLOR_PAGE 22251
#define IDC_ATTRIBUTE_SCHEME 20375
#define IDC_ATTRIBUTE_SAVE 20376
#define IDC_ATTRIBUTE_OPEN 20377
#define IDC_ATTRIBUTE_SAMPLE 20379
#define IDC_ATTRIBUTE_LIST 20381
#define IDC_ATTRIBUTE_EDIT_ALL 20382
#define IDC_ATTRIBUTE_BLINK 20383
#define IDC_ATTRIBUTE_UNDERLINE 20384
#define IDC_ATTRIBUTE_BOLD 24044
#define IDC_ATTRIBUTE_LIGHT_SCREEN 20055
#define IDC_ATTRIBUTE_FOREGROUND_LABEL 20387
#define IDC_ATTRIBUTE_FOREGROUND 20388
#define IDC_ATTRIBUTE_BACKGROUND_LABEL 20389
#define IDC_ATTRIBUTE_BACKGROUND 20390
#define IDC_ATTRIBUTE_PALETTE 20392
// The names of the 16 combinations of blink, reverse, underline and bold, by the combination's number.
#define IDS_ATTRIBUTE_NAMES 16008
// For the terminal types whose bold is a bright or dim colour.
#define IDS_ATTRIBUTE_BRIGHT_NAMES 15080
#define IDS_SAMPLE_CAPTION 15067
// The pictures of the sample's window: the program's icon and two caption buttons in the new-shell look, drawn in
// the system's button colours; the system-menu box and the size buttons of the older look, for displays of 120 dots
// per inch and more and for smaller ones.
#define IDI_SAMPLE_PROGRAM 330
#define IDB_SAMPLE_MINIMIZE 24296
#define IDB_SAMPLE_MAXIMIZE 24295
#define IDB_SAMPLE_SYSTEM_MENU 22245
#define IDB_SAMPLE_SYSTEM_MENU_SMALL 22246
#define IDB_SAMPLE_SIZE_BUTTONS 22247
#define IDB_SAMPLE_SIZE_BUTTONS_SMALL 22248

// Colour documents.
#define IDS_COLOR_FILTER 17058

// Colour chooser.
#define IDD_COLOR_CHOOSER 22257
#define IDC_CHOOSER_FIRST_CELL 272
#define IDC_CHOOSER_SPECTRUM 288
#define IDC_CHOOSER_LUMINANCE 289
#define IDC_CHOOSER_SAMPLE 292
#define IDC_CHOOSER_SAMPLE_LABEL 293
#define IDC_CHOOSER_RED 300
#define IDC_CHOOSER_GREEN 301
#define IDC_CHOOSER_BLUE 302
#define IDC_CHOOSER_HUE 303
#define IDC_CHOOSER_SATURATION 304
#define IDC_CHOOSER_LUMINANCE_FIELD 305
#define IDC_CHOOSER_FIRST_ARROW 306
// The chooser's marks, black on white: the cross-hair on the spectrum and the arrow beside the luminance bar.
#define IDB_CHOOSER_CROSS_HAIR 22260
#define IDB_CHOOSER_ARROW 22262
