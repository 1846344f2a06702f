// The ids of the question before the first tuning, shared with the language library's template.
#pragma once

#define IDD_TUNE_NOW 10901
#define IDC_TUNE_NOW_TEXT 10902
#define IDC_TUNE_NOW_ICON 10903
