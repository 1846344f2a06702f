/*
 * Shows a modal message and gives back the button that ended it, in the system's box or in a
 * dialog laid out here. ShowMessageBox picks between the two and also falls back to the system's
 * box when the dialog gives a negative result. Each button's control id is the number of the
 * message that holds its caption, so the dialog's result converts straight to a Message. OnInit
 * must keep its order: the font is needed to measure, the measured unit to size the buttons, and
 * the button sizes to lay out the box.
 */
#include "xserver/frontend/reports/message_box.h"

#include <algorithm>
#include <vector>

#include "base/enums.h"
#include "base/text.h"
#include "base/win/dialog.h"
#include "base/win/guards.h"
#include "base/win/module.h"
#include "base/win/window.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/settings/settings.h"
#include "xserver/frontend/reports/message_box_ids.h"

namespace xserver {
namespace {

using enum Message;

constexpr int kIconSize = 32;
constexpr int kNarrowestButtonUnits = 6;
constexpr int kLineSlackUnits = 5;

// The order is that of the row from left to right, and the one that defaultButton counts in. Ok,
// and a value without a case, gives a single OK button, so the list is not empty.
std::vector<Message> ButtonsOf(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::OkCancel:
      return {ButtonOk, ButtonCancel};
    case BoxButtons::AbortRetryIgnore:
      return {ButtonAbort, ButtonRetry, ButtonIgnore};
    case BoxButtons::YesNoCancel:
      return {ButtonYes, ButtonNo, ButtonCancel};
    case BoxButtons::YesNo:
      return {ButtonYes, ButtonNo};
    case BoxButtons::RetryCancel:
      return {ButtonRetry, ButtonCancel};
    case BoxButtons::YesNoYesToAllCancel:
      return {ButtonYes, ButtonNo, ButtonYesToAll, ButtonCancel};
    case BoxButtons::ContinueCancel:
      return {ButtonContinue, ButtonCancel};
    case BoxButtons::ContinueSkipCancel:
      return {ButtonContinue, ButtonSkip, ButtonCancel};
    case BoxButtons::ContinueSkipAllCancel:
      return {ButtonContinue, ButtonSkipAll, ButtonCancel};
    case BoxButtons::ContinueSkipSkipAllCancel:
      return {ButtonContinue, ButtonSkip, ButtonSkipAll, ButtonCancel};
    case BoxButtons::YesNoNoToAllCancel:
      return {ButtonYes, ButtonNo, ButtonNoToAll, ButtonCancel};
    case BoxButtons::YesIgnore:
      return {ButtonYes, ButtonIgnore};
    case BoxButtons::YesOther:
      return {ButtonYes, ButtonOther};
    default:
      return {ButtonOk};
  }
}

// The system numbers its first six button sets and its seven answers as the server does.
Message ShowSystemBox(HWND owner, const MessageBoxSpec& spec) {
  // Indexed by BoxIcon; the last entry is for None, which therefore shows the information icon in
  // the system's box.
  constexpr UINT kIcons[] = {MB_ICONEXCLAMATION, MB_ICONHAND, MB_ICONQUESTION, MB_ICONASTERISK, MB_ICONINFORMATION};
  // Sets after RetryCancel have no counterpart in the system's box and are shown with OK alone.
  const UINT buttons = spec.buttons <= BoxButtons::RetryCancel ? base::ToNumber(spec.buttons) : MB_OK;
  const int answer =
      MessageBoxA(owner, spec.text.c_str(), spec.caption.c_str(), buttons | kIcons[base::ToNumber(spec.icon)]);
  // IDYES, which is 6, becomes the fifth message after ButtonOk. The 0 of a failed call lies
  // outside the range and counts as Cancel.
  return answer >= IDOK && answer <= IDNO ? Message{base::ToNumber(ButtonOk) + answer - IDOK} : ButtonCancel;
}

class MessageDialog final : public win::Dialog {
 public:
  explicit MessageDialog(const MessageBoxSpec& spec)
      : Dialog(ztctrl::LanguageLibrary(), IDD_MESSAGE_BOX), spec_(spec) {}

 private:
  void OnInit() override {
    SetWindowTextA(Hwnd(), spec_.caption.c_str());
    font_ = reinterpret_cast<HFONT>(SendMessageA(Hwnd(), WM_GETFONT, 0, 0));
    unit_ = Measure("W");
    CreateButtons();
    LayOut();
  }

