// The page engine: a grid of PrinterColumns by PrinterRows inside the margins, drawn through the printer driver one
// line at a time.
#pragma once

#include <cstdint>

#include "terminal/engine/memory/cell.h"

namespace terminal {

// Why a job stopped, as CheckPrintResult counts it.
inline constexpr int kPrintApplicationAbort = -2;
inline constexpr int kPrintUserAbort = -3;

void ResetPageCounters();
bool PrintStartJob();
void PagePrintChar(uint8_t ch, CellAttributes attr);
void StorePrintCell(uint8_t ch, CellAttributes attr);
void FlushPrintLine();
void EndPrintJob();
// After the page's rows or columns have changed while a job is open.
void SelectPrinterFont();

}  // namespace terminal
