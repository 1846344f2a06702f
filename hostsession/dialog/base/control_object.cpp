#include "hostsession/dialog/base/control_object.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/text.h"
#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/dialog/base/animation_player.h"
#include "hostsession/dialog/base/gdi_objects.h"

namespace q7dlg {

namespace {

enum TipTimer : UINT_PTR { kShowTimer = 298, kWatchTimer = 299 };
constexpr int kDragThreshold = 3;
constexpr char kTipClass[] = "Q7tooltip32";

UINT CursorHeight() {
  static const UINT height = q7::MiscCursorHeight();
  return height;
}

bool WindowUnderCursor(HWND window) {
  const DWORD position = GetMessagePos();
  RECT rect;
  GetWindowRect(window, &rect);
  const POINT cursor{short(LOWORD(position)), short(HIWORD(position))};
  return PtInRect(&rect, cursor) != FALSE;
}

}  // namespace

PointerMap& ControlRegistry() {
  static PointerMap registry;
  return registry;
}

ControlObject* GetControlObject(HWND window) {
  return window ? static_cast<ControlObject*>(ControlRegistry().FindObjectByKey(window)) : nullptr;
}

size_t WideTextLength(const wchar_t* text) {
  size_t length = 0;
  while (text && text[length]) ++length;
  return length;
}

ControlObject::ControlObject(HWND window, ControlType type)
    : type_(type),
      window_(window),
      parent_(GetParent(window)),
      id_(int(GetWindowLongPtrA(window, GWLP_ID))),
      font_(SharedObjects().normalFont),
      enabled_(IsWindowEnabled(window) != FALSE) {
  // Room for a whole section of each text now, so that splitting a text later never needs memory.
  for (std::string* text : {&displayText_, &tipText_, &statusText_}) text->reserve(kSectionBuffer);
  ControlRegistry().Add(this, window);
}

ControlObject::~ControlObject() {
  if (privateStyle_ & kCustomDragCursors) {
    for (int i = 1; i <= 3; ++i) {
      if (dragCursors_[i]) DestroyCursor(dragCursors_[i]);
    }
  }
  ControlRegistry().RemoveByObject(this);
}

LRESULT ControlObject::ParentMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) return OnParentCtlColor(HDC(wParam));
  return 0;
}

void ControlObject::SetElement(int kind, LPARAM value) {
  if (kind >= 0 && kind <= 4) dragCursors_[kind + 1] = HCURSOR(value);
  if (kind == 9) element9_ = value;
}

void ControlObject::SetStyle(DWORD bits) {
  const bool hadCustom = privateStyle_ & kCustomDragCursors;
  privateStyle_ = bits & (kBaseStyleBits | OwnStyleBits());
  if ((bits & kCustomDragCursors) && !hadCustom) {
    const HMODULE module = ResourceModule();
    dragCursors_[1] = LoadCursorA(module, "CURSOR_NO_WAY");
    dragCursors_[2] = LoadCursorA(module, "CURSOR_ONE_FILE");
    dragCursors_[3] = LoadCursorA(module, "CURSOR_MANY_FILES");
  }
}

DWORD ControlObject::GetStyle() { return privateStyle_ & (kBaseStyleBits | OwnStyleBits()); }

void ControlObject::PlayAnimation(UINT resource) {
  StopAnimation();
  // Without memory for a player no animation runs.
  animation_.reset(new (std::nothrow) AnimationPlayer(window_, Session(), resource));
  if (animation_ && animation_->Valid()) animation_->Play();
}

void ControlObject::StopAnimation() {
  if (!animation_) return;
  if (animation_->Valid()) animation_->Stop();
  animation_->Close();
  animation_.reset();
}

void ControlObject::UpdateAnimation() {
  if (animation_) animation_->Update();
}