  bool OnOk() override {
    // Ends with the id of the default button instead of IDOK, since the caller reads the result as
    // a caption message.
    End(GetDlgCtrlID(DefaultButton()));
    return false;
  }

  void OnCancel() override { End(base::ToNumber(ButtonCancel)); }

  void OnCommand(int id, int) override {
    // Help leaves the box open. Another id ends it only when the dialog has a control of that id.
    if (Message{id} == ButtonHelp)
      WinHelpA(Hwnd(), StoredSetting(StringSetting::HelpFile).c_str(), HELP_CONTEXT, spec_.helpContext);
    else if (GetDlgItem(Hwnd(), id))
      End(id);
  }

  // An X grab may hold the mouse, and would keep it from the buttons.
  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A result other than 0 is the answer to the message; 0 lets the dialog go on with it.
    const INT_PTR preset =
        ztctrl::PreProcessDialogMessage(Hwnd(), message, wParam, lParam, ztctrl::DialogKind::MessageDialog);
    // The root windows are compared because a pressed button of this box holds the mouse itself,
    // and releasing it then would lose the click.
    if (message == WM_NCHITTEST && GetCapture() && GetAncestor(GetCapture(), GA_ROOT) != Hwnd()) ReleaseCapture();
    return preset ? std::optional<LRESULT>(preset) : std::nullopt;
  }

  // A wrapWidth of 0 measures without wrapping. An empty text is measured as a blank, so that it
  // still has the height of a line, and DT_NOPREFIX makes an ampersand count as a character.
  SIZE Measure(const std::string& text, int wrapWidth = 0) const {
    const win::WindowDc dc{Hwnd()};
    const win::Selected inUse{dc, font_};
    RECT box{0, 0, wrapWidth, 0};
    const UINT wrapping = wrapWidth > 0 ? DT_WORDBREAK | DT_EDITCONTROL : 0;
    DrawTextA(dc, text.empty() ? " " : text.c_str(), -1, &box, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | wrapping);
    return {box.right, box.bottom};
  }

  // An index past the end means the last button: 7 with Yes and No gives No. It needs buttons_ to
  // be filled, so CreateButtons calls it only after its loop.
  HWND DefaultButton() const { return buttons_[std::min(spec_.defaultButton, buttons_.size() - 1)]; }

