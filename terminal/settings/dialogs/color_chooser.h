// The colour chooser: the 16 colours of the palette as cells, a hue and saturation spectrum, a luminance bar, the new
// and the starting colour, and fields for red, green, blue, hue, saturation and luminance. The chosen cell's colour
// changes live in the terminal; OK keeps the changes and Cancel puts every colour back as it was.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "terminal/engine/window/palette.h"
#include "terminal/settings/dialogs/color_model/color_model.h"

namespace terminal {

// How the display shows colours, taken when the chooser opens.
enum class ColorDisplayMode { TrueColor = 0, FewColors = 1, Palette = 2 };
ColorDisplayMode GetColorDisplayMode();

// True when a colour was changed and accepted. `cell` is the colour number to start with.
bool ShowColorDialog(HWND owner, int cell);

class ChooserCore;

// The chooser's controls on a page that carries them, with their colour numbers in place of the dialog's own. Each
// change goes live into the palette in use; what the colours began with is the caller's to keep and put back.
class ColorChooserPanel {
 public:
  ColorChooserPanel();
  ~ColorChooserPanel();

  // `starting` are the colours shown as where the cells began.
  void Open(HWND host, int cell, const ColorPalette& starting);
  void Close();
  void OnCommand(int id, int code);
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool IsOpen() const { return core_ != nullptr; }
  // The palette was changed from outside.
  void Reload();
  // The colours as they are now become the ones that the cells began with.
  void Apply();
  // The cell being edited, which the next opening starts at.
  int Selected() const;

 private:
  std::unique_ptr<ChooserCore> core_;
  int selected_ = 0;
};

// Stores a colour of the palette in use; numbers above 15 change nothing.
void SetTerminalColorHls(int index, const HlsColor& color);
HlsColor GetCellColorHls(int index);

// Changes an entry of the program's palette, where it has one.
void SetAppPaletteEntry(int index, COLORREF color);

}  // namespace terminal
