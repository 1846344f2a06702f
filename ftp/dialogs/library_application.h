// The library's application object: its start, its end, and the objects that it keeps from the
// loading of the library to its unloading.
#pragma once

#include <windows.h>

#include <span>

#include "ftp/dialogs/controls/dib_bitmap.h"

namespace ftp {

// What all wizard pages of the library share. The title font lives while a wizard page window does;
// the picture and its palette until the library is unloaded, made again by the first page of each
// wizard.
struct WizardResources {
  win::Font titleFont;
  CDIBitmap picture{CDIBitmap::kSunken};
  win::Palette palette;
  int livePages = 0;
  // The directory wizard's, made by its first page and kept while the library is loaded.
  win::Font listFont;
  bool listFontMade = false;
};

// A COM class that the library serves: its class id and the factory that makes its objects.
struct ClassFactoryEntry {
  const CLSID* clsid;
  HRESULT (*getFactory)(REFIID iid, void** out);
};

class CDialogsApplication {
 public:
  // Once, before the first export does its work: the language library, its resources and the event
  // reports. Not while the library is being loaded, since that may not load other libraries.
  bool InitInstance();
  // When the library is unloaded.
  int ExitInstance();

  // The factory of a registered class; CLASS_E_CLASSNOTAVAILABLE for any other class id.
  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out) const;
  // S_OK while no object of the library lives and no server lock is held, else S_FALSE.
  HRESULT CanUnloadNow() const;

  WizardResources wizard;

 private:
  // Makes every class of the library available to DllGetClassObject.
  void RegisterClassFactories();

  bool started_ = false;
  std::span<const ClassFactoryEntry> registered_;
};

CDialogsApplication& TheLibrary();

}  // namespace ftp
