// What the pages of both wizards share: the picture, the heading's font, and their buttons.
#pragma once

#include "ftp/dialogs/controls/dib_bitmap.h"
#include "ftp/framework/property_sheet.h"

namespace ftp {

// The picture and the fonts of one wizard, which its first page makes.
struct WizardLook {
  int pictureId;
  int sixteenColourPictureId;

  bool made = false;
  CDIBitmap picture{CDIBitmap::kSunken};
  win::Palette palette;
  win::Font titleFont;
  win::Font listFont;
};

// Checks its controls on Next and on Back, not when it is left.
class CWizardPage : public CPropertyPage {
 public:
  CWizardPage(WizardLook& look, int templateId, DWORD buttons);

 protected:
  void OnSetActive() override { SetWizardButtons(buttons_); }
  bool OnKillActive() override { return true; }
  LRESULT OnWizardNext() override { return SaveControls() ? kNeighbourPage : kStayOnPage; }
  LRESULT OnWizardBack() override { return SaveControls() ? kNeighbourPage : kStayOnPage; }
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  WizardLook& look_;

 private:
  void MakeLook() const;
  RECT PictureArea() const;
  void Paint() const;
  bool RealizeColours() const;

  DWORD buttons_;
};

}  // namespace ftp
