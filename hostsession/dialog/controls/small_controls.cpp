// The small controls: a spin button, a gauge ("throttle"), a font sample and a row of radio buttons built from the
// control's text.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "hostsession/dialog/base/control_factories.h"
#include "hostsession/dialog/base/control_object.h"
#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

constexpr LRESULT kWantsArrows = 256;
// OnCreate settles combinations: kSpinDisabledLook drops the other two bits, and kWrap brings
// kOwnValue with it. So 0x7 becomes 0x1, and 0x4 becomes 0x6.
enum SpinStyle : DWORD { kSpinDisabledLook = 0x1, kOwnValue = 0x2, kWrap = 0x4 };
// kUpper or kLower marks the half that is being held. kOutside has a meaning only together with
// one of them: the press goes on, but the pointer has left that half.
enum SpinState : DWORD { kDisabled = 0x1, kHidden = 0x2, kOutside = 0x4, kUpper = 0x8, kLower = 0x10 };
// A spin button without kOwnValue reports kUp or kDown and leaves the counting to its parent; one
// with it reports kValueChanged, and the parent fetches the number with spinGetValue.
enum SpinCode : int { kUp = 1, kDown = 2, kValueChanged = 3 };
enum SpinTimer : UINT_PTR { kFirstRepeat = 1, kRepeat = 2 };
constexpr UINT kFirstDelay = 400;
constexpr UINT kRepeatDelay = 50;
constexpr int kArrowWidth = 7;
constexpr int kArrowHeight = 4;
constexpr DWORD kNoFrame = kStyle10;
constexpr int kRadioGap = 10;
constexpr int kTickTop = 6;  // below the frame's top
constexpr int kTickGap = 7;  // above the groove
constexpr int kRadioStart = 20;
constexpr int kRadioExtra = 25;
constexpr size_t kPieceRoom = 128;
enum SampleElement : int { kFontHandle = 9, kTextColour = 10, kBackColour = 11 };
constexpr BYTE kSlashedZero = 216;

// The first radio id that follows a control id of the radio controls.
int FirstRadioId(int controlId) {
  // The starting points leave ten ids for control 591 and four each for 592 and 593 before the
  // next group begins. Any other control shares the range of 591.
  switch (controlId) {
    case 591:
      return 380;
    case 592:
      return 390;
    case 593:
      return 394;
    case 594:
      return 398;
  }
  return 380;
}