void ControlObject::OnCreate(const CREATESTRUCTA& creation) {
  windowStyle_ = DWORD(creation.style);
  createdWith20_ = (creation.style & 0x20) != 0;
  if (creation.lpszName && *creation.lpszName) SplitSections(creation.lpszName);
  if (type_ != ControlType::ListBox && type_ != ControlType::ComboBox) CallBase(WM_SETTEXT, 0, LPARAM(""));
  UpdateRect();
}

void ControlObject::SplitSections(const char* text) {
  static constexpr std::string_view kTip = "%tip%", kHelp = "%help%", kText = "%text%";
  displayText_.clear();
  tipText_.clear();
  statusText_.clear();
  std::string_view rest = text ? text : "";
  std::string* target = &displayText_;
  while (true) {
    size_t next = std::string_view::npos;
    std::string* nextTarget = nullptr;
    size_t markerLength = 0;
    for (auto [marker, field] : {std::pair{kTip, &tipText_}, {kHelp, &statusText_}, {kText, &displayText_}}) {
      const size_t at = rest.find(marker);
      if (at < next) next = at, nextTarget = field, markerLength = marker.size();
    }
    // Each section passes through a working buffer of 128 bytes, so longer ones are cut.
    const std::string_view section = rest.substr(0, next);
    target->assign(section.substr(0, kSectionBuffer - 1));
    if (next == std::string_view::npos) break;
    rest.remove_prefix(next + markerLength);
    target = nextTarget;
  }
}

bool ControlObject::OnMouseMove(LPARAM position) {
  mouseX_ = short(LOWORD(position));
  mouseY_ = short(HIWORD(position));
  const POINT point{mouseX_, mouseY_};
  mouseInside_ = PtInRect(&rect_, point) != FALSE;
  if (captured_ && (privateStyle_ & kDragEnabled)) {
    if (dragPending_) {
      if (std::abs(mouseX_ - downX_) > kDragThreshold || std::abs(mouseY_ - downY_) > kDragThreshold) {
        dragPending_ = false;
        NotifyParentAt(kDragStartNotify, position);
        dropIndex_ = 0;
      }
    }
    if (!dragPending_) {
      dragging_ = true;
      dropIndex_ = NotifyParentAt(kDragOverQuery, position);
      // The parent's answer indexes the cursor table; anything outside it means the saved cursor.
      const LRESULT index = dropIndex_ >= 0 && dropIndex_ < kDragCursors ? dropIndex_ : 0;
      SetCursor(dragCursors_[index] ? dragCursors_[index] : dragCursors_[0]);
    }
  }
  if (!tipText_.empty()) {
    if (mouseInside_ && !buttonHeld_) {
      if (position != lastMouse_) {
        lastMouse_ = position;
        if (!tipShown_ && TipsAllowed()) SetTimer(window_, kShowTimer, tipDelay_, nullptr);
      }
    } else {
      HideTip();
      RemoveStatusHelp();
    }
  }
  return !captured_ && mouseInside_;
}

bool ControlObject::TipsAllowed() const {
  const HWND focus = GetFocus();
  const HWND main = MainWindow();
  if (!focus || !main) return false;
  return GetWindowThreadProcessId(focus, nullptr) == GetWindowThreadProcessId(main, nullptr);
}

LRESULT ControlObject::OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam) {
  buttonHeld_ = true;
  HideTip();
  ShowStatusHelp();
  tipDelay_ = kTipDelay;
  const bool dragEnabled = privateStyle_ & kDragEnabled;
  bool passOn = true;
  if (type_ == ControlType::ListBox && itemHeight_ > 0) {
    const int row = int(CallBase(LB_GETTOPINDEX, 0, 0)) + short(HIWORD(lParam)) / itemHeight_;
    const bool modifiers = (wParam & (MK_SHIFT | MK_CONTROL)) != 0;
    if (!modifiers && dragEnabled && CallBase(LB_GETSEL, row, 0) > 0) passOn = false;
  }
  LRESULT result = 0;
  if (passOn) result = CallBase(message, wParam, lParam);
  if (dragEnabled) {
    mouseX_ = downX_ = short(LOWORD(lParam));
    mouseY_ = downY_ = short(HIWORD(lParam));
    SetFocus(window_);
    SetCapture(window_);
    captured_ = true;
    dragCursors_[0] = GetCursor();
    dragPending_ = true;
  }
  return result;
}