  void CreateButtons() {
    std::vector<Message> ids = ButtonsOf(spec_.buttons);
    if (spec_.helpContext != 0) ids.push_back(ButtonHelp);
    // Buttons share one size. With a "W" 11 wide and 16 high they start at 66 by 28; a caption 80
    // wide then raises the width to 91 for the whole row.
    buttonSize_ = {kNarrowestButtonUnits * unit_.cx, unit_.cy * 7 / 4};
    for (const Message id : ids) {
      const std::string caption = win::LoadText(Resources(), static_cast<UINT>(id));
      // A caption missing from the language library ends the whole program.
      if (caption.empty()) FatalAppExitA(0, "Resource String for button text not found in rmbInitDialog.");
      buttonSize_.cx = std::max(buttonSize_.cx, Measure(caption).cx + unit_.cx);
      // Only the first button starts a group, so the arrow keys move through the row as one.
      const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (buttons_.empty() ? WS_GROUP : 0);
      // Created without a size, because the common width is known only after the last caption;
      // LayOut places them.
      buttons_.push_back(CreateWindowA("Button", caption.c_str(), style, 0, 0, 0, 0, Hwnd(),
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr));
      SendMessageA(buttons_.back(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    SendMessageA(Hwnd(), DM_SETDEFID, static_cast<WPARAM>(GetDlgCtrlID(DefaultButton())), 0);
    SendMessageA(DefaultButton(), BM_SETSTYLE, BS_DEFPUSHBUTTON, FALSE);
    SetFocus(DefaultButton());
  }

  // A long text is spread evenly over as many lines as the width needs, but a line that the text ends with a line
  // feed and that fits the width is never broken.
  SIZE FitText(int widest) const {
    const SIZE unbroken = Measure(spec_.text);
    if (unbroken.cx <= widest) return unbroken;
    // With a text 1000 wide, a limit of 400 and a unit of 10, this gives 3 lines of (1000 + 50) /
    // 3 = 350, where filling each line would leave a short last one. The slack makes room for
    // breaks that fall between words. A line of its own that is 380 wide then raises the width to
    // 380.
    const int lines = (unbroken.cx + widest - 1) / widest;
    int width = (unbroken.cx + kLineSlackUnits * unit_.cx) / lines;
    for (const std::string_view line : base::Split(spec_.text, '\n')) {
      const int lineWidth = Measure(std::string(line)).cx;
      if (lineWidth <= widest) width = std::max(width, lineWidth);
    }
    return Measure(spec_.text, width);
  }

  void PlaceIcon(int x, int y) const {
    // Has no entry for BoxIcon::None; LayOut calls this only when there is an icon.
    const char* const icons[] = {IDI_WARNING, IDI_ERROR, IDI_QUESTION, IDI_INFORMATION};
    const HWND control = GetDlgItem(Hwnd(), IDC_MESSAGE_ICON);
    const HICON icon = LoadIconA(nullptr, icons[base::ToNumber(spec_.icon)]);
    SendMessageA(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    MoveWindow(control, x, y, kIconSize, kIconSize, FALSE);
  }

  void PlaceText(int x, int y, SIZE size) const {
    constexpr LONG kAlignments[] = {SS_CENTER, SS_LEFT, SS_RIGHT};
    const HWND control = GetDlgItem(Hwnd(), IDC_MESSAGE_TEXT);
    // SS_LEFT is 0, so adding the bits gives the wanted alignment only if the template sets none
    // of its own.
    SetWindowLongA(control, GWL_STYLE,
                   GetWindowLongA(control, GWL_STYLE) | kAlignments[base::ToNumber(spec_.alignment)]);
    SetWindowTextA(control, spec_.text.c_str());
    MoveWindow(control, x, y, size.cx, size.cy, FALSE);
  }

  void LayOut() const {
    const int margin = GetSystemMetrics(SM_CXVSCROLL);
    const int iconSize = spec_.icon == BoxIcon::None ? 0 : kIconSize;
    const int textLeft = margin + iconSize + (iconSize == 0 ? 0 : margin);
    const int step = buttonSize_.cx + unit_.cx;
    // The last button has no gap after it: two buttons 91 wide with a unit of 11 make 2 * 102 - 11
    // = 193.
    const int rowWidth = static_cast<int>(buttons_.size()) * step - unit_.cx;
    // The text may take half of the screen width left beside the icon, or the width of the button
    // row if that is more.
    const SIZE text = FitText(std::max(rowWidth, (GetSystemMetrics(SM_CXSCREEN) - textLeft - margin) / 2));
    const int bodyHeight = std::max<int>(text.cy, iconSize);
    const int captionWidth = Measure(spec_.caption).cx + 3 * GetSystemMetrics(SM_CYCAPTION);
    const int width = std::max({rowWidth + 2 * margin, captionWidth, textLeft + static_cast<int>(text.cx) + margin});

    // The lower of icon and text is centred on the other: beside a text 60 high, the icon starts
    // 14 below the margin.
    if (iconSize != 0) PlaceIcon(margin, margin + (bodyHeight - iconSize) / 2);
    PlaceText(textLeft, margin + (bodyHeight - text.cy) / 2, text);
    const int rowTop = 2 * margin + bodyHeight;
    int x = (width - rowWidth) / 2;
    for (const HWND button : buttons_)
      MoveWindow(button, std::exchange(x, x + step), rowTop, buttonSize_.cx, buttonSize_.cy, FALSE);

    // These are the measures of the client area; AdjustWindowRectEx adds the border and caption
    // before the window is sized.
    RECT frame{0, 0, width, rowTop + buttonSize_.cy + margin * 2 / 3};
    AdjustWindowRectEx(&frame, GetWindowLongA(Hwnd(), GWL_STYLE), FALSE, GetWindowLongA(Hwnd(), GWL_EXSTYLE));
    MoveWindow(Hwnd(), 0, 0, win::Width(frame), win::Height(frame), FALSE);
    win::CentreWindow(Hwnd());
  }

  // Only a reference, so the spec must outlive the dialog; ShowMessageBox holds it for the whole
  // modal run.
  const MessageBoxSpec& spec_;
  HFONT font_ = nullptr;
  SIZE unit_{};
  SIZE buttonSize_{};
  std::vector<HWND> buttons_;
};

}  // namespace

Message ShowMessageBox(HWND owner, const MessageBoxSpec& spec) {
  if (!messageBoxHooks.UseOwnBox()) return ShowSystemBox(owner, spec);
  messageBoxHooks.CloseSplashWindow();
  const INT_PTR button = MessageDialog{spec}.RunModal(owner);
  return button < 0 ? ShowSystemBox(owner, spec) : Message{static_cast<int>(button)};
}

}  // namespace xserver