// Draws a triangle around the middle of the half. For the half 1,1-10,11 the centre is 5,6, and
// the upward arrow has the corners 2,8 and 8,8 with its tip at 5,4. A shift of 1 moves it right
// and down to look pressed.
void Arrow(HDC dc, const RECT& half, bool up, bool enabled, int shift) {
  const int cx = (half.left + half.right) / 2 + shift;
  const int cy = (half.top + half.bottom) / 2 + shift;
  POINT points[3];
  if (up) {
    points[0] = {cx - kArrowWidth / 2, cy + kArrowHeight / 2};
    points[1] = {cx + kArrowWidth / 2, cy + kArrowHeight / 2};
    points[2] = {cx, cy - kArrowHeight / 2};
  } else {
    points[0] = {cx - kArrowWidth / 2, cy - kArrowHeight / 2};
    points[1] = {cx + kArrowWidth / 2, cy - kArrowHeight / 2};
    points[2] = {cx, cy + kArrowHeight / 2};
  }
  const HBRUSH brush = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  const HGDIOBJ oldBrush = SelectObject(dc, brush);
  const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  // The light copy, one pixel right and down, goes first so that the grey arrow covers all but its
  // edge, which gives the etched look.
  if (!enabled) {
    POINT etched[3];
    for (int i = 0; i < 3; ++i) etched[i] = {points[i].x + 1, points[i].y + 1};
    SelectObject(dc, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    Polygon(dc, etched, 3);
    SelectObject(dc, brush);
  }
  Polygon(dc, points, 3);
  // The brushes come from the system and must not be deleted; putting the old objects back is all
  // the cleanup needed.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

}  // namespace

// A press makes one step at once, a second after kFirstDelay, and further ones every kRepeatDelay
// until Release. Moving off the held half pauses the steps without stopping the timer, so they
// resume when the pointer returns.
class SpinControl : public ControlObject {
 public:
  explicit SpinControl(HWND window) : ControlObject(window, ControlType::Spin) { dialogCode_ = kWantsArrows; }

  void OnCreate(const CREATESTRUCTA& creation) override {
    ControlObject::OnCreate(creation);
    style_ = DWORD(creation.style) & 0x7;
    if (style_ & kSpinDisabledLook) style_ &= ~DWORD(kOwnValue | kWrap);
    if (style_ & kWrap) style_ |= kOwnValue;
    if (!IsWindowEnabled(window_)) state_ |= kDisabled;
  }

  // The three numbers are stored as given, without a check that the value lies in the range. No
  // repaint is needed, since the control does not draw its value.
  void SetRange(LONG minimum, LONG maximum, LONG value) {
    minimum_ = minimum;
    maximum_ = maximum;
    value_ = value;
  }
  LONG Value() const { return value_; }

  LRESULT OnPaint(UINT, WPARAM, LPARAM) override {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    // An odd width gives the arrow a true centre column. A width of 12 is drawn as 11, so the
    // inside runs from 1 to 10 and its centre is column 5. Hit testing still uses the full client
    // area.
    if (client.right % 2 == 0) --client.right;
    // A frame around both halves, the face inside it, and a line between the halves.
    const GdiObjects& objects = SharedObjects();
    FrameRect(dc, &client, objects.frameBrush ? objects.frameBrush : HBRUSH(GetStockObject(BLACK_BRUSH)));
    RECT inside = client;
    InflateRect(&inside, -1, -1);
    FillRect(dc, &inside, objects.faceBrush ? objects.faceBrush : GetSysColorBrush(COLOR_BTNFACE));
    const int middle = client.bottom / 2;
    const HGDIOBJ pen = SelectObject(dc, objects.framePen ? HGDIOBJ(objects.framePen) : GetStockObject(BLACK_PEN));
    MoveToEx(dc, inside.left, middle, nullptr);
    LineTo(dc, inside.right, middle);
    SelectObject(dc, pen);
    // Both halves leave out the row of the dividing line. At a height of 20 the line is at 10, the
    // upper half covers rows 1 to 9 and the lower one rows 11 to 18.
    const RECT upper{inside.left, inside.top, inside.right, middle};
    const RECT lower{inside.left, middle + 1, inside.right, inside.bottom};
    for (const bool up : {true, false}) {
      RECT half = up ? upper : lower;
      const bool pressed = (state_ & (up ? kUpper : kLower)) && !(state_ & kOutside);
      DrawEdge(dc, &half, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
      Arrow(dc, half, up, !(state_ & kDisabled), pressed ? 1 : 0);
    }
    EndPaint(window_, &paint);
    return 0;
  }

  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM lParam) override {
    RECT client;
    GetClientRect(window_, &client);
    // The row exactly at the middle counts as the lower half.
    state_ |= short(HIWORD(lParam)) < client.bottom / 2 ? kUpper : kLower;
    state_ &= ~DWORD(kOutside);
    // Painted at once, before Step notifies the parent, so the half already looks pressed however
    // long the parent takes.
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Step();
    // The capture makes sure that the button-up message arrives here even when the pointer has
    // left the window; without it the repeat timer would go on.
    SetCapture(window_);
    SetTimer(window_, kFirstRepeat, kFirstDelay, nullptr);
    return 0;
  }

  bool OnMouseMove(LPARAM position) override {
    if (!(state_ & (kUpper | kLower))) return ControlObject::OnMouseMove(position);
    RECT client;
    GetClientRect(window_, &client);
    RECT half = client;
    if (state_ & kUpper)
      half.bottom = client.bottom / 2;
    else
      half.top = client.bottom / 2;
    const POINT point{short(LOWORD(position)), short(HIWORD(position))};
    const DWORD outside = PtInRect(&half, point) ? 0 : DWORD(kOutside);
    // Only a crossing of the half's edge changes the state and causes a repaint, and only of the
    // half that is held.
    if ((state_ & kOutside) != outside) {
      state_ = (state_ & ~DWORD(kOutside)) | outside;
      InvalidateRect(window_, &half, FALSE);
    }
    return false;
  }

  LRESULT OnLButtonUp(UINT, WPARAM, LPARAM) override {
    Release();
    InvalidateRect(window_, nullptr, FALSE);
    return 0;
  }

  void CancelMode() override {
    Release();
    ControlObject::CancelMode();
  }

  LRESULT OnTimer(UINT message, WPARAM timer, LPARAM lParam) override {
    // The first, slower tick hands over to the fast one; each tick steps while the pointer is on the pressed half.
    if (timer == kFirstRepeat || timer == kRepeat) {
      if (timer == kFirstRepeat) {
        // Timers repeat until killed, so the slow one has to go before the fast one takes over.
        KillTimer(window_, kFirstRepeat);
        SetTimer(window_, kRepeat, kRepeatDelay, nullptr);
      }
      if ((state_ & (kUpper | kLower)) && !(state_ & kOutside)) Step();
      return 0;
    }
    return ControlObject::OnTimer(message, timer, lParam);
  }

  void OnEnable(bool enabled) override {
    // The bit mirrors the window's enabled state for OnPaint, which draws the arrows grey by it;
    // OnCreate sets its starting value.
    state_ = enabled ? state_ & ~DWORD(kDisabled) : state_ | DWORD(kDisabled);
    ControlObject::OnEnable(enabled);
  }

  void OnShowWindow(bool shown) override {
    state_ = shown ? state_ & ~DWORD(kHidden) : state_ | DWORD(kHidden);
    ControlObject::OnShowWindow(shown);
  }

 private:
  // Ends a press for both the button-up message and a cancelled mode. It may run when nothing is
  // pressed: killing a timer that does not exist has no effect, and a capture held by another
  // window is left alone.
  void Release() {
    KillTimer(window_, kFirstRepeat);
    KillTimer(window_, kRepeat);
    if (GetCapture() == window_) ReleaseCapture();
    state_ &= ~DWORD(kUpper | kLower | kOutside);
  }

  // Moves by one in the direction of the held half. With the range 1 to 5 and kWrap, a step up
  // from 5 gives 1 and a step down from 1 gives 5; without kWrap the value stays at the end.
  void Step() {
    const bool up = state_ & kUpper;
    if (!(style_ & kOwnValue)) {
      NotifyParent(up ? kUp : kDown);
      return;
    }
    const LONG before = value_;
    if (up) {
      if (value_ < maximum_)
        ++value_;
      else if (style_ & kWrap)
        value_ = minimum_;
    } else {
      if (value_ != minimum_ && value_ <= maximum_)
        --value_;
      else if (style_ & kWrap)
        value_ = maximum_;
    }
    // Only a real change is reported. Being stopped at an end is silent, and so is each step
    // before spinSetRange, as the range is then 0 to 0.
    if (value_ != before) NotifyParent(kValueChanged);
  }

  DWORD style_ = 0;
  DWORD state_ = 0;
  LONG minimum_ = 0;
  LONG maximum_ = 0;
  LONG value_ = 0;
};

// The gauge is drawn into a memory bitmap and copied from there, which avoids flicker. Render
// always draws the whole picture from value_ and maximum_; OnPaint then copies all of it, SetValue
// only the bar's area.
class Throttle : public ControlObject {
 public:
  explicit Throttle(HWND window) : ControlObject(window, ControlType::Throttle) { dialogCode_ = kWantsArrows; }
  ~Throttle() override {
    if (memory_) {
      // A bitmap cannot be deleted while it is selected into a device context, so the original one
      // is put back first.
      SelectObject(memory_, before_);
      DeleteDC(memory_);
    }
    if (bitmap_) DeleteObject(bitmap_);
  }

  void SetMaximum(DWORD maximum, bool redraw) {
    // Without redraw the new maximum shows only at the next paint or the next SetValue that
    // redraws.
    maximum_ = maximum;
    if (redraw) InvalidateRect(window_, nullptr, TRUE);
  }
  // The bar alone is drawn again, from the picture of the whole gauge.
  void SetValue(DWORD value, bool redraw) {
    value_ = value;
    if (!redraw) return;
    // Until the first paint there is no memory picture to copy from, so a normal repaint is
    // requested, and that builds it.
    if (!memory_) {
      InvalidateRect(window_, nullptr, FALSE);
      return;
    }
    Render();
    RECT client;
    GetClientRect(window_, &client);
    const RECT bar = BarArea(client);
    const HDC dc = GetDC(window_);
    BitBlt(dc, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, memory_, bar.left, bar.top, SRCCOPY);
    ReleaseDC(window_, dc);
  }

  // The part of the groove that the bar fills.
  static int BarWidth(DWORD value, DWORD maximum, int width) {
    // A maximum of 0 would divide by zero and counts as 1, so any value above 0 then fills the
    // bar. Otherwise 25 of 100 in a width of 200 gives 50. Above a million both numbers are
    // divided by ten first: 1500000 of 3000000 gives 200 * 150000 / 300000 = 100.
    if (maximum == 0) maximum = 1;
    if (value == 0) return 0;
    if (value >= maximum) return width;
    if (maximum > 1000000) return int(int64_t(width) * (value / 10) / (maximum / 10));
    return int(int64_t(value) * width / maximum);
  }

  LRESULT OnPaint(UINT, WPARAM, LPARAM) override {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    if (Prepare(dc, client)) {
      Render();
      BitBlt(dc, 0, 0, client.right, client.bottom, memory_, 0, 0, SRCCOPY);
    }
    EndPaint(window_, &paint);
    return 0;
  }

 private:
  // Where the bar lies: 6 pixels in from the left, the right and the bottom, from the middle height.
  static RECT BarArea(const RECT& client) {
    // This has to enclose the bar that Render draws, or SetValue would leave remains of a longer
    // one. In a client area 200 wide it spans 6 to 194, while the full bar spans 7 to 192.
    return {client.left + 6, (client.top + client.bottom) / 2, client.right - 6, client.bottom - 6};
  }

  // The memory picture is made once, in the size of the client area.
  bool Prepare(HDC dc, const RECT& client) {
    // The picture is reused as long as the client area keeps its size; after a resize it is built
    // anew.
    if (memory_ && size_.cx == client.right && size_.cy == client.bottom) return true;
    if (memory_) {
      SelectObject(memory_, before_);
      DeleteDC(memory_);
      memory_ = nullptr;
    }
    if (bitmap_) DeleteObject(bitmap_);
    monochrome_ = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL) == 1;
    // Made compatible with the window's context and not with the memory one, which starts with a
    // monochrome bitmap and would pass that format on. An empty client area still gets one pixel.
    bitmap_ = CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
    memory_ = bitmap_ ? CreateCompatibleDC(dc) : nullptr;
    // On failure memory_ is null and OnPaint copies nothing. A bitmap that was made is kept in
    // bitmap_, to be deleted by the next call or the destructor.
    if (!memory_) return false;
    before_ = SelectObject(memory_, bitmap_);
    size_ = {client.right, client.bottom};
    return true;
  }

  // Needs memory_ to exist; OnPaint makes sure of that with Prepare and SetValue with its own
  // test.
  void Render() const {
    const HDC dc = memory_;
    const RECT client{0, 0, size_.cx, size_.cy};
    const GdiObjects& shared = SharedObjects();
    // With a single colour plane of one bit, the face and highlight colours could turn out alike,
    // so plain white and black keep the bar visible.
    const HBRUSH background = monochrome_        ? HBRUSH(GetStockObject(WHITE_BRUSH))
                              : shared.faceBrush ? shared.faceBrush
                                                 : GetSysColorBrush(COLOR_BTNFACE);
    const HBRUSH barBrush = monochrome_             ? HBRUSH(GetStockObject(BLACK_BRUSH))
                            : shared.highlightBrush ? shared.highlightBrush
                                                    : GetSysColorBrush(COLOR_HIGHLIGHT);
    FillRect(dc, &client, background);
    RECT frame{client.left + 1, client.top + 1, client.right - 2, client.bottom - 2};
    DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
    // In a client area of 200 by 40 the groove is 5,20-194,34. Taking off two pixels at each side
    // for its edge leaves a width of 185 for the bar.
    RECT groove{frame.left + 4, (client.top + client.bottom) / 2, frame.right - 4, client.bottom - 6};
    DrawEdge(dc, &groove, EDGE_SUNKEN, BF_RECT);
    const int width = groove.right - groove.left - 4;
    // Each tick is a dark line with a light one beside it, between the frame's top and the groove.
    const HGDIOBJ dark = monochrome_ || !shared.shadowPen ? GetStockObject(BLACK_PEN) : shared.shadowPen;
    const HGDIOBJ light = monochrome_ ? GetStockObject(BLACK_PEN) : GetStockObject(WHITE_PEN);
    const HGDIOBJ before = SelectObject(dc, dark);
    const int tickTop = frame.top + kTickTop, tickBottom = groove.top - kTickGap;
    // Nine ticks divide the bar's width into eighths: with a groove from 5 and a width of 185 they
    // stand at 5, 28 and so on up to 190. They are left out when the gauge is too low, for example
    // at a height of 28, where tickTop and tickBottom are both 7.
    for (int tick = 0; tick <= 8 && tickBottom > tickTop; ++tick) {
      const int x = groove.left + width * tick / 8;
      SelectObject(dc, dark);
      MoveToEx(dc, x, tickTop, nullptr);
      LineTo(dc, x, tickBottom);
      SelectObject(dc, light);
      MoveToEx(dc, x + 1, tickTop, nullptr);
      LineTo(dc, x + 1, tickBottom);
    }
    SelectObject(dc, before);
    RECT bar{groove.left + 2, groove.top + 2, groove.left + 2 + BarWidth(value_, maximum_, width), groove.bottom - 2};
    FillRect(dc, &bar, barBrush);
  }

  DWORD value_ = 0;
  DWORD maximum_ = 100;
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ before_ = nullptr;
  SIZE size_{};
  bool monochrome_ = false;
};

