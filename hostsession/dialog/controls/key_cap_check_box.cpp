// "Q7checkbox32": the system's check box, or, with private style 0x200, a key cap that is down while checked.
#include <windows.h>

#include <algorithm>
#include <array>

#include "hostsession/dialog/base/control_factories.h"
#include "hostsession/dialog/base/control_object.h"
#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/controls/recoloured_bitmap.h"

namespace q7dlg {

namespace {

enum CheckStyle : DWORD { kStretched = 0x8, kKeyCaps = 0x200 };
// The order must match kKeyPictureNames, since SetStyle loads each picture by its position there;
// kKeyPictures is the count.
enum KeyPicture : size_t { kKeyDown, kKeyUp, kKeyDownPressed, kKeyUpPressed, kKeyDisabled, kKeyPictures };
constexpr std::array<const char*, kKeyPictures> kKeyPictureNames = {"KEYDOWN", "KEYUP", "KEYDOWNOFF", "KEYUPOFF",
                                                                    "KEYDIS"};
constexpr int kTextGap = 4;

class KeyCapCheckBox : public ControlObject {
 public:
  explicit KeyCapCheckBox(HWND window) : ControlObject(window, ControlType::CheckBox) {}
  ~KeyCapCheckBox() override { FreePictures(); }

  void OnCreate(const CREATESTRUCTA& creation) override {
    ControlObject::OnCreate(creation);
    CallBase(WM_SETTEXT, 0, LPARAM(displayText_.c_str()));
  }

  DWORD OwnStyleBits() const override { return kStretched | kKeyCaps; }

  void SetStyle(DWORD bits) override {
    // The old flag is read before the base class takes the new bits. The pictures are loaded when
    // the flag goes from clear to set, and setting it again keeps them.
    const bool had = StyleFlag(kKeyCaps);
    ControlObject::SetStyle(bits);
    if (!(bits & kKeyCaps) || had) return;
    // The check moves over from the system button, because Intercept answers BM_GETCHECK from
    // checked_ once key caps are on.
    checked_ = CallBase(BM_GETCHECK, 0, 0) == BST_CHECKED;
    FreePictures();
    for (size_t i = 0; i < kKeyPictures; ++i)
      pictures_[i] = LoadRecolouredBitmap(window_, ResourceModule(), kKeyPictureNames[i], true);
    // One missing picture is enough to leave keyCaps_ false, and the control then goes on as the
    // system's check box.
    keyCaps_ = std::all_of(pictures_.begin(), pictures_.end(), [](HBITMAP picture) { return picture != nullptr; });
    laidOut_ = false;
    InvalidateRect(window_, nullptr, TRUE);
  }

