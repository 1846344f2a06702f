// The wrappers over the 3-D controls library. The framework draws its own look when the support library says so,
// and then the library is never loaded.
#include "hostsession/dialog/standard/ctl3d.h"

#include <type_traits>

#include "base/win/module.h"
#include "hostsession/companions/framework/misc/q7misc.h"

namespace q7dlg {

namespace {

// Keeps one table of entry points into an optional DLL and exposes them as exported wrappers that
// can be called whether or not the DLL is present. LoadCtl3d fills the table, the wrappers read it
// on each call, and ReleaseCtl3d empties it. A wrapper whose slot is null returns 0 or a null
// brush, so calls made before loading or after release do nothing.
struct Ctl3d {
  HMODULE module = nullptr;
  BOOL(WINAPI* registerApp)(HINSTANCE) = nullptr;
  BOOL(WINAPI* unregister)(HINSTANCE) = nullptr;
  BOOL(WINAPI* autoSubclass)(HINSTANCE) = nullptr;
  BOOL(WINAPI* colorChange)() = nullptr;
  BOOL(WINAPI* subclassDlg)(HWND, WORD) = nullptr;
  BOOL(WINAPI* subclassCtl)(HWND) = nullptr;
  HBRUSH(WINAPI* ctlColorEx)(UINT, WPARAM, LPARAM) = nullptr;
  BOOL(WINAPI* subclassDlgEx)(HWND, DWORD) = nullptr;
};

Ctl3d& Library() {
  static Ctl3d library;
  return library;
}

template <class Function>
void Bind(Function& slot, const char* name) {
  // The module is read from the shared table, so it must be stored there before the first Bind.
  slot = win::FindExport<std::remove_pointer_t<Function>>(Library().module, name);
}

constexpr WORD kAllControls = 0xFFFF;

}  // namespace

void LoadCtl3d() {
  // Returns before the error mode is touched, so there is nothing to restore on this path.
  if (q7::MiscIsNewLook()) return;
  const UINT mode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  Ctl3d& l = Library();
  if (q7::MiscLoadLibrary("ctl3d32.dll", 0, &l.module) == 0) {
    Bind(l.registerApp, "Ctl3dRegister");
    Bind(l.unregister, "Ctl3dUnregister");
    Bind(l.autoSubclass, "Ctl3dAutoSubclass");
    Bind(l.colorChange, "Ctl3dColorChange");
    Bind(l.subclassDlg, "Ctl3dSubclassDlg");
    Bind(l.subclassCtl, "Ctl3dSubclassCtl");
    Bind(l.ctlColorEx, "Ctl3dCtlColorEx");
    Bind(l.subclassDlgEx, "Ctl3dSubclassDlgEx");
    // Registration is the one required export. Without it the whole table is reset, so Ctl3dLoaded
    // reports false and no slot points into the freed module; any other slot may stay null by
    // itself.
    if (!l.registerApp) {
      q7::MiscFreeLibrary(l.module);
      l = Ctl3d{};
    }
  }
  SetErrorMode(mode);
}

void ReleaseCtl3d() {
  if (Library().module) q7::MiscFreeLibrary(Library().module);
  // Clearing the module along with the slots makes a second release harmless.
  Library() = Ctl3d{};
}

bool Ctl3dLoaded() { return Library().module != nullptr; }

extern "C" {

BOOL WINAPI q7_Ctl3dLoaded() { return Ctl3dLoaded(); }
BOOL WINAPI q7_Ctl3dRegister(HINSTANCE instance) { return Library().registerApp ? Library().registerApp(instance) : 0; }
BOOL WINAPI q7_Ctl3dUnregister(HINSTANCE instance) { return Library().unregister ? Library().unregister(instance) : 0; }
BOOL WINAPI q7_Ctl3dAutoSubclass(HINSTANCE instance) {
  return Library().autoSubclass ? Library().autoSubclass(instance) : 0;
}
BOOL WINAPI q7_Ctl3dSubclassCtl(HWND window) { return Library().subclassCtl ? Library().subclassCtl(window) : 0; }
BOOL WINAPI q7_Ctl3dSubclassDlg(HWND window) {
  // The caller passes no flags here, so all 16 bits are set; q7_Ctl3dSubclassDlgEx forwards the
  // caller's own.
  return Library().subclassDlg ? Library().subclassDlg(window, kAllControls) : 0;
}
BOOL WINAPI q7_Ctl3dSubclassDlgEx(HWND window, DWORD flags) {
  return Library().subclassDlgEx ? Library().subclassDlgEx(window, flags) : 0;
}
BOOL WINAPI q7_Ctl3dColorChange() { return Library().colorChange ? Library().colorChange() : 0; }
HBRUSH WINAPI q7_Ctl3dCtlColorEx(UINT message, WPARAM wParam, LPARAM lParam) {
  return Library().ctlColorEx ? Library().ctlColorEx(message, wParam, lParam) : nullptr;
}

}  // extern "C"

}  // namespace q7dlg
