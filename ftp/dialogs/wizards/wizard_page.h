// What the pages of both wizards share: the picture, the heading's font, and their buttons.
#pragma once

#include "ftp/dialogs/library_application.h"
#include "ftp/framework/property_sheet.h"

namespace ftp {

// The pictures of one kind of wizard: for displays of 256 colours and more, and for those of 16.
struct WizardPictures {
  int pictureId;
  int sixteenColourPictureId;
};

// Checks its controls on Next and on Back, not when it is left. The pages share the library's
// picture, palette and title font.
class CWizardPage : public CPropertyPage {
 public:
  CWizardPage(const WizardPictures& pictures, int templateId, DWORD buttons);

 protected:
  void OnSetActive() override { SetWizardButtons(buttons_); }
  bool OnKillActive() override { return true; }
  LRESULT OnWizardNext() override { return SaveControls() ? kNeighbourPage : kStayOnPage; }
  LRESULT OnWizardBack() override { return SaveControls() ? kNeighbourPage : kStayOnPage; }
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The directory wizard's fixed-pitch list font, made at the first call.
  HFONT ListFont() const;

 private:
  void MakeLook() const;
  RECT PictureArea() const;
  void Paint() const;
  bool RealizeColours() const;

  WizardPictures pictures_;
  DWORD buttons_;
};

}  // namespace ftp
