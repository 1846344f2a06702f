// The resources of the library's tests.
#pragma once

#define TEST_FRAME 100
#define TEST_PANEL1 101
#define TEST_PANEL2 102
#define TEST_PANEL3 103
#define TEST_PANEL_EDIT 120
#define TEST_PANEL_CHECK 121
#define TEST_PANEL_BUTTON 122
#define TEST_PANEL_LIST 123
#define TEST_CAPTION1 201
#define TEST_CAPTION2 202
#define TEST_CAPTION3 203