// Shows the window's text in a font under test. The font is either made here and owned, or handed
// in through SetElement and borrowed; ownsFont_ tells DropFont which of the two it is.
class SampleText : public ControlObject {
 public:
  explicit SampleText(HWND window)
      : ControlObject(window, ControlType::SampleText),
        text_colour_(GetSysColor(COLOR_BTNTEXT)),
        back_colour_(GetSysColor(COLOR_BTNFACE)) {}
  ~SampleText() override { DropFont(); }

  void CreateSampleFont(BYTE charSet, int width, int height, bool bold, bool fixed, const char* face, bool slashed) {
    DropFont();
    LOGFONTA font{};
    font.lfCharSet = charSet;
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    if (fixed) font.lfPitchAndFamily = FIXED_PITCH;
    // A face name in LOGFONT has 32 characters including the final null, so 31 are kept. A null
    // face becomes an empty name, which leaves the choice to the font mapper.
    base::CopyText(font.lfFaceName, std::string{face ? face : ""}.substr(0, 31));
    sample_ = CreateFontIndirectA(&font);
    ownsFont_ = true;
    slashed_ = slashed;
    // The slashed zero is a separate character, replaced only for character set 0 or this one
    // face, whatever the caller asked for.
    slashedSupported_ = charSet == 0 || base::EqualsIgnoringCase(face ? face : "", "v_ibmasc");
    InvalidateRect(window_, nullptr, TRUE);
  }

