// "Q7button32": a push button that draws itself, with an image pair for the enabled and the disabled state, a
// picture mode of whole-button pictures, a split mode whose halves act as two buttons, and radio-group buttons.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/dialog/base/control_factories.h"
#include "hostsession/dialog/base/control_object.h"
#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/controls/recoloured_bitmap.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

enum ButtonStyle : DWORD { kCentred = 0x4, kStretched = 0x8, kSplit = 0x800, kUpDown = 0x2000, kRadioGroup = 0x40000 };
enum Picture : int { kPressedPicture, kUpPicture, kPressedFocusPicture, kUpFocusPicture, kDisabledPicture };
enum Side : int { kNone = 0, kLeft = 1, kRight = 2 };
constexpr int kCaptionGap = 5;
// A caption without an image starts this much closer to where the image would have ended.
constexpr int kNoImageGap = kCaptionGap - 3;
// Without the centred style the image sits inside the classic frame's outline and its two lines.
constexpr int kImageOffset = 3;
// Bit 30 of a key message: the key was already down, so the message is a repeat.
constexpr LPARAM kKeyWasDown = 0x40000000;
// The arrows of the up/down split: half the button less these margins, and the triangle inside.
constexpr int kArrowMarginX = 5;
constexpr int kArrowMarginY = 6;
constexpr int kArrowWidth = 7;
constexpr int kArrowHeight = 4;
constexpr int kGroupStarts[] = {398, 394, 390, 380};
constexpr int kLargeGroupStart = 380;
constexpr int kLargeGroupMembers = 6;
constexpr int kGroupMembers = 4;

struct ImagePair {
  HBITMAP image = nullptr;
  HBITMAP mask = nullptr;
};

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

void Enlarge(SIZE& size, HBITMAP bitmap) {
  const SIZE added = BitmapSize(bitmap);
  size = {std::max(size.cx, added.cx), std::max(size.cy, added.cy)};
}

void DrawPair(HDC dc, const ImagePair& pair, int x, int y) {
  const SIZE size = BitmapSize(pair.image ? pair.image : pair.mask);
  if (!size.cx) return;
  const HDC memory = CreateCompatibleDC(dc);
  if (pair.mask) {
    const HGDIOBJ before = SelectObject(memory, pair.mask);
    BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, SRCAND);
    if (pair.image) {
      SelectObject(memory, pair.image);
      BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, SRCPAINT);
    }
    SelectObject(memory, before);
  } else {
    const HGDIOBJ before = SelectObject(memory, pair.image);
    BitBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, SRCCOPY);
    SelectObject(memory, before);
  }
  DeleteDC(memory);
}

}  // namespace

class PushButton : public ControlObject {
 public:
  // Image and caption start centred together.
  explicit PushButton(HWND window) : ControlObject(window, ControlType::Button) { privateStyle_ |= kCentred; }
  ~PushButton() override {
    if (memory_) {
      SelectObject(memory_, previousBitmap_);
      DeleteDC(memory_);
    }
    if (offScreen_) DeleteObject(offScreen_);
    for (HBITMAP picture : pictures_) {
      if (picture) DeleteObject(picture);
    }
    for (HBITMAP arrow : arrows_) {
      if (arrow) DeleteObject(arrow);
    }
  }

  DWORD OwnStyleBits() const override { return kCentred | kStretched | kSplit | kUpDown | kRadioGroup; }

  // The up/down split is a split, and a stretched picture is centred.
  void SetStyle(DWORD bits) override {
    if (bits & kUpDown) bits |= kSplit;
    if (bits & kStretched) bits |= kCentred;
    ControlObject::SetStyle(bits);
  }

  void SetElement(int kind, LPARAM value) override {
    const auto bitmap = HBITMAP(value);
    switch (kind) {
      case 0:
        pictures_[kPressedPicture] = bitmap;
        break;
      case 5:
        enabled_pair_.image = bitmap;
        break;
      case 6:
        enabled_pair_.mask = bitmap;
        break;
      case 7:
        disabled_pair_.image = bitmap;
        break;
      case 8:
        disabled_pair_.mask = bitmap;
        break;
      default:
        if (kind >= 16 && kind <= 23) {
          ImagePair& pair = halves_[(kind - 16) / 4][((kind - 16) / 2) % 2];
          ((kind - 16) % 2 ? pair.mask : pair.image) = bitmap;
          break;
        }
        ControlObject::SetElement(kind, value);
        return;
    }
    if (kind != 0) Enlarge(imageSize_, bitmap);
    Enlarge(pictureSize_, pictures_[kPressedPicture]);
    InvalidateRect(window_, nullptr, FALSE);
  }

