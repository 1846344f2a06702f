// The resources of the sample program.
#pragma once

#define IDD_SAMPLE 1
#define IDC_TEXT 100
#define IDC_COLOURS 101
#define IDC_BOX 102
#define IDM_COMPLAIN 200
