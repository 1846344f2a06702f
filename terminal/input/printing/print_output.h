// Everything the terminal prints goes through PrintChar. A job opens on its first character, stays open across
// calls, and ends on an explicit close, at the end of a print command, or when the printer has been idle.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "terminal/engine/memory/cell.h"
#include "terminal/input/printing/print_state.h"

namespace terminal {

inline constexpr UINT_PTR kPrintIdleTimer = 10;

// Always 0.
int PrintChar(uint8_t ch, CellAttributes attr);
void PrintNewLine();
void PrintText(std::string_view bytes);
void PrintFormFeed();
// A display cell from the emulator: to the printer when ToPrinter is on, and to the log file.
void PrintCell(uint8_t ch, CellAttributes attr);

bool OpenPrintOutput();
// `force` also ends a job that is kept open by hand or by the idle timer.
void ClosePrinterOutput(bool force);
void ClosePrintJobState();
void EndPrintJobOnClear();
void SetPrintLineMode(PrintLineSize mode);

bool StartPrintIdleTimer();

bool OpenRawPrinter();
bool RawPrinterChar(uint8_t byte);
void FlushPassThroughBuffer();
void ClosePassThroughPrinter();

bool OpenPrintFile();
void PrintFileChar(uint8_t ch, CellAttributes attr);
void ClosePrintFile();

// The byte that a cell prints as; `state` follows double-byte pairs and may be null.
uint8_t TranslatePrintChar(uint8_t ch, CellAttributes attr, bool untranslated, bool oem, PrintTranslateState* state);
void LogCellToFile(uint8_t ch, CellAttributes attr);
// A cell into the text file of channel kTextChannel, as the session log would hold it.
void SaveDisplayChar(uint8_t ch, CellAttributes attr);
bool ToggleLogFile();

void ShowPrintStatus();
bool ClosePrintStatus();
BOOL CALLBACK PrintAbortProc(HDC dc, int code);

// Reports once per job, never while a script runs; the rest of the job is dropped.
void PrintFailed(UINT messageId, bool show);
// 0 when `result` is at least `minimum`; else the failure is reported and 1.
int CheckPrintResult(int result, int minimum);

}  // namespace terminal