  // Resource pictures: 0 pressed, 1 up, 4 up with focus, 5 pressed with focus, 6 disabled.
  void CreateBitmap(LPARAM module, LPARAM kind, LPARAM name) override {
    static constexpr int kSlots[] = {kPressedPicture,      kUpPicture,      -1, -1, kUpFocusPicture,
                                     kPressedFocusPicture, kDisabledPicture};
    if (kind < 0 || kind > 6 || kSlots[kind] < 0) return;
    const HBITMAP bitmap = LoadRecoloured(HMODULE(module), reinterpret_cast<const char*>(name));
    if (!bitmap) return;
    HBITMAP& slot = pictures_[kSlots[kind]];
    if (slot) DeleteObject(slot);
    slot = bitmap;
    Enlarge(pictureSize_, bitmap);
    if (kSlots[kind] == kUpPicture) Enlarge(imageSize_, bitmap);
    InvalidateRect(window_, nullptr, FALSE);
  }

  void EnableSplitRight(BOOL flag) override { EnableHalf(1, flag != FALSE); }
  void EnableSplitLeft(BOOL flag) override { EnableHalf(0, flag != FALSE); }
  LRESULT IsSplitRightEnabled() override { return halfEnabled_[1]; }
  LRESULT IsSplitLeftEnabled() override { return halfEnabled_[0]; }

  LRESULT GetClickSide(LPARAM point) override {
    if (!point) return lastSide_;
    POINT at = *reinterpret_cast<const POINT*>(point);
    if (parent_) MapWindowPoints(parent_, window_, &at, 1);
    return SideOf(at);
  }

  void Press() override {
    PostMessageA(window_, WM_KEYDOWN, VK_SPACE, 0);
    PostMessageA(window_, WM_KEYUP, VK_SPACE, 0xC0000001);
  }

  void SetCheck(int state) override {
    checked_ = state;
    InvalidateRect(window_, nullptr, TRUE);
  }

  LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (StyleFlag(kSplit)) {
      const int side = SideOf(POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
      if (side == kNone || !halfEnabled_[side - 1]) return 0;
      pressedSide_ = underMouse_ = side;
    }
    return ControlObject::OnLButtonDown(message, wParam, lParam);
  }

