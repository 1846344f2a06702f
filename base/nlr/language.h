// Language libraries. A module keeps its English texts and dialogs itself, and takes them from a
// resource-only library "<prefix><language>.nlr" when there is one of its own version. Each program
// or DLL that links this code has its own choice, made once at start-up.
#pragma once

#include <windows.h>

#include <string>

namespace nlr {

// Always true: without a usable library the module's own resources serve.
bool InitLanguageResources(HMODULE module, const std::string& prefix);
void FreeLanguageResources();

// Where texts, menus and dialogs come from.
HMODULE GetResourceInstance();
// "en" when no language library is in use.
std::string GetLanguageCode();
// The module's file. This also knows the language library, which the system does not list as a module.
std::string GetModulePath(HMODULE module);

std::string GetNlrFolder(HMODULE module, const std::string& fileName);
bool LanguageVersionMatches(const std::string& libraryPath, const std::string& modulePath);
bool GetFileProductVersion(const std::string& path, DWORD& low, DWORD& high);

// Modeless dialogs from a template of `resources`. A menu id of 0 means none.
HWND CreateDialogFromResource(HMODULE instance, HMODULE resources, int dialogId, int menuId);
HWND CreateDialogFromResourceParam(HMODULE instance, HMODULE resources, int dialogId, int menuId, LPARAM value);
HWND CreateDialogFromResourceOwned(HMODULE instance, HMODULE resources, int dialogId, int menuId, HWND owner,
                                   DLGPROC procedure);

// On Japanese Windows, gives a window a font that can show Japanese.
void AdjustDialogFont(HWND window, bool grow);

}  // namespace nlr
