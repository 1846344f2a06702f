// "Q7radiobitmap32": a picture of a mouse whose buttons are clicked to choose one of them. The choice lives in three
// hidden radio buttons of the parent, so that a dialog reads and sets it as it would any radio group.
#include <windows.h>

#include <algorithm>
#include <array>
#include <map>

#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/dialog/base/control_factories.h"
#include "hostsession/dialog/base/control_object.h"
#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/controls/recoloured_bitmap.h"

namespace q7dlg {

namespace {

// When a style carries both button bits, SetStyle takes the two-button mouse, because it tests
// that bit first.
enum MouseStyle : DWORD { kStretched = 0x8, kTwoButtons = 0x80, kThreeButtons = 0x100 };
constexpr int kDisabledElement = 7;
constexpr int kButtons = 3;
constexpr int kFocusInset = 4;
constexpr int kLeftHandedPrimary = 2;
constexpr LRESULT kDialogCode = 256;  // the dialog manager treats the picture as a static control

// The hidden radio buttons that belong to each control id.
struct RadioGroup {
  int control;
  int firstRadio;
};
constexpr RadioGroup kGroups[] = {{591, 380}, {592, 390}, {593, 394}, {594, 398}};

// Entry i of a name list is the picture for selection i, while entry i of regions is the i-th
// button from the left, whichever hand is in use. A null name marks a selection that the mouse
// does not have; its region is empty, so it can never be hit.
struct Mouse {
  std::array<const char*, kButtons> rightHanded;
  std::array<const char*, kButtons> leftHanded;
  const char* noButton;
  std::array<RECT, kButtons> regions;  // in picture coordinates
};
constexpr Mouse kTwoButtonMouse{{"MOUSEDUE", "MOUSEUDE", nullptr},
                                {"MOUSEUDE", "MOUSEDUE", nullptr},
                                "MOUSEUUE",
                                {RECT{13, 0, 43, 30}, RECT{44, 0, 69, 30}, RECT{}}};
constexpr Mouse kThreeButtonMouse{{"MOUSEDUU", "MOUSEUDU", "MOUSEUUD"},
                                  {"MOUSEUUD", "MOUSEUDU", "MOUSEDUU"},
                                  "MOUSEUUU",
                                  {RECT{11, 11, 26, 54}, RECT{30, 11, 45, 54}, RECT{48, 11, 62, 54}}};

// Whether the user's primary button is the right one.
bool LeftHanded() {
  // The system setting decides first; the ini files are asked only when it is off. A missing file
  // or key yields the default 0, which is below kLeftHandedPrimary, so the search goes on to the
  // next place and ends in false.
  if (GetSystemMetrics(SM_SWAPBUTTON)) return true;
  char scratch[MAX_PATH] = "", beside[MAX_PATH] = "";
  if (q7::MiscFileBesideModule(scratch, "mouse.drv", "mouse.ini", beside, sizeof beside) &&
      GetPrivateProfileIntA("mouse", "PrimaryButton", 0, beside) >= kLeftHandedPrimary)
    return true;
  for (const char* file : {"mouse.ini", "\\mouse\\mouse.ini"}) {
    if (GetPrivateProfileIntA("mouse", "PrimaryButton", 0, file) >= kLeftHandedPrimary) return true;
  }
  return false;
}

class RadioBitmap;

// The hidden radio buttons, each with the control it belongs to and its own procedure.
struct HiddenButton {
  RadioBitmap* owner;
  int index;
  WNDPROC procedure;
};
// A window procedure receives only the window handle, so this map leads from the handle back to
// the owning control. An entry lives from AfterCreate until the button gets WM_NCDESTROY or the
// owner's destructor calls ReleaseButtons.
std::map<HWND, HiddenButton>& HiddenButtons() {
  static std::map<HWND, HiddenButton> buttons;
  return buttons;
}

LRESULT CALLBACK HiddenButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The choice is held twice, in selection_ and in the hidden buttons. Choose carries a click or key
// from the picture to the buttons, and HiddenButtonProc carries a check made by the dialog back
// through Checked. Mouse input works in regions, which SelectionOf turns into selections before
// anything is stored.
class RadioBitmap : public ControlObject {
 public:
  explicit RadioBitmap(HWND window) : ControlObject(window, ControlType::RadioBox) { dialogCode_ = kDialogCode; }
  ~RadioBitmap() override {
    // This comes before the object is gone, because a button that outlives it would otherwise
    // still call into it through HiddenButtonProc.
    ReleaseButtons();
    for (HBITMAP picture : pictures_) Delete(picture);
    Delete(noButton_);
    Delete(disabled_);
  }