LRESULT ControlObject::OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool dragEnabled = privateStyle_ & kDragEnabled;
  const POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
  const bool inside = PtInRect(&rect_, point) != FALSE;
  if (captured_ && dragEnabled) {
    if ((type_ == ControlType::ListBox || type_ == ControlType::Button) && inside) mouseInside_ = true;
    dragging_ = false;
    dragPending_ = false;
  }
  if (type_ == ControlType::ListBox && (windowStyle_ & LBS_EXTENDEDSEL) && inside && itemHeight_ > 0) {
    const int row = int(CallBase(LB_GETTOPINDEX, 0, 0)) + point.y / itemHeight_;
    const bool modifiers = (wParam & (MK_SHIFT | MK_CONTROL)) != 0;
    if (!modifiers && dragEnabled && CallBase(LB_GETSELCOUNT, 0, 0) > 1 && CallBase(LB_GETSEL, row, 0) > 0) {
      SelectSingleItem(row);
    }
  }
  buttonHeld_ = false;
  KillTimer(window_, kShowTimer);
  KillTimer(window_, kWatchTimer);
  RemoveStatusHelp();
  const LRESULT result = CallBase(message, wParam, lParam);
  if (captured_ && dragEnabled) {
    ReleaseCapture();
    captured_ = false;
    SetCursor(dragCursors_[0]);
    NotifyParentAt(kDropNotify, lParam);
  }
  if (type_ == ControlType::ListBox) NotifyParent(LBN_SELCHANGE);
  return result;
}

void ControlObject::OnEnable(bool enabled) {
  enabled_ = enabled;
  InvalidateRect(window_, nullptr, TRUE);
}

void ControlObject::OnShowWindow(bool shown) {
  shown_ = shown;
  if (shown || !parent_) return;
  RECT area;
  GetWindowRect(window_, &area);
  MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&area), 2);
  InflateRect(&area, 2, 2);
  InvalidateRect(parent_, &area, TRUE);
}

void ControlObject::CancelMode() {
  KillTimer(window_, kShowTimer);
  KillTimer(window_, kWatchTimer);
  HideTip();
  RemoveStatusHelp();
  if (privateStyle_ & kDragEnabled) dragging_ = false;
  if (captured_) {
    ReleaseCapture();
    captured_ = false;
  }
  buttonHeld_ = false;
}

LRESULT ControlObject::OnTimer(UINT message, WPARAM timer, LPARAM lParam) {
  if (timer == kShowTimer) {
    KillTimer(window_, kShowTimer);
    if (WindowUnderCursor(window_) && GetActiveWindow() == parent_) {
      if (!tipShown_) {
        ShowTip();
        ShowStatusHelp();
        tipDelay_ = kTipQuickDelay;
      }
      SetTimer(window_, kWatchTimer, kTipQuickDelay, nullptr);
    }
    return 0;
  }
  if (timer == kWatchTimer) {
    KillTimer(window_, kWatchTimer);
    if (!tipShown_) return 0;
    if (WindowUnderCursor(window_)) {
      SetTimer(window_, kWatchTimer, kTipQuickDelay, nullptr);
      return 0;
    }
    HideTip();
    RemoveStatusHelp();
    if (!parent_ || !WindowUnderCursor(parent_)) tipDelay_ = kTipDelay;
    return 0;
  }
  return CallBase(message, timer, lParam);
}

void ControlObject::SetTipText(const char* text) noexcept {
  try {
    tipText_ = text ? text : "";
  } catch (const std::bad_alloc&) {
    tipText_.clear();
  }
}

