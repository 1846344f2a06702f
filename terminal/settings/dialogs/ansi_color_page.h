// The ANSI colour page of the display setup sheet: the 16 colours of the ANSI palette in the colour chooser, changed
// live in the session, with the colour documents and the scheme name. The sheet keeps what they were and puts it back
// on Cancel.
#pragma once

#include "terminal/companions/usek6x/property_sheet.h"
#include "terminal/settings/dialogs/color_chooser.h"
#include "terminal/settings/dialogs/color_sheet_state.h"

namespace terminal {

class AnsiColorPage : public usek::Page {
 public:
  AnsiColorPage(int number, ColorSnapshot& snapshot);

 private:
  void OnStart() override;
  void OnEnd() override;
  void OnCommand(int id, int code) override;
  void OnDefaults(usek::DefaultsScope) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  int CellCount() const;
  void ShowScheme();
  void SaveColors();
  void OpenColors();
  // The chooser shows the palette anew, without that counting as a change by hand.
  void RefreshColors();
  // A change by hand: the colours are no longer a scheme's.
  void AfterEdit(const ColorPalette& before);

  ColorSnapshot& snapshot_;
  ColorChooserPanel chooser_;
  bool loading_ = false;  // while the chooser takes colours that did not come from the user
};

// The site's own ANSI colours where its sessions are of an ANSI type, else the standard ones.
void ResetAnsiColors(ColorSnapshot& snapshot, HWND sheet);

}  // namespace terminal
