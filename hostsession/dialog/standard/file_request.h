// The record through which callers ask the file dialogs for a name. It crosses the library's boundary by address,
// so its fields keep their order and have no gaps.
#pragma once

#include <windows.h>

namespace q7dlg {

#pragma pack(push, 1)
struct FileRequest {
  DWORD classCode;
  DWORD saveResult;
  char fileName[MAX_PATH];
  WORD unused;
  DWORD settingsFileType;
  DWORD displayChoice;
  DWORD box350Clear;
  DWORD scopeChoice;
  DWORD options[9];
  char* argumentText;
  DWORD handedThrough;  // given to the dialog unchanged; 32 bits in both builds, as callers lay the record out
};
#pragma pack(pop)

}  // namespace q7dlg