LRESULT ControlObject::OnSetText(UINT message, WPARAM wParam, const char* text) {
  SplitSections(text);
  CallBase(message, wParam, LPARAM(displayText_.c_str()));
  return 1;
}

// A buffer too short for the whole text gets nothing.
LRESULT ControlObject::OnGetText(UINT, WPARAM size, char* buffer) {
  if (!buffer || displayText_.size() >= size_t(size)) return 0;
  std::memcpy(buffer, displayText_.c_str(), displayText_.size() + 1);
  return LRESULT(displayText_.size());
}

LRESULT ControlObject::OnSetFont(UINT message, WPARAM font, LPARAM redraw) {
  if (font) font_ = HFONT(font);
  return CallBase(message, font, redraw);
}

LRESULT ControlObject::NotifyParentAt(UINT message, LPARAM packed) {
  POINT point{short(LOWORD(packed)), short(HIWORD(packed))};
  if (parent_) MapWindowPoints(window_, parent_, &point, 1);
  return SendToParent(message, LPARAM(&point));
}

LRESULT ControlObject::SendToParent(UINT message, LPARAM lParam) {
  return parent_ ? SendMessageA(parent_, message, WPARAM(id_), lParam) : 0;
}

LRESULT ControlObject::NotifyParent(int code) {
  return parent_ ? SendMessageA(parent_, WM_COMMAND, MAKEWPARAM(id_, code), LPARAM(window_)) : 0;
}

