// The ANSI colour page of the display setup sheet: the 16 colours of the ANSI palette, changed live in the session.
// The sheet keeps what they were and puts it back on Cancel.
#pragma once

#include "terminal/companions/usek6x/property_sheet.h"

namespace terminal {

class AnsiColorPage : public usek::Page {
 public:
  explicit AnsiColorPage(int number);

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

  int selected_ = 0;
  bool showing_ = false;  // while the fields are being filled, their changes are not the user's
};

}  // namespace terminal