  void SetElement(int kind, LPARAM value) override {
    switch (kind) {
      case kFontHandle:
        // DropFont also clears ownsFont_, so the font given here is never deleted by the control
        // and must stay valid while it is shown. A value of 0 brings back the normal font.
        DropFont();
        sample_ = HFONT(value);
        break;
      case kTextColour:
        // The mask keeps the index below kPaletteSize, whatever value arrives.
        text_colour_ = kPalette[value & (kPaletteSize - 1)];
        break;
      case kBackColour:
        back_colour_ = kPalette[value & (kPaletteSize - 1)];
        break;
      default:
        ControlObject::SetElement(kind, value);
        return;
    }
    InvalidateRect(window_, nullptr, TRUE);
  }

  LRESULT OnSetText(UINT message, WPARAM wParam, const char* text) override {
    // OnPaint draws from this copy. The base still gets the text, so the window's own text stays
    // the same as what is shown.
    text_ = text ? text : "";
    InvalidateRect(window_, nullptr, TRUE);
    return CallBase(message, wParam, LPARAM(text));
  }
  void OnCreate(const CREATESTRUCTA& creation) override {
    ControlObject::OnCreate(creation);
    text_ = creation.lpszName ? creation.lpszName : "";
  }

  LRESULT OnPaint(UINT, WPARAM, LPARAM) override {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    RECT inner = client;
    InflateRect(&inner, -2, -2);
    const HGDIOBJ before =
        SelectObject(dc, sample_ ? HGDIOBJ(sample_) : HGDIOBJ(font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT)));
    SetTextColor(dc, text_colour_);
    SetBkColor(dc, back_colour_);
    SetBkMode(dc, OPAQUE);
    // The zeros are replaced in a copy, so text_ keeps them for a later font without the slashed
    // character.
    std::string text = text_;
    if (slashed_ && slashedSupported_) std::replace(text.begin(), text.end(), '0', char(kSlashedZero));
    // With no text to draw, this call only fills the inner rectangle with the background colour.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &inner, nullptr, 0, nullptr);
    const size_t feed = text.find('\n');
    if (feed == std::string::npos) {
      DrawTextA(dc, text.c_str(), -1, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    } else {
      TEXTMETRICA metrics{};
      GetTextMetricsA(dc, &metrics);
      const int line = metrics.tmHeight;
      // The spare height is split into fifths: two above, one between the lines, two below. With
      // an inner height of 50 and lines of 15, d is 4, so the lines start 8 and 27 pixels down and
      // 8 remain at the bottom.
      const int d = (inner.bottom - inner.top - 2 * line) / 5;
      SIZE first{};
      GetTextExtentPoint32A(dc, text.c_str(), int(feed), &first);
      // Only the first line is centred; the second starts at the same x, so the two are aligned on
      // the left.
      const int x = inner.left + (inner.right - inner.left - first.cx) / 2;
      ExtTextOutA(dc, x, inner.top + 2 * d, ETO_CLIPPED | ETO_OPAQUE, &inner, text.c_str(), UINT(feed), nullptr);
      // ETO_OPAQUE is left out here because it would fill the whole rectangle again and wipe out
      // the first line.
      ExtTextOutA(dc, x, inner.top + 3 * d + line, ETO_CLIPPED, &inner, text.c_str() + feed + 1,
                  UINT(text.size() - feed - 1), nullptr);
    }
    SelectObject(dc, before);
    DrawFrame(dc, client, 0, 0);
    EndPaint(window_, &paint);
    return 0;
  }

