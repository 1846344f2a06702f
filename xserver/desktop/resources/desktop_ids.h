// The pictures of the X windows. The numbers are those of the program's resources.
#pragma once

#define IDI_X_WINDOW 57
#define IDI_ATTENTION 131
#define IDC_PICK 750
#define IDB_DRAG_FRAME 857