  void AfterCreate() override {
    leftHanded_ = LeftHanded();
    for (const RadioGroup& group : kGroups) {
      if (group.control == id_) firstRadio_ = group.firstRadio;
    }
    // A control id outside kGroups leaves firstRadio_ at 0. No hidden buttons are made then, and
    // the control keeps its choice in selection_ alone.
    if (!firstRadio_ || !parent_) return;
    for (int i = 0; i < kButtons; ++i) {
      // WS_VISIBLE is left out, which is what hides the buttons. Only the first one carries
      // WS_GROUP, so that the three form a single radio group.
      const DWORD style = WS_CHILD | BS_AUTORADIOBUTTON | (i == 0 ? WS_TABSTOP | WS_GROUP : 0);
      const HWND button = CreateWindowExA(0, "BUTTON", "", style, 0, 0, 10, 10, parent_,
                                          HMENU(INT_PTR(firstRadio_ + i)), GetModuleHandleA(nullptr), nullptr);
      // A button that could not be made leaves its slot null; Choose and ReleaseButtons both cope
      // with that.
      if (!button) continue;
      const auto procedure =
          reinterpret_cast<WNDPROC>(SetWindowLongPtrA(button, GWLP_WNDPROC, LONG_PTR(HiddenButtonProc)));
      HiddenButtons()[button] = {this, i, procedure};
      buttons_[size_t(i)] = button;
    }
  }

  void SetStyle(DWORD bits) override {
    ControlObject::SetStyle(bits);
    if (bits & kTwoButtons) {
      Load(kTwoButtonMouse);
      // The third choice does not exist on a two-button mouse, so it falls back to the last one
      // that does.
      if (selection_ == 2) selection_ = 1;
    } else if (bits & kThreeButtons) {
      Load(kThreeButtonMouse);
    }
  }

  // Default processing is the static class's, which lets clicks through to the parent; the mouse picture is clicked.
  bool Intercept(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message != WM_NCHITTEST) return false;
    result = DefWindowProcA(window_, message, wParam, lParam);
    return true;
  }

  void SetElement(int kind, LPARAM value) override {
    if (kind != kDisabledElement) return ControlObject::SetElement(kind, value);
    // Names() dereferences mouse_, which stays null until SetStyle has loaded a mouse.
    if (!mouse_) return;
    Delete(disabled_);
    disabled_ = Picture(Names()[size_t(selection_)]);
    InvalidateRect(window_, nullptr, FALSE);
  }

  LRESULT OnPaint(UINT, WPARAM, LPARAM) override {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    HBITMAP shown = pictures_[size_t(selection_)];
    // During a press the picture previews the result: the pressed button while the pointer is on
    // it, no button once it has left. A held space bar shows no button in either case. The
    // disabled picture appears only when neither is going on.
    if (pressed_ >= 0 || spaceHeld_) {
      shown = pressed_ >= 0 && inside_ && !spaceHeld_ ? pictures_[size_t(SelectionOf(pressed_))] : noButton_;
    } else if (!IsWindowEnabled(window_) && disabled_) {
      shown = disabled_;
    }
    if (shown) {
      const HDC memory = CreateCompatibleDC(dc);
      const HGDIOBJ before = SelectObject(memory, shown);
      // The source is always the full largest_ area. Without kStretched the target has the same
      // size, so the call copies pixel for pixel.
      const int width = StyleFlag(kStretched) ? client.right : largest_.cx;
      const int height = StyleFlag(kStretched) ? client.bottom : largest_.cy;
      StretchBlt(dc, 0, 0, width, height, memory, 0, 0, largest_.cx, largest_.cy, SRCCOPY);
      SelectObject(memory, before);
      DeleteDC(memory);
    }
    if (GetFocus() == window_ && mouse_) {
      // The inset turns the region 13,0-43,30 into 17,4-39,26. An empty region becomes inverted,
      // which IsRectEmpty also reports as empty, so nothing is drawn for it.
      RECT focus = Region(RegionOf(selection_));
      InflateRect(&focus, -kFocusInset, -kFocusInset);
      if (!IsRectEmpty(&focus)) DrawFocusRect(dc, &focus);
    }
    EndPaint(window_, &paint);
    return 0;
  }

  LRESULT OnLButtonDown(UINT, WPARAM, LPARAM lParam) override {
    // The casts to short keep the sign: while the mouse is captured, positions left of or above
    // the window are negative.
    const POINT at{short(LOWORD(lParam)), short(HIWORD(lParam))};
    pressed_ = RegionAt(at);
    if (pressed_ < 0) return 0;
    inside_ = true;
    SetFocus(window_);
    SetCapture(window_);
    InvalidateRect(window_, nullptr, FALSE);
    return 0;
  }

