// The dialog-services library as the shell uses it: its exports, found by ordinal when the library is loaded.
#pragma once

#include <windows.h>

#include "base/win/handles.h"

namespace hostsession::shell {

class DialogLibrary {
 public:
  // Empty when the library is not beside the program; every call then gives its failure value.
  DialogLibrary();

  void* NewClient(DWORD instance, HWND mainWindow) const;
  void DeleteClient(void* client) const;
  HWND CreateStartScreen(const char* bitmap, HWND parent) const;
  // 1 equal, 0 not or cancelled.
  int CheckUserPassword(DWORD instance) const;
  bool BrowserClosePrompt(DWORD instance, HWND owner) const;
  bool BrowserDownloadPrompt(DWORD instance, HWND owner, const char* fileName) const;
  void Ctl3dRegister(HINSTANCE instance) const;
  void Ctl3dAutoSubclass(HINSTANCE instance) const;
  void Ctl3dUnregister(HINSTANCE instance) const;
  void Ctl3dColorChange() const;
  void SysColorChange(void* client) const;
  bool InitFonts(DWORD instance, HWND owner) const;
  void UninitFonts() const;

 private:
  win::Library library_;
  void*(WINAPI* newClient_)(DWORD, HWND) = nullptr;
  void(WINAPI* deleteClient_)(void*) = nullptr;
  HWND(WINAPI* startScreen_)(const char*, HWND) = nullptr;
  int(WINAPI* checkPassword_)(DWORD) = nullptr;
  int(WINAPI* closePrompt_)(DWORD, HWND) = nullptr;
  int(WINAPI* downloadPrompt_)(DWORD, HWND, const char*) = nullptr;
  int(WINAPI* ctl3dRegister_)(HINSTANCE) = nullptr;
  int(WINAPI* ctl3dAutoSubclass_)(HINSTANCE) = nullptr;
  int(WINAPI* ctl3dUnregister_)(HINSTANCE) = nullptr;
  int(WINAPI* ctl3dColorChange_)() = nullptr;
  void(WINAPI* sysColorChange_)(void*) = nullptr;
  int(WINAPI* initFonts_)(DWORD, HWND) = nullptr;
  int(WINAPI* uninitFonts_)() = nullptr;
};

}  // namespace hostsession::shell
