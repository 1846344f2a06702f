// The framework's support library Q7MISC as its callers see it: memory blocks, a few platform queries, and files and
// libraries opened by name. Every export is imported by the ordinal that the .def file gives it.
#pragma once

#include <windows.h>

namespace q7 {

extern "C" {

void* WINAPI MiscAllocate(UINT size, BOOL zeroFill);
void WINAPI MiscFree(void* block);
// The block moved to the new size, or null (and the block kept) when there is no room.
void* WINAPI MiscResize(void* block, UINT size);
// Told when a dialog client is made and before a button frame is drawn.
void WINAPI MiscNoteDrawing();
// Nonzero: the framework's three-dimensional look is on, and the 3-D controls library is not needed.
BOOL WINAPI MiscIsNewLook();
UINT WINAPI MiscPlatformKind();  // q7::PlatformKind
UINT WINAPI MiscCursorHeight();
UINT WINAPI MiscProcessorLevel();
// The path of a file beside a loaded module, in out; nonzero when the module is loaded.
BOOL WINAPI MiscFileBesideModule(char* scratch, const char* module, const char* fileName, char* out, UINT size);
// 0 when the library was loaded; its handle in module.
UINT WINAPI MiscLoadLibrary(const char* fileName, UINT flags, HMODULE* module);
void WINAPI MiscFreeLibrary(HMODULE module);
// Opens a file for reading (mode 1) or writing (mode 2); null on failure.
HANDLE WINAPI MiscOpenFile(const char* fileName, UINT mode);
void WINAPI MiscCloseFile(HANDLE file);

}  // extern "C"

}  // namespace q7