 private:
  void DropFont() {
    if (sample_ && ownsFont_) DeleteObject(sample_);
    sample_ = nullptr;
    ownsFont_ = false;
  }

  HFONT sample_ = nullptr;
  bool ownsFont_ = false;
  bool slashed_ = false;
  bool slashedSupported_ = false;
  COLORREF text_colour_;
  COLORREF back_colour_;
  std::string text_;
};

// The radio buttons are made as children of the parent, next to this control and not inside it, so
// the dialog reads them by id and gets their clicks directly. This control draws the frame and
// owns the buttons' lifetime.
class RadioBox : public ControlObject {
 public:
  explicit RadioBox(HWND window) : ControlObject(window, ControlType::RadioBox) {}

  void OnCreate(const CREATESTRUCTA& creation) override {
    windowStyle_ = DWORD(creation.style);
    UpdateRect();
    frame_ = rect_;
    // Both frame_ and firstId_ have to be set before Build, which places the buttons and numbers
    // them from these.
    firstId_ = FirstRadioId(id_);
    if (creation.lpszName && *creation.lpszName) Build(creation.lpszName);
    // The window's own text becomes a fixed name, as the given text now lives in the buttons. It
    // goes through CallBase because OnSetText would take the name for a list of buttons.
    CallBase(WM_SETTEXT, 0, LPARAM("q7RadioBox"));
  }

