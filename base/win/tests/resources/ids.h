// The resources of the window and dialog tests.
#pragma once

#define IDD_FORM 1
#define IDC_NAME 100