  bool OnMouseMove(LPARAM position) override {
    if (pressed_ >= 0) {
      const bool inside = RegionAt(POINT{short(LOWORD(position)), short(HIWORD(position))}) == pressed_;
      // Repainting only when the pointer crosses the region's edge avoids a redraw for every mouse
      // move.
      if (inside != inside_) {
        inside_ = inside;
        InvalidateRect(window_, nullptr, FALSE);
      }
    }
    return ControlObject::OnMouseMove(position);
  }

  LRESULT OnLButtonUp(UINT, WPARAM, LPARAM) override {
    if (pressed_ < 0) return 0;
    const int region = pressed_;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; whatever handles that
    // message already finds the press finished.
    pressed_ = -1;
    ReleaseCapture();
    if (inside_) Choose(SelectionOf(region));
    InvalidateRect(window_, nullptr, FALSE);
    return 0;
  }

  LRESULT OnKeyDown(UINT message, WPARAM key, LPARAM lParam) override {
    if (key != VK_SPACE) return ControlObject::OnKeyDown(message, key, lParam);
    // Key repeat sends further key-down messages while the bar is held; only the first one changes
    // anything.
    if (!spaceHeld_) {
      spaceHeld_ = true;
      ShowStatusHelp();
      InvalidateRect(window_, nullptr, FALSE);
    }
    return 0;
  }

  LRESULT OnKeyUp(UINT message, WPARAM key, LPARAM lParam) override {
    if (key != VK_SPACE || !spaceHeld_) return ControlObject::OnKeyUp(message, key, lParam);
    spaceHeld_ = false;
    RemoveStatusHelp();
    // Steps to the next choice that has a picture, then back to the first: 0, 1, 2, 0 with three
    // buttons. With two, pictures_[2] is null, so 1 is followed by 0.
    const int next = selection_ + 1 < kButtons && pictures_[size_t(selection_ + 1)] ? selection_ + 1 : 0;
    // The hidden button is checked too, so that the dialog saves the new choice.
    Choose(next);
    InvalidateRect(window_, nullptr, FALSE);
    return 0;
  }

  void CancelMode() override {
    if (pressed_ >= 0) ReleaseCapture();
    pressed_ = -1;
    spaceHeld_ = false;
    ControlObject::CancelMode();
  }

  LRESULT ReleaseChildren(UINT, WPARAM, LPARAM) override {
    // Destroying a button sends it WM_NCDESTROY, upon which HiddenButtonProc calls Forget and
    // removes its map entry.
    for (HWND& button : buttons_) DestroyChildWindow(button);
    return 1;
  }

  // A hidden button was checked from outside: it becomes the choice.
  void Checked(int index) {
    // This neither checks a button nor notifies the parent, since the check has already happened;
    // doing so through Choose would send the dialog a click it did not get from the user.
    selection_ = index;
    InvalidateRect(window_, nullptr, FALSE);
  }

  void Forget(HWND button) {
    for (HWND& slot : buttons_) {
      if (slot == button) slot = nullptr;
    }
  }

  int Selection() const { return selection_; }

 private:
  // Taking the handle by reference lets the slot be nulled, so a second call on the same slot does
  // nothing.
  static void Delete(HBITMAP& picture) {
    if (picture) DeleteObject(picture);
    picture = nullptr;
  }

  const std::array<const char*, kButtons>& Names() const {
    return leftHanded_ ? mouse_->leftHanded : mouse_->rightHanded;
  }

  HBITMAP Picture(const char* name) {
    if (!name) return nullptr;
    const HBITMAP picture = LoadRecolouredBitmap(window_, ResourceModule(), name, true);
    BITMAP size{};
    // largest_ only grows, over every picture loaded so far, so one size serves for drawing,
    // stretching and hit testing.
    if (picture && GetObjectA(picture, sizeof size, &size)) {
      largest_.cx = std::max<LONG>(largest_.cx, size.bmWidth);
      largest_.cy = std::max<LONG>(largest_.cy, size.bmHeight);
    }
    return picture;
  }

  void Load(const Mouse& mouse) {
    // mouse_ has to be set first, as Names() reads it. Names() also depends on leftHanded_, which
    // is false until AfterCreate sets it.
    mouse_ = &mouse;
    for (size_t i = 0; i < kButtons; ++i) {
      Delete(pictures_[i]);
      pictures_[i] = Picture(Names()[i]);
    }
    Delete(noButton_);
    noButton_ = Picture(mouse.noButton);
    // The control takes the size of its pictures once, unless they stretch to it.
    if (!StyleFlag(kStretched) && largest_.cx > 0)
      SetWindowPos(window_, nullptr, 0, 0, largest_.cx, largest_.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window_, nullptr, FALSE);
  }