  LRESULT OnSetText(UINT message, WPARAM wParam, const char* text) override {
    Build(text ? text : "");
    return CallBase(message, wParam, LPARAM("q7RadioBox"));
  }

  LRESULT OnPaint(UINT, WPARAM, LPARAM) override {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window_, &paint);
    // The buttons sit across the top edge of the frame, so the stretch they take up is passed
    // along with it.
    if (!StyleFlag(kNoFrame)) DrawFrame(dc, frame_, gapStart_ - 5, nextX_);
    EndPaint(window_, &paint);
    return 0;
  }

  LRESULT ReleaseChildren(UINT, WPARAM, LPARAM) override {
    for (HWND& button : buttons_) DestroyChildWindow(button);
    buttons_.clear();
    return 1;
  }

 private:
  // Replaces all buttons by one for each piece between percent signs, skipping empty pieces and
  // the word "text". For control 591, "text%Left%%Right" gives Left with id 380 and Right with id
  // 381.
  void Build(std::string_view text) {
    ReleaseChildren(0, 0, 0);
    nextX_ = gapStart_ = kRadioStart;
    const HWND parent = parent_;
    if (!parent) return;
    const int unit = HIWORD(GetDialogBaseUnits());
    const int height = unit + 2;
    // Lowers the frame's top to about the middle of the button text. It starts from rect_ each
    // time, so repeated builds do not push it further down.
    frame_.top = rect_.top + unit / 2;
    const HFONT font =
        SharedObjects().normalFont ? SharedObjects().normalFont : HFONT(GetStockObject(DEFAULT_GUI_FONT));
    std::vector<std::string> pieces;
    for (std::string_view piece : base::Split(text, '%')) {
      if (piece.empty() || piece == "text") continue;
      pieces.emplace_back(piece.substr(0, kPieceRoom - 1));
    }
    const HDC dc = GetDC(window_);
    // The pieces must be measured in the font that the buttons get below, or their widths would
    // not fit.
    const HGDIOBJ before = SelectObject(dc, font);
    RECT place;
    GetWindowRect(window_, &place);
    // A child window is placed relative to its parent, so the control's screen rectangle is
    // converted to the parent's client coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    for (size_t i = 0; i < pieces.size(); ++i) {
      SIZE size{};
      GetTextExtentPoint32A(dc, pieces[i].c_str(), int(pieces[i].size()), &size);
      const DWORD style = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
      // The id follows the piece's index, so a button that could not be made does not shift the
      // ids of those after it.
      const HWND button = CreateWindowExA(0, "BUTTON", pieces[i].c_str(), style, place.left + nextX_, place.top,
                                          size.cx + kRadioExtra, height, parent, HMENU(INT_PTR(firstId_ + int(i))),
                                          HINSTANCE(GetWindowLongPtrA(parent, GWLP_HINSTANCE)), nullptr);
      if (button) {
        SendMessageA(button, WM_SETFONT, WPARAM(font), FALSE);
        buttons_.push_back(button);
      }
      // With text widths of 40 and 50, the buttons start at 20 and 20 + 40 + 25 + 10 = 95, and
      // nextX_ ends at 170, without a gap after the last.
      nextX_ += size.cx + kRadioExtra + (i + 1 < pieces.size() ? kRadioGap : 0);
    }
    SelectObject(dc, before);
    ReleaseDC(window_, dc);
    InvalidateRect(window_, nullptr, TRUE);
  }

  RECT frame_{};
  int nextX_ = kRadioStart;
  int gapStart_ = kRadioStart;
  int firstId_ = 380;
  std::vector<HWND> buttons_;
};

