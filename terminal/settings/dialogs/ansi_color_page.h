// The ANSI colour page of the display setup sheet: the 16 colours of the ANSI palette, changed live in the session.
// The sheet keeps what they were and puts it back on Cancel.
#pragma once

#include "terminal/companions/usek6x/property_sheet.h"
#include "terminal/settings/dialogs/color_sheet_state.h"

namespace terminal {

class AnsiColorPage : public usek::Page {
 public:
  AnsiColorPage(int number, ColorSnapshot& snapshot);

 private:
  void OnStart() override;
  void OnCommand(int id, int code) override;
  void OnDefaults(usek::DefaultsScope) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  int CellCount() const;
  void Select(int cell);
  void ShowSelected();
  void StoreTyped();
  void DrawCell(const DRAWITEMSTRUCT& item) const;
  void ShowScheme();
  void SaveColors();
  void OpenColors();
  // The cells and fields show the palette anew.
  void RefreshColors();

  ColorSnapshot& snapshot_;
  int selected_ = 0;
  bool showing_ = false;  // while the fields are being filled, their changes are not the user's
};

// The site's own ANSI colours where its sessions are of an ANSI type, else the standard ones.
void ResetAnsiColors(ColorSnapshot& snapshot);

}  // namespace terminal
