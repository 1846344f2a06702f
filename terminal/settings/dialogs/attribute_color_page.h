// The attribute colour page of the display setup sheet: the colours of each combination of blink, reverse, underline
// and bold, chosen from a list or from a sample screen and given from two colour pickers, and the display options
// that go with them. Every change shows in the terminal at once; the sheet's snapshot undoes it on Cancel.
#pragma once

#include <array>
#include <span>

#include "terminal/companions/usek6x/property_sheet.h"
#include "terminal/settings/dialogs/color_controls.h"
#include "terminal/settings/dialogs/color_sheet_state.h"

namespace terminal {

// One text of the sample screen: the combination it shows and where.
struct SampleItem {
  int combination;
  int column;  // 0 left, 1 right
  int row;
  UINT text;
};

// The items of the list in force: all 16 combinations, or the 6 basic ones; `bright` for the terminal types whose
// bold is a colour of its own.
std::span<const SampleItem> SampleItems(bool all, bool bright);

// The colours and options go back to the site's or the built-in ones, except the options that the site has locked.
void ResetAttributeColors(ColorSnapshot& snapshot, HWND sheet);

class AttributeColorPage : public usek::Page, SampleScreenClient {
 public:
  // The snapshot belongs to the sheet; a reset or a change by hand updates its scheme name.
  AttributeColorPage(int number, ColorSnapshot& snapshot);

 private:
  void OnStart() override;
  void OnEnd() override;
  void OnCommand(int id, int code) override;
  void OnDefaults(usek::DefaultsScope scope) override;
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  void PaintSampleScreen(HWND sample, HDC dc) override;
  void SampleClicked(POINT at) override;
  void SampleKey(UINT key) override;

  std::span<const SampleItem> Items() const;
  const SampleItem& Selected() const;
  void FillList();
  void SelectSampleAttribute(int item);
  void ShowPickers();
  void SyncAttributeOptionBoxes();
  void ShowScheme();
  void ColorPicked(int picker, int color);
  void RestartBlinking();
  void StopBlinking();
  void SetFlag(unsigned flag, bool on);
  void AfterColorsLoaded();
  void RepaintItems(CellAttributes attribute);
  void RepaintSample();

  // Painting of the sample screen.
  RECT GetSampleTextArea(HWND sample, HDC dc) const;
  void PaintSampleWindowFrame(HWND sample, HDC dc, const RECT& client) const;
  void PaintSampleAttributes(HDC dc, const RECT& area, CellAttributes only);
  void PaintSampleFrame(HWND sample, HDC dc, const RECT& area) const;
  void OutlineItem(HDC dc, int item, COLORREF color) const;
  COLORREF SampleBackground() const;

  ColorSnapshot& snapshot_;
  int selected_ = 0;
  int blinkPhase_ = 0;  // 1 while blinking text is hidden
  int widest_ = 0;      // of the basic items, in characters
  std::array<RECT, kPaletteSize> itemRects_{};
};

}  // namespace terminal
