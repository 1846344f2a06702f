// Ids of the texts of the keyboard and the mouse.
#pragma once

#define IDS_YCL_ALREADY_RUNNING 12042
#define IDS_EXIT_WHILE_RECORDING 12227
#define IDS_BASIC_ALREADY_RUNNING 12274

#define IDS_ALT 19004
#define IDS_CTRL 19005
#define IDS_SHIFT 19006
#define IDS_LEFT_BUTTON 19007
#define IDS_RIGHT_BUTTON 19008
#define IDS_MIDDLE_BUTTON 19009

// A key's code is added to this. Letters, digits and function keys need no label.
#define IDS_KEY_LABELS 46000
