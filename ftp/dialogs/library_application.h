// The library's application object: its start, its end, and the objects that it keeps from the
// loading of the library to its unloading.
#pragma once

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

class CDialogsApplication {
 public:
  // Once, before the first export does its work: the language library, its resources and the event
  // reports. Not while the library is being loaded, since that may not load other libraries.
  bool InitInstance();
  // When the library is unloaded.
  int ExitInstance();

  WizardResources wizard;

 private:
  bool started_ = false;
};

CDialogsApplication& TheLibrary();

}  // namespace ftp