  int Count() const { return mouse_ == &kTwoButtonMouse ? 2 : kButtons; }
  // Left-handed users see the buttons mirrored: a region stands for the opposite button.
  int RegionOf(int selection) const { return leftHanded_ ? Count() - 1 - selection : selection; }
  // Both conversions are the same reflection and undo each other. With two buttons and a
  // left-handed user, a click in region 0 gives 2 - 1 - 0 = 1, and leftHanded[1] is the very
  // picture that region 0 has for right-handed users.
  int SelectionOf(int region) const { return leftHanded_ ? Count() - 1 - region : region; }

  RECT Region(int index) const {
    // RegionOf can give -1, for selection 2 of a left-handed two-button mouse, hence the lower
    // bound. The empty result is never hit and gets no focus frame.
    if (!mouse_ || index < 0 || index >= kButtons) return {};
    RECT region = mouse_->regions[size_t(index)];
    if (StyleFlag(kStretched) && largest_.cx > 0 && largest_.cy > 0) {
      RECT client;
      GetClientRect(window_, &client);
      // Scales picture coordinates to the client area: with pictures 80 wide in a client area 160
      // wide, a left edge of 13 becomes 26.
      region = {MulDiv(region.left, client.right, largest_.cx), MulDiv(region.top, client.bottom, largest_.cy),
                MulDiv(region.right, client.right, largest_.cx), MulDiv(region.bottom, client.bottom, largest_.cy)};
    }
    return region;
  }

  int RegionAt(POINT at) const {
    for (int i = 0; i < Count(); ++i) {
      const RECT region = Region(i);
      if (!IsRectEmpty(&region) && PtInRect(&region, at)) return i;
    }
    return -1;
  }

  void Choose(int selection) {
    if (selection < 0 || selection >= Count()) return;
    const HWND chosen = buttons_[size_t(selection)];
    const bool shown = chosen && SendMessageA(chosen, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // Choosing the current selection again is ignored only if its hidden button is already checked
    // or there is no group. selection_ starts at 0 with no button checked, so a first click on
    // that choice still has to reach the dialog.
    if (selection == selection_ && (shown || !firstRadio_)) return;
    selection_ = selection;
    if (!firstRadio_ || !parent_) return;
    // The check comes back through HiddenButtonProc to Checked, which stores the same selection
    // again. Checking does not by itself tell the parent, so the BN_CLICKED that a real click
    // would cause is sent afterwards.
    CheckRadioButton(parent_, firstRadio_, firstRadio_ + kButtons, firstRadio_ + selection);
    const HWND button = buttons_[size_t(selection)];
    SendMessageA(parent_, WM_COMMAND, MAKEWPARAM(firstRadio_ + selection, BN_CLICKED), LPARAM(button));
  }

  void ReleaseButtons() {
    for (HWND button : buttons_) {
      const auto found = HiddenButtons().find(button);
      // Null slots and buttons already destroyed have no entry and are passed over.
      if (found == HiddenButtons().end()) continue;
      SetWindowLongPtrA(button, GWLP_WNDPROC, LONG_PTR(found->second.procedure));
      HiddenButtons().erase(found);
    }
  }

  const Mouse* mouse_ = nullptr;
  std::array<HBITMAP, kButtons> pictures_{};
  HBITMAP noButton_ = nullptr;
  HBITMAP disabled_ = nullptr;
  SIZE largest_{0, 0};
  std::array<HWND, kButtons> buttons_{};
  int firstRadio_ = 0;
  int selection_ = 0;
  // The region under the press, not a selection; -1 means that no press is going on.
  int pressed_ = -1;
  bool inside_ = false;
  bool spaceHeld_ = false;
  bool leftHanded_ = false;
};

LRESULT CALLBACK HiddenButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto found = HiddenButtons().find(window);
  if (found == HiddenButtons().end()) return DefWindowProcA(window, message, wParam, lParam);
  // A copy, because the entry is erased below while its procedure is still needed for the final
  // call.
  const HiddenButton button = found->second;
  // The last message a window gets: both references to the button are dropped and its own
  // procedure is put back before that procedure sees the message.
  if (message == WM_NCDESTROY) {
    button.owner->Forget(window);
    HiddenButtons().erase(found);
    SetWindowLongPtrA(window, GWLP_WNDPROC, LONG_PTR(button.procedure));
  }
  const LRESULT result = CallWindowProcA(button.procedure, window, message, wParam, lParam);
  // Told only after the button's own procedure has run, so its check state is already up to date
  // when the owner hears of it.
  if (message == BM_SETCHECK && wParam == BST_CHECKED) button.owner->Checked(button.index);
  return result;
}

}  // namespace

ControlObject* MakeRadioBitmap(HWND window) { return new RadioBitmap(window); }

}  // namespace q7dlg