ControlObject* MakeSpin(HWND window) { return new SpinControl(window); }
ControlObject* MakeThrottle(HWND window) { return new Throttle(window); }
ControlObject* MakeSampleText(HWND window) { return new SampleText(window); }
ControlObject* MakeRadioBox(HWND window) { return new RadioBox(window); }

extern "C" {

// A window for which GetControl finds no control of the right class is ignored, here and in the
// other exported functions.
void WINAPI smpCreateFont(HWND window, BYTE charSet, int width, int height, BOOL bold, BOOL fixed, const char* face,
                          BOOL slashed) {
  if (auto* sample = GetControl<SampleText>(window)) {
    sample->CreateSampleFont(charSet, width, height, bold != FALSE, fixed != FALSE, face, slashed != FALSE);
  }
}

// The redraw flag comes before the number here and after it in the method; both throttle functions
// swap the two.
void WINAPI throttleSetRange(HWND window, BOOL redraw, DWORD maximum) {
  if (auto* throttle = GetControl<Throttle>(window)) throttle->SetMaximum(maximum, redraw != FALSE);
}

void WINAPI throttleSetValue(HWND window, BOOL redraw, DWORD value) {
  if (auto* throttle = GetControl<Throttle>(window)) throttle->SetValue(value, redraw != FALSE);
}

void WINAPI spinSetRange(HWND window, LONG minimum, LONG maximum, LONG value) {
  if (auto* spin = GetControl<SpinControl>(window)) spin->SetRange(minimum, maximum, value);
}

LONG WINAPI spinGetValue(HWND window) {
  auto* spin = GetControl<SpinControl>(window);
  // The 0 for a window that is not a spin button cannot be told apart from a real value of 0.
  return spin ? spin->Value() : 0;
}

}  // extern "C"

}  // namespace q7dlg
