// A small program on which the test driver is tested.
#include "base/win/clipboard.h"
#include "base/win/dialog.h"
#include "base/win/module.h"
#include "testing/tests/sample/ids.h"

namespace {

class Sample : public win::Dialog {
 public:
  Sample() : Dialog(win::ThisModule(), IDD_SAMPLE) {}

 private:
  void OnInit() override {
    // Each item carries its colour as its data, which the painting code reads back from the
    // selection.
    List(IDC_COLOURS).Add("Red", RGB(255, 0, 0));
    List(IDC_COLOURS).Add("Blue", RGB(0, 0, 255));
  }

  bool OnOk() override { return win::SetClipboardText(Hwnd(), Item(IDC_TEXT).Text()); }

  void OnCommand(int id, int code) override {
    if (id == IDM_COMPLAIN) MessageBoxA(Hwnd(), "Something is wrong.", "Sample", MB_OK);
    // A new selection shows only through a repaint, so the whole window is marked for one.
    if (id == IDC_COLOURS && code == LBN_SELCHANGE) InvalidateRect(Hwnd(), nullptr, TRUE);
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM, LPARAM) override {
    if (message != WM_PAINT) return std::nullopt;
    // The pixel at (2, 3) takes the selected colour, or 0, black, while nothing is selected. The
    // temporary PaintDc lasts until SetPixel has returned.
    SetPixel(win::PaintDc{Hwnd()}, 2, 3, static_cast<COLORREF>(List(IDC_COLOURS).SelectedData().value_or(0)));
    return 0;
  }
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, char*, int) { return static_cast<int>(Sample{}.RunModal(nullptr)); }
