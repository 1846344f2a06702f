// Ids of the texts of the terminal's display.
#pragma once

#define IDS_INDICATOR_PRINTER 15047
// In the order of the printer modes.
#define IDS_PRINTER_READY 31000
#define IDS_PRINTER_AUTO_PRINT 31001
#define IDS_PRINTER_CONTROLLER 31002