void ControlObject::DrawFrame(HDC dc, const RECT& r, int gapStart, int gapEnd) {
  const GdiObjects& o = SharedObjects();
  const HGDIOBJ before = SelectObject(dc, o.shadowPen);
  const auto topEdge = [&](int left, int right, int y) {
    if (gapStart) {
      MoveToEx(dc, left, y, nullptr);
      LineTo(dc, gapStart, y);
      MoveToEx(dc, gapEnd, y, nullptr);
      LineTo(dc, right, y);
    } else {
      MoveToEx(dc, left, y, nullptr);
      LineTo(dc, right, y);
    }
  };
  const auto box = [&](int left, int top, int right, int bottom) {
    topEdge(left, right, top);
    MoveToEx(dc, right, top, nullptr);
    LineTo(dc, right, bottom);
    LineTo(dc, left, bottom);
    LineTo(dc, left, top);
  };
  box(r.left, r.top, r.right - 2, r.bottom - 2);
  SelectObject(dc, o.lightPen);
  box(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  SelectObject(dc, o.facePen);
  MoveToEx(dc, r.right - 2, r.top, nullptr);
  LineTo(dc, r.right - 1, r.top);
  MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  LineTo(dc, r.left + 1, r.bottom - 1);
  SelectObject(dc, before);
}

void ControlObject::DrawSunkenBorder(HDC dc, const RECT& r) {
  const GdiObjects& o = SharedObjects();
  const HGDIOBJ before = SelectObject(dc, o.shadowPen);
  const auto line = [dc](int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
  };
  line(r.left - 2, r.bottom, r.left - 2, r.top - 2);
  line(r.left - 2, r.top - 2, r.right + 1, r.top - 2);
  SelectObject(dc, o.framePen);
  line(r.left - 1, r.bottom - 1, r.left - 1, r.top - 1);
  line(r.left - 1, r.top - 1, r.right, r.top - 1);
  SelectObject(dc, o.lightPen);
  line(r.left - 2, r.bottom + 1, r.right + 1, r.bottom + 1);
  line(r.right + 1, r.bottom + 1, r.right + 1, r.top - 3);
  SelectObject(dc, o.facePen);
  line(r.left - 1, r.bottom, r.right, r.bottom);
  line(r.right, r.bottom, r.right, r.top - 2);
  SelectObject(dc, before);
}

void ControlObject::DestroyChildWindow(HWND& slot) {
  if (slot && IsWindow(slot)) DestroyWindow(slot);
  slot = nullptr;
}

LRESULT ControlObject::OnHitTest(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT answer = CallBase(message, wParam, lParam);
  const HWND focus = GetFocus();
  const HWND main = MainWindow();
  if (focus && main && GetWindowThreadProcessId(focus, nullptr) == GetWindowThreadProcessId(main, nullptr)) {
    return answer;
  }
  CancelMode();
  return answer;
}

LRESULT ControlObject::ControlMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT result = 0; Intercept(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_CREATE: {
      OnCreate(*reinterpret_cast<const CREATESTRUCTA*>(lParam));
      const LRESULT result = CallBase(message, wParam, lParam);
      AfterCreate();
      return result;
    }
    case WM_DESTROY:
      CancelMode();
      DestroyChildWindow(tipWindow_);
      StopAnimation();
      return DefaultMessage(message, wParam, lParam);
    case WM_SETFOCUS:
      return OnSetFocus(message, wParam, lParam);
    case WM_KILLFOCUS:
      return OnKillFocus(message, wParam, lParam);
    case WM_ENABLE:
      OnEnable(wParam != 0);
      return CallBase(message, wParam, lParam);
    case WM_SETTEXT:
      return OnSetText(message, wParam, reinterpret_cast<const char*>(lParam));
    case WM_GETTEXT:
      return OnGetText(message, wParam, reinterpret_cast<char*>(lParam));
    case WM_PAINT:
      return OnPaint(message, wParam, lParam);
    case WM_ERASEBKGND:
      return OnEraseBackground(message, wParam, lParam);
    case WM_SHOWWINDOW:
      OnShowWindow(wParam != 0);
      return CallBase(message, wParam, lParam);
    case WM_CANCELMODE:
      CancelMode();
      return CallBase(message, wParam, lParam);
    case WM_SETFONT:
      return OnSetFont(message, wParam, lParam);
    case WM_NCHITTEST:
      return OnHitTest(message, wParam, lParam);
    case WM_GETDLGCODE:
      return dialogCode_ ? dialogCode_ : CallBase(message, wParam, lParam);
    case WM_KEYDOWN:
      return OnKeyDown(message, wParam, lParam);
    case WM_KEYUP:
      return OnKeyUp(message, wParam, lParam);
    case WM_CHAR:
      return OnChar(message, wParam, lParam);
    case WM_TIMER:
      return OnTimer(message, wParam, lParam);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      if (const LRESULT answer = OnCtlColor(HDC(wParam))) return answer;
      return CallBase(message, wParam, lParam);
    case WM_MOUSEMOVE:
      return OnMouseMove(lParam) ? CallBase(message, wParam, lParam) : 0;
    case WM_LBUTTONDOWN:
      return OnLButtonDown(message, wParam, lParam);
    case WM_LBUTTONUP:
      return OnLButtonUp(message, wParam, lParam);
    case kReleaseChildren:
      return ReleaseChildren(message, wParam, lParam);
    default:
      return CallBase(message, wParam, lParam);
  }
}

SessionId ControlObject::Session() const { return parent_ ? SessionId(SendMessageA(parent_, kSessionQuery, 0, 0)) : 0; }

bool ControlObject::QueryParentFlag() const {
  return parent_ && SendMessageA(parent_, kParentFlagQuery, WPARAM(id_), 0) != 0;
}

HMODULE ControlObject::ResourceModule() const { return q7::GetResourceModule(Session()); }

HWND ControlObject::MainWindow() const { return q7::GetMainWindow(q7::GetSettings(Session())); }