  // With key caps the control keeps the check and paints; the system button only sends its click.
  bool Intercept(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (!keyCaps_) return false;
    switch (message) {
      case BM_GETCHECK:
        result = checked_ ? BST_CHECKED : BST_UNCHECKED;
        return true;
      case BM_SETCHECK:
        // A value other than BST_CHECKED, the indeterminate state included, clears the check.
        checked_ = wParam == BST_CHECKED;
        InvalidateRect(window_, nullptr, FALSE);
        result = 0;
        return true;
      case WM_LBUTTONDOWN:
        pressed_ = true;
        SetFocus(window_);
        // The capture brings the button release here even when the pointer has left the control,
        // so pressed_ does not stay set.
        SetCapture(window_);
        InvalidateRect(window_, nullptr, FALSE);
        result = 0;
        return true;
      case WM_LBUTTONUP:
        if (pressed_) {
          pressed_ = false;
          ReleaseCapture();
          RECT client;
          GetClientRect(window_, &client);
          // Outside the client area coordinates can be negative: 0xFFFB is read as -5 through
          // short. A release out there leaves the check as it was.
          if (PtInRect(&client, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))})) Toggle();
          InvalidateRect(window_, nullptr, FALSE);
        }
        result = 0;
        return true;
      case WM_KEYDOWN:
        if (wParam != VK_SPACE) return false;
        // A held key repeats WM_KEYDOWN; spaceHeld_ lets the first one through, so the help is
        // shown once for each press.
        if (!spaceHeld_) {
          spaceHeld_ = true;
          ShowStatusHelp();
          InvalidateRect(window_, nullptr, FALSE);
        }
        result = 0;
        return true;
      case WM_KEYUP:
        if (wParam != VK_SPACE || !spaceHeld_) return false;
        spaceHeld_ = false;
        RemoveStatusHelp();
        Toggle();
        result = 0;
        return true;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
      case WM_ENABLE:
        InvalidateRect(window_, nullptr, FALSE);
        // The picture and the focus rectangle depend on these states, but the system button must
        // still see the message.
        return false;
      case WM_PAINT:
        result = Paint();
        return true;
    }
    return false;
  }

 private:
  void FreePictures() {
    for (HBITMAP& picture : pictures_) {
      if (picture) DeleteObject(picture);
      picture = nullptr;
    }
    // Clearing the flag with the bitmaps keeps Paint from selecting a deleted picture.
    keyCaps_ = false;
  }

  // The system button tells the parent of the click, as it would of its own.
  void Toggle() {
    // The state flips before the parent hears of it, so a parent that asks with BM_GETCHECK while
    // handling the click gets the new state.
    checked_ = !checked_;
    InvalidateRect(window_, nullptr, FALSE);
    if (parent_) SendMessageA(parent_, WM_COMMAND, MAKEWPARAM(id_, BN_CLICKED), LPARAM(window_));
  }

  // Width and height are taken separately: pictures of 20 by 16 and 18 by 22 give 20 by 22.
  SIZE Largest() const {
    SIZE largest{0, 0};
    for (HBITMAP picture : pictures_) {
      BITMAP size{};
      if (picture && GetObjectA(picture, sizeof size, &size)) {
        largest.cx = std::max<LONG>(largest.cx, size.bmWidth);
        largest.cy = std::max<LONG>(largest.cy, size.bmHeight);
      }
    }
    return largest;
  }

  // The control grows to hold its largest key cap once.
  void LayOut(const SIZE& largest) {
    if (laidOut_) return;
    // Marked before the resize, so that a paint caused by SetWindowPos does not resize again. With
    // pictures 16 high, a client area 12 high grows to 18, which leaves one pixel above and below.
    laidOut_ = true;
    RECT client;
    GetClientRect(window_, &client);
    if (client.bottom < largest.cy + 2)
      SetWindowPos(window_, nullptr, 0, 0, client.right, largest.cy + 2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  LRESULT Paint() {
    const SIZE largest = Largest();
    // The layout comes before BeginPaint, so the client rectangle read below already has the new
    // height.
    LayOut(largest);
    PAINTSTRUCT paint;
    const HDC target = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    const HDC dc = CreateCompatibleDC(target);
    // The canvas is made to match the target, since a fresh memory DC would give a monochrome
    // bitmap. The size is held to at least 1 by 1 for an empty client area.
    const HBITMAP canvas =
        CreateCompatibleBitmap(target, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
    const HGDIOBJ oldCanvas = SelectObject(dc, canvas);
    const GdiObjects& o = SharedObjects();
    FillRect(dc, &client, o.faceBrush ? o.faceBrush : GetSysColorBrush(COLOR_BTNFACE));
    const bool enabled = IsWindowEnabled(window_) != FALSE;
    const bool pressing = pressed_ || spaceHeld_;
    const size_t which = !enabled   ? kKeyDisabled
                         : checked_ ? (pressing ? kKeyDownPressed : kKeyDown)
                                    : (pressing ? kKeyUpPressed : kKeyUp);
    const HDC memory = CreateCompatibleDC(target);
    const HGDIOBJ oldPicture = SelectObject(memory, pictures_[which]);
    int textLeft = kTextGap;
    if (StyleFlag(kStretched)) {
      // A stretched key cap covers the whole client area, and no text is drawn with it.
      StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, largest.cx, largest.cy, SRCCOPY);
    } else {
      const int y = (client.bottom - largest.cy) / 2;
      BitBlt(dc, 0, y, largest.cx, largest.cy, memory, 0, 0, SRCCOPY);
      textLeft += largest.cx;
    }
    // The picture must leave the DC here, because a bitmap still selected into one cannot be
    // deleted by FreePictures.
    SelectObject(memory, oldPicture);
    DeleteDC(memory);
    char text[256] = "";
    CallBase(WM_GETTEXT, sizeof text, LPARAM(text));
    if (text[0] && !StyleFlag(kStretched)) {
      const HGDIOBJ oldFont = SelectObject(dc, font_ ? HGDIOBJ(font_) : GetStockObject(DEFAULT_GUI_FONT));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
      RECT area{textLeft, 0, client.right, client.bottom};
      DrawTextA(dc, text, -1, &area, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      if (GetFocus() == window_) {
        // DT_CALCRECT gives the size of the text but does not centre it, so that is done by hand:
        // a text 13 high in a client area 30 high gets 8 to 21, then 7 to 22 after the inflation.
        RECT measured = area;
        DrawTextA(dc, text, -1, &measured, DT_SINGLELINE | DT_CALCRECT);
        const int height = measured.bottom - measured.top;
        measured.top = (client.bottom - height) / 2;
        measured.bottom = measured.top + height;
        InflateRect(&measured, 1, 1);
        DrawFocusRect(dc, &measured);
      }
      SelectObject(dc, oldFont);
    }
    // The finished picture reaches the screen in one copy, so the steps of the drawing do not
    // flicker.
    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(dc);
    EndPaint(window_, &paint);
    return 0;
  }

  std::array<HBITMAP, kKeyPictures> pictures_{};
  bool keyCaps_ = false;
  bool checked_ = false;
  bool pressed_ = false;
  bool spaceHeld_ = false;
  bool laidOut_ = false;
};

}  // namespace

ControlObject* MakeCheckBox(HWND window) { return new KeyCapCheckBox(window); }

}  // namespace q7dlg
