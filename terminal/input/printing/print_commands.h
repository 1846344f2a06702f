// Printing what the terminal shows: all of display memory, the screen or the selection, and text files.
#pragma once

#include <cstdint>
#include <string>

#include "terminal/connect/channels/channel_types.h"
#include "terminal/engine/memory/cell.h"

namespace terminal {

using PrintCallback = void (*)(uint8_t ch, CellAttributes attr);

void ForEachLine(PrintCallback callback);
void ForEachScreenLine(PrintCallback callback);
void ForEachSelectionLine(PrintCallback callback);

void PrintAllCommand();
void PrintScreenCommand();
void PrintSelectionCommand();
// The emulator's print-screen function.
void PrintScreenFromHost();
void PrintSelectionCells();
// False when the file could not be opened.
bool PrintTextFile(const std::string& name, const std::string& folder = {});
// The whole display memory into the text channel, which the caller has opened.
void SaveDisplayToChannel();
// The selection, or the whole display memory when there is none, into a text file opened with the given flags and
// buffered; false when the file could not be opened.
bool SaveDisplayToFile(const std::string& name, const std::string& folder, OpenFlags flags);

// Joins printing to the emulator, the commands and the hooks of the layers above.
void InstallPrinting();

}  // namespace terminal
