// "Q7editbox32": an edit field with a sunken frame that can be a number field with a range, stepping, wrapping, a
// format mask and a special text for one value, or relay its keys to another item.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/text.h"
#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/dialog/base/control_factories.h"
#include "hostsession/dialog/base/control_object.h"
#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/base/text_utils.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

constexpr size_t kTextRoom = 109;
constexpr size_t kMaskRoom = 32;
constexpr size_t kFormatterLimit = 1024;  // the most that wsprintf writes
constexpr int kRelayElement = 14;
constexpr DWORD kNumeric = kStyle2;
constexpr DWORD kRelay = kStyle20;

}  // namespace

class EditBox : public ControlObject {
 public:
  explicit EditBox(HWND window) : ControlObject(window, ControlType::EditBox) {}

  void SetElement(int kind, LPARAM value) override {
    if (kind == kRelayElement) {
      relayItem_ = int(value);
      return;
    }
    ControlObject::SetElement(kind, value);
  }

  void SetRange(LONG minimum, LONG maximum) {
    SetMinimum(minimum);
    SetMaximum(maximum);
  }
  void SetMinimum(LONG minimum) {
    signedMinimum_ = minimum;
    unsignedMinimum_ = DWORD(minimum);
  }
  void SetMaximum(LONG maximum) {
    signedMaximum_ = maximum;
    unsignedMaximum_ = DWORD(maximum);
  }
  void SetSigned(bool on) { signed_ = on; }
  void SetWrap(bool on) { wrap_ = on; }
  void SetMask(const char* mask) { mask_ = std::string{mask ? mask : ""}.substr(0, kMaskRoom - 1); }
  void SetValueText(LONG value, const char* text) {
    specialValue_ = value;
    specialText_ = std::string{text ? text : ""}.substr(0, kTextRoom - 1);
  }

  void Step(int delta) {
    char buffer[kTextRoom] = "";
    GetWindowTextA(window_, buffer, sizeof buffer);
    std::string text = buffer;
    int radix = 10;
    if (!specialText_.empty() && base::EqualsIgnoringCase(text, specialText_)) {
      text = std::to_string(specialValue_);
    } else {
      radix = RadixOfText(text);
    }
    DWORD parsed = 0;
    const bool ok = ParseNumber(32, radix, signed_, text, parsed) == ParseResult::Ok;
    // Wider than the values, so that no step wraps by itself.
    const int64_t low = signed_ ? int64_t(signedMinimum_) : int64_t(unsignedMinimum_);
    const int64_t high = signed_ ? int64_t(signedMaximum_) : int64_t(unsignedMaximum_);
    int64_t old = signed_ ? int64_t(LONG(parsed)) : int64_t(parsed);
    int64_t next;
    if (!ok) {
      next = delta > 0 ? low : high;
      old = delta;
    } else {
      next = old + delta;
    }
    const bool oldInside = old >= low && old <= high;
    if (next < low || next > high) {
      if (oldInside && !wrap_ && ok) {
        MessageBeep(MB_OK);
        return;
      }
      next = delta > 0 ? low : high;
    }
    Show(next, radix);
  }

  LRESULT OnChar(UINT message, WPARAM wParam, LPARAM lParam) override {
    const char c = char(wParam);
    if (privateStyle_ & kRelay) {
      const int length = GetWindowTextLengthA(window_);
      DWORD start = 0, end = 0;
      CallBase(EM_GETSEL, WPARAM(&start), LPARAM(&end));
      if (c == '\b' && (length == 0 || (start == 0 && end == 0))) return 0;
      if (c == '.' && length == 0) return 0;
      Relay(message, wParam, lParam);
      return CallBase(message, wParam, lParam);
    }
    if ((privateStyle_ & kNumeric) && !IsNumberChar(c, signed_)) return 0;
    return CallBase(message, wParam, lParam);
  }

  LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam) override { return Key(message, wParam, lParam); }
  LRESULT OnKeyUp(UINT message, WPARAM wParam, LPARAM lParam) override { return Key(message, wParam, lParam); }

  LRESULT OnPaint(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (!painted_) FirstPaint();
    const LRESULT result = CallBase(message, wParam, lParam);
    if (parent_) {
      const HDC dc = GetWindowDC(parent_);
      RECT frame = frame_;
      // The parent's window DC counts from its window corner, the frame from its client corner.
      POINT origin{0, 0};
      ClientToScreen(parent_, &origin);
      RECT outer;
      GetWindowRect(parent_, &outer);
      OffsetRect(&frame, origin.x - outer.left, origin.y - outer.top);
      DrawSunkenBorder(dc, frame);
      ReleaseDC(parent_, dc);
    }
    return result;
  }

  LRESULT ParentMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message < WM_CTLCOLORMSGBOX || message > WM_CTLCOLORSTATIC) {
      return ControlObject::ParentMessage(window, message, wParam, lParam);
    }
    if (IsWindowEnabled(window_)) return 0;
    const HDC dc = HDC(wParam);
    if (q7::MiscIsNewLook()) {
      SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      return 0;
    }
    if (!(windowStyle_ & ES_WANTRETURN)) {
      SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    }
    return LRESULT(SharedObjects().windowBrush);
  }

  // The edit keeps its own text, as it came: no sections are split off.
  void OnCreate(const CREATESTRUCTA& creation) override {
    windowStyle_ = DWORD(creation.style);
    createdWith20_ = (creation.style & 0x20) != 0;
    singleLine_ = !(creation.style & ES_MULTILINE);
    UpdateRect();
  }

  LRESULT OnSetText(UINT message, WPARAM wParam, const char* text) override {
    return CallBase(message, wParam, LPARAM(text));
  }
  LRESULT OnGetText(UINT message, WPARAM size, char* buffer) override {
    return CallBase(message, size, LPARAM(buffer));
  }

 private:
  void Show(int64_t value, int radix) {
    char text[kTextRoom];
    // Both modes hold 32-bit values, so the special value matches by its 32 bits, whichever way they are read.
    if (!specialText_.empty() && DWORD(value) == DWORD(specialValue_)) {
      base::CopyText(text, specialText_);
    } else if (!mask_.empty()) {
      // A mask may ask for a wide field; the formatter writes at most its own limit, and the text is cut after.
      char formatted[kFormatterLimit + 1] = "";
      wsprintfA(formatted, mask_.c_str(), LONG(value));
      base::CopyText(text, formatted);
    } else if (signed_) {
      std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    } else if (radix == 16) {
      std::snprintf(text, sizeof text, "0x%lX", static_cast<unsigned long>(value));
    } else if (radix == 8) {
      std::snprintf(text, sizeof text, "0%lo", static_cast<unsigned long>(value));
    } else {
      std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
    }
    SetWindowTextA(window_, text);
    CallBase(EM_SETMODIFY, TRUE, 0);
    NotifyParent(EN_CHANGE);
  }

  void Relay(UINT message, WPARAM wParam, LPARAM lParam) const {
    if (!relayItem_ || !parent_) return;
    if (const HWND target = GetDlgItem(parent_, relayItem_)) SendMessageA(target, message, wParam, lParam);
  }

  LRESULT Key(UINT message, WPARAM wParam, LPARAM lParam) {
    if (privateStyle_ & kRelay) {
      const int length = GetWindowTextLengthA(window_);
      DWORD start = 0, end = 0;
      CallBase(EM_GETSEL, WPARAM(&start), LPARAM(&end));
      const bool atStart = start == 0 && end == 0;
      const bool atEnd = start == end && int(end) == length;
      bool relay = wParam != VK_TAB && wParam != VK_RETURN;
      if (atStart && (wParam == VK_BACK || wParam == VK_PRIOR || wParam == VK_LEFT)) relay = false;
      if (atEnd && (wParam == VK_DELETE || (wParam == VK_RIGHT && message == WM_KEYDOWN))) relay = false;
      if (relay) Relay(message, wParam, lParam);
    } else if ((privateStyle_ & kNumeric) && message == WM_KEYDOWN) {
      if (wParam == VK_UP) Step(1);
      if (wParam == VK_DOWN) Step(-1);
    }
    return CallBase(message, wParam, lParam);
  }

  void FirstPaint() {
    painted_ = true;
    const bool look = q7::MiscIsNewLook();
    RECT window;
    GetWindowRect(window_, &window);
    if (parent_) MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&window), 2);
    if (singleLine_) {
      RECT format;
      CallBase(EM_GETRECT, 0, LPARAM(&format));
      format.top += look ? 3 : 2;
      format.bottom += look ? 3 : 2;
      format.left += look ? 1 : 2;
      format.right -= 1;
      CallBase(EM_SETRECTNP, 0, LPARAM(&format));
      frame_ = window;
      if (look) {
        InflateRect(&frame_, 1, 0);
        frame_.top += 1;
        frame_.bottom -= 1;
      }
    } else {
      const int inset = look ? 2 : 1;
      window.top += inset;
      window.bottom -= inset;
      window.left += 1;
      MoveWindow(window_, window.left, window.top, window.right - window.left, window.bottom - window.top, FALSE);
      frame_ = window;
      InflateRect(&frame_, 1, 1);
    }
  }

  LONG signedMinimum_ = -2147483647;
  LONG signedMaximum_ = 2147483647;
  DWORD unsignedMinimum_ = 0;
  DWORD unsignedMaximum_ = 4294967295u;
  bool signed_ = false;
  bool wrap_ = false;
  std::string mask_;
  int relayItem_ = 0;
  RECT frame_{};
  bool singleLine_ = true;
  bool painted_ = false;
  LONG specialValue_ = 0;
  std::string specialText_;
};