void ControlObject::ResizeWithin(RECT rect) {
  if (parent_) MapWindowPoints(window_, parent_, reinterpret_cast<POINT*>(&rect), 2);
  MoveWindow(window_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
  UpdateRect();
}

void ControlObject::UpdateRect() { GetClientRect(window_, &rect_); }

void ControlObject::ShowTip() {
  if (tipShown_) KillTimer(window_, kWatchTimer);
  if (tipText_.empty()) return;
  if (!tipWindow_) {
    tipWindow_ = CreateWindowExA(WS_EX_NOPARENTNOTIFY, kTipClass, "", WS_POPUP | WS_BORDER, 0, 0, 0, 0, parent_,
                                 nullptr, GetModuleHandleA("q7dialog.dll"), this);
    if (!tipWindow_) return;
  } else {
    PlaceTip(tipWindow_);
  }
  tipShown_ = true;
  ShowWindow(tipWindow_, SW_SHOWNA);
}

void ControlObject::HideTip() {
  KillTimer(window_, kWatchTimer);
  if (tipShown_ && tipWindow_) {
    ShowWindow(tipWindow_, SW_HIDE);
    tipX_ = tipY_ = 0;
    if (parent_) UpdateWindow(parent_);
  }
  tipShown_ = false;
}

void ControlObject::PlaceTip(HWND tip) {
  RECT size{0, 0, 0, 0};
  {
    const HDC dc = GetDC(tip);
    const HGDIOBJ before = SelectObject(dc, SharedObjects().statusFont);
    DrawTextA(dc, tipText_.c_str(), -1, &size, DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, before);
    ReleaseDC(tip, dc);
  }
  const int width = size.right - size.left + 5;
  const int height = size.bottom - size.top + 4;
  int x = tipX_;
  int y = tipY_;
  if (x == 0 && y == 0) {
    RECT area;
    POINT mouse{mouseX_, mouseY_};
    if (tipAnchor_) {
      GetClientRect(tipAnchor_, &area);
      MapWindowPoints(tipAnchor_, nullptr, reinterpret_cast<POINT*>(&area), 2);
      MapWindowPoints(window_, tipAnchor_, &mouse, 1);
    } else {
      GetWindowRect(window_, &area);
    }
    x = area.left + mouse.x;
    y = std::max<int>(area.top + mouse.y + int(CursorHeight()), area.bottom + 2);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (x + width > screenWidth) x = std::max(screenWidth - width, 0);
    if (y + height >= screenHeight) y = area.top - height - 2;
  }
  SetWindowPos(tip, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void ControlObject::PaintTip(HWND tip) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(tip, &paint);
  RECT client;
  GetClientRect(tip, &client);
  FillRect(dc, &client, SharedObjects().tipBrush);
  const HGDIOBJ before = SelectObject(dc, SharedObjects().statusFont);
  SetBkMode(dc, TRANSPARENT);
  if (q7::MiscIsNewLook()) SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  // Centred both ways; a text of several lines is centred vertically by its measured height.
  if (tipText_.find('\n') == std::string::npos) {
    DrawTextA(dc, tipText_.c_str(), -1, &client, DT_NOPREFIX | DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    RECT measure = client;
    DrawTextA(dc, tipText_.c_str(), -1, &measure, DT_NOPREFIX | DT_CENTER | DT_CALCRECT);
    const int height = measure.bottom - measure.top;
    client.top += std::max<LONG>(0, (client.bottom - client.top - height) / 2);
    DrawTextA(dc, tipText_.c_str(), -1, &client, DT_NOPREFIX | DT_CENTER);
  }
  SelectObject(dc, before);
  EndPaint(tip, &paint);
}

void ControlObject::ShowStatusHelp() {
  if (!statusShown_ && !statusText_.empty()) {
    statusShown_ = true;
    const SessionId session = Session();
    statusToken_ = q7::PushStatusText(q7::GetSessionServices(session), session, statusText_.c_str());
  }
  if (q7::GetNumber(q7::GetSettings(Session()), UINT(q7::Setting::HelpPending)) != 0) {
    SendToParent(kStatusHelpNotify, 0);
  }
}

void ControlObject::RemoveStatusHelp() {
  if (!statusShown_ || buttonHeld_ || statusLock_) return;
  statusShown_ = false;
  const SessionId session = Session();
  q7::PopStatusText(q7::GetSessionServices(session), session, statusToken_);
  statusToken_ = 0;
}

}  // namespace q7dlg
