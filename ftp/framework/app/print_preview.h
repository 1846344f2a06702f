// The print preview: one page as the printer chosen last, or else the default one, would print it,
// in a window of its own over the program's, with buttons to print the page and to close the view.
#pragma once

#include <functional>
#include <string>

#include "base/win/window.h"

namespace ftp {

enum PreviewControl : int { kPreviewPrint = 101, kPreviewClose = 102 };

class PrintPreview final : public win::Window {
 public:
  // Paints the page in the screen's units, as PrintPage lets it paint on paper.
  using Draw = std::function<void(HDC)>;

  // The owner stays disabled while the preview is open. `print` runs after the preview has closed
  // for the Print button. False when the window could not be made.
  static bool Open(HWND owner, Draw draw, std::function<void()> print);

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage() override { delete this; }

 private:
  PrintPreview(HWND owner, Draw draw, std::function<void()> print);
  void MeasurePaper();
  void Layout() const;
  void Paint(HDC dc) const;
  RECT PageRect() const;
  void Close();

  HWND owner_;
  Draw draw_;
  std::function<void()> print_;
  HWND printButton_ = nullptr;
  HWND closeButton_ = nullptr;
  // In screen pixels at the page's real size: the sheet, and the corner of what the printer reaches.
  SIZE paper_{};
  POINT printable_{};
};

}  // namespace ftp