ControlObject* MakeEditBox(HWND window) { return new EditBox(window); }

extern "C" {

void WINAPI ebSetRange(HWND window, LONG minimum, LONG maximum) {
  if (auto* box = GetControl<EditBox>(window)) box->SetRange(minimum, maximum);
}
void WINAPI ebSetMinimum(HWND window, LONG minimum) {
  if (auto* box = GetControl<EditBox>(window)) box->SetMinimum(minimum);
}
void WINAPI ebSetMaximum(HWND window, LONG maximum) {
  if (auto* box = GetControl<EditBox>(window)) box->SetMaximum(maximum);
}
void WINAPI ebSetSigned(HWND window, BOOL isSigned) {
  if (auto* box = GetControl<EditBox>(window)) box->SetSigned(isSigned != FALSE);
}
void WINAPI ebSetWrap(HWND window, BOOL wrap) {
  if (auto* box = GetControl<EditBox>(window)) box->SetWrap(wrap != FALSE);
}
void WINAPI ebSetFormatMask(HWND window, const char* mask) {
  if (auto* box = GetControl<EditBox>(window)) box->SetMask(mask);
}
void WINAPI ebSetValueText(HWND window, LONG value, const char* text) {
  if (auto* box = GetControl<EditBox>(window)) box->SetValueText(value, text);
}
void WINAPI ebIncrement(HWND window) {
  if (auto* box = GetControl<EditBox>(window)) box->Step(1);
}
void WINAPI ebDecrement(HWND window) {
  if (auto* box = GetControl<EditBox>(window)) box->Step(-1);
}
HFONT WINAPI ebSetFont(HWND window, HFONT font) {
  auto* box = GetControl<EditBox>(window);
  if (!box) return nullptr;
  const HFONT previous = HFONT(SendMessageA(window, WM_GETFONT, 0, 0));
  SendMessageA(window, WM_SETFONT, WPARAM(font), TRUE);
  return previous;
}

}  // extern "C"

}  // namespace q7dlg