  // The side under the mouse at the release is the clicked one; a disabled half gives no click. The parent hears of
  // a radio-group button's click with the group already checked.
  LRESULT OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam) override {
    const POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
    if (StyleFlag(kSplit) && pressedSide_ != kNone) {
      lastSide_ = SideOf(point);
      // The system button clicks only while it is pushed.
      if (lastSide_ != kNone && !halfEnabled_[lastSide_ - 1]) CallBase(BM_SETSTATE, FALSE, 0);
    }
    pressedSide_ = kNone;
    const bool held = buttonHeld_;
    if (StyleFlag(kRadioGroup)) CheckGroup();
    RECT client;
    GetClientRect(window_, &client);
    const bool inside = PtInRect(&client, point) != FALSE;
    const LRESULT result = ControlObject::OnLButtonUp(message, wParam, lParam);
    // The system button clicks only when released over it; a radio-group button clicks wherever it is released.
    if (StyleFlag(kRadioGroup) && held && !inside) NotifyParent(BN_CLICKED);
    return result;
  }

  // While the mouse is held on a split button, the half under it is the pressed one.
  bool OnMouseMove(LPARAM position) override {
    if (StyleFlag(kSplit) && pressedSide_ != kNone) {
      int side = SideOf(POINT{short(LOWORD(position)), short(HIWORD(position))});
      if (side != kNone && !halfEnabled_[side - 1]) side = kNone;
      if (side != underMouse_) {
        underMouse_ = side;
        InvalidateRect(window_, nullptr, FALSE);
      }
    }
    return ControlObject::OnMouseMove(position);
  }

  // A split button's halves are pressed with two arrow keys, and clicked when the key is released.
  LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam) override {
    const int side = ArrowSide(wParam);
    if (side == kNone) return ControlObject::OnKeyDown(message, wParam, lParam);
    const bool repeated = (lParam & kKeyWasDown) != 0;
    if (!repeated && halfEnabled_[side - 1] && keyboardSide_ != side) {
      keyboardSide_ = side;
      InvalidateRect(window_, nullptr, FALSE);
    }
    return 0;
  }

  LRESULT OnKeyUp(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (const int side = ArrowSide(wParam); side != kNone) {
      if (keyboardSide_ != side) return 0;
      keyboardSide_ = kNone;
      lastSide_ = side;
      InvalidateRect(window_, nullptr, FALSE);
      NotifyParent(BN_CLICKED);
      return 0;
    }
    if (wParam == VK_SPACE && StyleFlag(kRadioGroup) && (CallBase(BM_GETSTATE, 0, 0) & BST_PUSHED)) CheckGroup();
    return ControlObject::OnKeyUp(message, wParam, lParam);
  }

  // The members of a radio group are enabled and disabled together.
  void OnEnable(bool enabled) override {
    ControlObject::OnEnable(enabled);
    if (!StyleFlag(kRadioGroup)) return;
    const Group group = GroupOf(id_);
    for (int id = group.first; id < group.first + group.members; ++id) {
      const HWND member = GetDlgItem(parent_, id);
      if (!member) break;
      if (member != window_) EnableWindow(member, enabled);
    }
  }

  // Everything is drawn off screen and copied at once; without the memory context or its bitmap nothing is painted.
  LRESULT OnPaint(UINT, WPARAM, LPARAM) override {
    PAINTSTRUCT paint;
    const HDC target = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    if (StyleFlag(kUpDown) && !arrows_[0]) BuildArrows(target, client);
    if (MakeOffScreen(target, client)) {
      Draw(memory_, client);
      BitBlt(target, 0, 0, client.right, client.bottom, memory_, 0, 0, SRCCOPY);
    }
    EndPaint(window_, &paint);
    return 0;
  }

  LRESULT OnSetText(UINT message, WPARAM wParam, const char* text) override {
    const LRESULT result = ControlObject::OnSetText(message, wParam, text);
    InvalidateRect(window_, nullptr, FALSE);
    return result;
  }

  // The system button repaints itself on these; the control paints instead.
  bool Intercept(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    // The focused button is the one Enter presses; the default-button style of the system button plays no part.
    if (message == WM_GETDLGCODE) {
      result = StyleFlag(kSplit)       ? DLGC_WANTARROWS
               : GetFocus() == window_ ? DLGC_BUTTON | DLGC_DEFPUSHBUTTON
                                       : DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return true;
    }
    // A push button of the system keeps no check; the control keeps it for radio-group buttons.
    if (message == BM_GETCHECK) {
      result = checked_;
      return true;
    }
    if (message == BM_SETCHECK) {
      checked_ = int(wParam);
      InvalidateRect(window_, nullptr, TRUE);
      result = 0;
      return true;
    }
    if (message == BM_SETSTATE || message == BM_SETSTYLE || message == WM_SETFOCUS || message == WM_KILLFOCUS) {
      result = CallWindowProcA(baseProcedure_, window_, WM_SETREDRAW, FALSE, 0);
      result = CallBase(message, wParam, lParam);
      CallWindowProcA(baseProcedure_, window_, WM_SETREDRAW, TRUE, 0);
      InvalidateRect(window_, nullptr, FALSE);
      return true;
    }
    return false;
  }

 private:
  // The memory context and a bitmap of the button's size, made at the first paint and again when the size changes.
  bool MakeOffScreen(HDC target, const RECT& client) {
    const SIZE size{std::max(1L, client.right), std::max(1L, client.bottom)};
    if (!memory_) {
      memory_ = CreateCompatibleDC(target);
      if (!memory_) return false;
    }
    if (offScreen_ && offScreenSize_.cx == size.cx && offScreenSize_.cy == size.cy) return true;
    const HBITMAP bitmap = CreateCompatibleBitmap(target, size.cx, size.cy);
    if (!bitmap) return false;
    const HGDIOBJ before = SelectObject(memory_, bitmap);
    if (offScreen_) {
      DeleteObject(offScreen_);
    } else {
      previousBitmap_ = before;
    }
    offScreen_ = bitmap;
    offScreenSize_ = size;
    return true;
  }

  HBITMAP LoadRecoloured(HMODULE module, const char* name) const {
    return LoadRecolouredBitmap(window_, module, name, !StyleFlag(kRadioGroup));
  }

  // Four arrows of half the button's size, on the button face: up and down, each enabled and etched for disabled.
  void BuildArrows(HDC target, const RECT& client) {
    const int width = client.right / 2 - kArrowMarginX;
    const int height = client.bottom - kArrowMarginY;
    if (width < kArrowWidth || height < kArrowHeight) return;
    const HDC dc = CreateCompatibleDC(target);
    for (int arrow = 0; arrow < 4; ++arrow) {
      const bool up = arrow < 2;
      const bool disabled = arrow % 2 != 0;
      arrows_[arrow] = CreateCompatibleBitmap(target, width, height);
      if (!arrows_[arrow]) continue;
      const HGDIOBJ before = SelectObject(dc, arrows_[arrow]);
      const RECT all{0, 0, width, height};
      FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
      const int left = (width - kArrowWidth) / 2;
      const int top = (height - kArrowHeight) / 2;
      if (disabled) DrawArrow(dc, left + 1, top + 1, up, GetSysColor(COLOR_BTNHIGHLIGHT));
      DrawArrow(dc, left, top, up, GetSysColor(disabled ? COLOR_BTNSHADOW : COLOR_BTNTEXT));
      SelectObject(dc, before);
    }
    DeleteDC(dc);
  }

  // A triangle kArrowWidth wide at the base, rows of 1, 3, 5 and 7 pixels.
  static void DrawArrow(HDC dc, int left, int top, bool up, COLORREF colour) {
    const HBRUSH brush = CreateSolidBrush(colour);
    for (int row = 0; row < kArrowHeight; ++row) {
      const int inset = up ? kArrowHeight - 1 - row : row;
      const RECT line{left + inset, top + row, left + kArrowWidth - inset, top + row + 1};
      FillRect(dc, &line, brush);
    }
    DeleteObject(brush);
  }

  // The half that an arrow key presses on a split button; none for another key or button.
  int ArrowSide(WPARAM key) const {
    if (!StyleFlag(kSplit)) return kNone;
    const bool upDown = StyleFlag(kUpDown);
    if (key == (upDown ? VK_UP : VK_LEFT)) return kLeft;
    if (key == (upDown ? VK_DOWN : VK_RIGHT)) return kRight;
    return kNone;
  }

  int SideOf(POINT point) const {
    RECT client;
    GetClientRect(window_, &client);
    if (!PtInRect(&client, point)) return kNone;
    return point.x < Middle(client) ? kLeft : kRight;
  }

  // Where the halves meet: one pixel further right while the button has the focus.
  int Middle(const RECT& client) const { return client.right / 2 + (GetFocus() == window_ ? 1 : 0); }

  void EnableHalf(int half, bool enable) {
    if (halfEnabled_[half] == enable) return;
    halfEnabled_[half] = enable;
    EnableWindow(window_, halfEnabled_[0] || halfEnabled_[1]);
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }

  struct Group {
    int first;
    int members;
  };

  // The group of the largest start not above the id; a button below every start is a group of its own.
  static Group GroupOf(int id) {
    const auto start = std::ranges::find_if(kGroupStarts, [id](int first) { return first <= id; });
    if (start == std::end(kGroupStarts)) return {id, 1};
    return {*start, *start == kLargeGroupStart ? kLargeGroupMembers : kGroupMembers};
  }

  void CheckGroup() {
    const auto [first, members] = GroupOf(id_);
    for (int id = first; id < first + members; ++id) {
      const HWND member = GetDlgItem(parent_, id);
      if (!member) break;
      SendMessageA(member, BM_SETCHECK, id == id_ ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }

  void DrawFrame3d(HDC dc, RECT rect, bool pressed, bool flat) const {
    if (flat) return;
    if (q7::MiscIsNewLook()) {
      DrawEdge(dc, &rect, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
      return;
    }
    const HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    if (StyleFlag(kRadioGroup)) {
      Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    } else {
      RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, 2, 2);
    }
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    // Two lit lines along the top and left and two shaded ones along the bottom and right, swapped when pressed.
    const HBRUSH light = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
    const HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
    for (int line = 0; line < 2; ++line) {
      InflateRect(&rect, -1, -1);
      const RECT top{rect.left, rect.top, rect.right, rect.top + 1};
      const RECT left{rect.left, rect.top, rect.left + 1, rect.bottom};
      const RECT bottom{rect.left, rect.bottom - 1, rect.right, rect.bottom};
      const RECT right{rect.right - 1, rect.top, rect.right, rect.bottom};
      FillRect(dc, &top, pressed ? shadow : light);
      FillRect(dc, &left, pressed ? shadow : light);
      FillRect(dc, &bottom, pressed ? light : shadow);
      FillRect(dc, &right, pressed ? light : shadow);
    }
  }

  void DrawPicture(HDC dc, const RECT& client, HBITMAP picture) const {
    const SIZE size = BitmapSize(picture);
    const HDC memory = CreateCompatibleDC(dc);
    const HGDIOBJ before = SelectObject(memory, picture);
    if (StyleFlag(kStretched)) {
      StretchBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, size.cx, size.cy, SRCCOPY);
    } else {
      // Every picture takes the place of the largest one, centred in the button.
      BitBlt(dc, (client.right - pictureSize_.cx) / 2, (client.bottom - pictureSize_.cy) / 2, size.cx, size.cy, memory,
             0, 0, SRCCOPY);
    }
    SelectObject(memory, before);
    DeleteDC(memory);
  }

  // One-pixel lines of the shared dotted brush; the four corner pixels stay as the face shows them.
  static void DrawFocusFrame(HDC dc, const RECT& frame) {
    const HBRUSH dotted = SharedObjects().checkerBrush;
    if (!dotted) {
      DrawFocusRect(dc, &frame);
      return;
    }
    const RECT lines[] = {{frame.left + 1, frame.top, frame.right - 1, frame.top + 1},
                          {frame.left + 1, frame.bottom - 1, frame.right - 1, frame.bottom},
                          {frame.left, frame.top + 1, frame.left + 1, frame.bottom - 1},
                          {frame.right - 1, frame.top + 1, frame.right, frame.bottom - 1}};
    for (const RECT& line : lines) FillRect(dc, &line, dotted);
  }

  void Draw(HDC dc, const RECT& client) {
    q7::MiscNoteDrawing();
    const bool enabled = IsWindowEnabled(window_) != FALSE;
    const bool focused = GetFocus() == window_;
    const bool pressed =
        StyleFlag(kRadioGroup) ? checked_ == BST_CHECKED : (CallBase(BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
    const GdiObjects& o = SharedObjects();
    FillRect(dc, &client,
             pressed && StyleFlag(kRadioGroup) && o.checkerBrush ? o.checkerBrush : GetSysColorBrush(COLOR_BTNFACE));
    const bool pictureMode = std::ranges::all_of(pictures_, [](HBITMAP p) { return p != nullptr; });
    if (pictureMode) {
      DrawPicture(dc, client,
                  !enabled  ? pictures_[kDisabledPicture]
                  : pressed ? pictures_[focused ? kPressedFocusPicture : kPressedPicture]
                            : pictures_[focused ? kUpFocusPicture : kUpPicture]);
    } else if (StyleFlag(kSplit)) {
      const int middle = Middle(client);
      for (int half = 0; half < 2; ++half) {
        RECT part{half ? middle : 0, 0, half ? client.right : middle, client.bottom};
        const bool down = (pressed && underMouse_ == half + 1) || keyboardSide_ == half + 1;
        DrawFrame3d(dc, part, down, !halfEnabled_[half]);
        const int state = halfEnabled_[half] ? 0 : 1;
        ImagePair pair = halves_[half][state];
        // The up/down style draws its own arrows where no image was given.
        if (!pair.image && !pair.mask) pair.image = arrows_[half * 2 + state];
        const SIZE size = BitmapSize(pair.image ? pair.image : pair.mask);
        DrawPair(dc, pair, part.left + (part.right - part.left - size.cx) / 2 + (down ? 1 : 0),
                 (part.bottom - size.cy) / 2 + (down ? 1 : 0));
      }
    } else {
      DrawFrame3d(dc, client, pressed, false);
    }
    // A radio-group button shows its up or pressed picture, or the disabled one, as it is, and no image pair.
    if (!pictureMode && StyleFlag(kRadioGroup)) {
      const HBITMAP picture = !enabled  ? pictures_[kDisabledPicture]
                              : pressed ? pictures_[kPressedPicture]
                                        : pictures_[kUpPicture];
      if (picture) {
        DrawPair(dc, {picture, nullptr}, (client.right - BitmapSize(picture).cx) / 2,
                 (client.bottom - BitmapSize(picture).cy) / 2);
      }
    }
    const ImagePair& pair = enabled ? enabled_pair_ : disabled_pair_;
    const SIZE image = BitmapSize(pair.image ? pair.image : pair.mask);
    const HGDIOBJ font = SelectObject(dc, font_ ? HGDIOBJ(font_) : GetStockObject(DEFAULT_GUI_FONT));
    SIZE caption{};
    GetTextExtentPoint32A(dc, displayText_.c_str(), int(displayText_.size()), &caption);
    const int shift = pressed ? 1 : 0;
    // The layout takes the largest image set, so that images of either state sit in one place.
    const int imageWidth = image.cx ? std::max(image.cx, imageSize_.cx) : 0;
    int imageX = (client.right - imageWidth) / 2 + shift;
    if (!displayText_.empty() && StyleFlag(kCentred)) {
      imageX = (client.right - caption.cx - imageWidth - kCaptionGap) / 2 + shift;
    } else if (!StyleFlag(kCentred)) {
      // The window's right alignment puts the image at the right edge; otherwise it sits at the image offset.
      imageX = (windowStyle_ & BS_CENTER) == BS_RIGHT ? client.right - kImageOffset - imageWidth : kImageOffset;
      imageX += shift;
    }
    const int textX = imageX + (imageWidth ? imageWidth + kCaptionGap : kNoImageGap);
    if (!pictureMode && !StyleFlag(kSplit) && !StyleFlag(kRadioGroup)) {
      DrawPair(dc, pair, imageX, (client.bottom - image.cy) / 2 + shift);
    }
    if (!displayText_.empty()) {
      COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
      if (grey == GetSysColor(COLOR_BTNFACE))
        grey = grey == RGB(128, 128, 128) ? RGB(192, 192, 192) : RGB(128, 128, 128);
      SetTextColor(dc, enabled ? GetSysColor(COLOR_BTNTEXT) : grey);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetBkMode(dc, TRANSPARENT);
      const int textY = (client.bottom - caption.cy) / 2 + shift - (q7::MiscPlatformKind() == 2 ? 1 : 0);
      TextOutA(dc, textX, textY, displayText_.c_str(), int(displayText_.size()));
      if (focused && !StyleFlag(kSplit)) {
        RECT focus{textX - 1, textY - 1, textX + caption.cx + 1, textY + caption.cy + 1};
        if (q7::MiscIsNewLook()) {
          focus = client;
          InflateRect(&focus, -4, -4);
        }
        DrawFocusFrame(dc, focus);
      }
    }
    SelectObject(dc, font);
  }

  HBITMAP pictures_[5] = {};
  ImagePair enabled_pair_;
  ImagePair disabled_pair_;
  ImagePair halves_[2][2];  // [left, right][enabled, disabled]
  bool halfEnabled_[2] = {true, true};
  int pressedSide_ = kNone;
  int underMouse_ = kNone;  // the enabled half under the held mouse
  int lastSide_ = kNone;
  int keyboardSide_ = kNone;
  HBITMAP arrows_[4] = {};  // up enabled, up disabled, down enabled, down disabled
  int checked_ = BST_UNCHECKED;
  SIZE imageSize_{};    // the largest image set
  SIZE pictureSize_{};  // the largest of the five pictures
  HDC memory_ = nullptr;
  HBITMAP offScreen_ = nullptr;
  SIZE offScreenSize_{};
  HGDIOBJ previousBitmap_ = nullptr;
};

ControlObject* MakeButton(HWND window) { return new PushButton(window); }

}  // namespace q7dlg
