/*
 * Loads the dialog-services library once and turns each of its exports into a member function that
 * can be called whether or not the export was found. The constructor fills the function pointers
 * by ordinal, and every wrapper tests its pointer before calling through it. Results of the
 * library are reduced here to the shell's own terms, such as bool.
 */
#include "hostsession/shell/core/dialog_library.h"

#include "base/win/module.h"

namespace hostsession::shell {
namespace {

// The library's exports are bound by their ordinals.
template <class Function>
void Bind(HMODULE library, Function*& function, WORD ordinal) {
  // MAKEINTRESOURCEA carries the ordinal in the low word of a name pointer, the form in which
  // GetProcAddress takes ordinals.
  function = win::FindExport<Function>(library, MAKEINTRESOURCEA(ordinal));
}

}  // namespace

// The signature is deduced from the member, and nothing compares it with the export. A wrong
// ordinal would therefore bind another function and call it with the wrong arguments.
DialogLibrary::DialogLibrary() : library_(win::LoadSuiteLibrary("q7dialog.dll")) {
  Bind(library_, newClient_, 23);          // newVDIALOGCLIENT
  Bind(library_, deleteClient_, 24);       // deleteVDIALOGCLIENT
  Bind(library_, startScreen_, 99);        // bmCreateStartScreen
  Bind(library_, checkPassword_, 95);      // checkUserPasswordDlg
  Bind(library_, closePrompt_, 93);        // browserClosePromptDlg
  Bind(library_, downloadPrompt_, 94);     // browserDownloadPromptDlg
  Bind(library_, ctl3dRegister_, 85);      // q7_Ctl3dRegister
  Bind(library_, ctl3dAutoSubclass_, 87);  // q7_Ctl3dAutoSubclass
  Bind(library_, ctl3dUnregister_, 86);    // q7_Ctl3dUnregister
  Bind(library_, ctl3dColorChange_, 91);   // q7_Ctl3dColorChange
  Bind(library_, sysColorChange_, 26);     // dlgSysColorChange
  Bind(library_, initFonts_, 103);         // initFonts
  Bind(library_, uninitFonts_, 104);       // uninitFonts
}

void* DialogLibrary::NewClient(DWORD instance, HWND mainWindow) const {
  return newClient_ ? newClient_(instance, mainWindow) : nullptr;
}

void DialogLibrary::DeleteClient(void* client) const {
  // NewClient can return null, so a null client is accepted and ignored.
  if (deleteClient_ && client) deleteClient_(client);
}

HWND DialogLibrary::CreateStartScreen(const char* bitmap, HWND parent) const {
  return startScreen_ ? startScreen_(bitmap, parent) : nullptr;
}

// A missing export counts as a password that did not match.
int DialogLibrary::CheckUserPassword(DWORD instance) const { return checkPassword_ ? checkPassword_(instance) : 0; }

bool DialogLibrary::BrowserClosePrompt(DWORD instance, HWND owner) const {
  // Only 1 means yes here, whereas the download prompt takes any nonzero result: a 2 would be
  // false here and true there.
  return closePrompt_ && closePrompt_(instance, owner) == 1;
}

bool DialogLibrary::BrowserDownloadPrompt(DWORD instance, HWND owner, const char* fileName) const {
  return downloadPrompt_ && downloadPrompt_(instance, owner, fileName) != 0;
}

void DialogLibrary::Ctl3dRegister(HINSTANCE instance) const {
  if (ctl3dRegister_) ctl3dRegister_(instance);
}

void DialogLibrary::Ctl3dAutoSubclass(HINSTANCE instance) const {
  if (ctl3dAutoSubclass_) ctl3dAutoSubclass_(instance);
}

void DialogLibrary::Ctl3dUnregister(HINSTANCE instance) const {
  if (ctl3dUnregister_) ctl3dUnregister_(instance);
}

void DialogLibrary::Ctl3dColorChange() const {
  if (ctl3dColorChange_) ctl3dColorChange_();
}

void DialogLibrary::SysColorChange(void* client) const {
  if (sysColorChange_ && client) sysColorChange_(client);
}

bool DialogLibrary::InitFonts(DWORD instance, HWND owner) const {
  // Without the library there are no fonts of the suite to add, which is no failure.
  return !initFonts_ || initFonts_(instance, owner) == 1;
}

void DialogLibrary::UninitFonts() const {
  if (uninitFonts_) uninitFonts_();
}

}  // namespace hostsession::shell
