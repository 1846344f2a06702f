#include "terminal/companions/usek6x/message_box.h"

#include <algorithm>

#include "base/scope_guard.h"
#include "base/win/dialog.h"
#include "base/win/guards.h"
#include "base/win/window.h"
#include "terminal/companions/usek6x/placement.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/usek6x_ids.h"

namespace terminal::usek {
namespace {

struct Choice {
  Answer answer;
  UINT label;
};

std::vector<Choice> ChoicesOf(Buttons buttons) {
  if (buttons == Buttons::DisconnectOrKeep)
    return {{Answer::Ok, IDS_DISCONNECT_BUTTON}, {Answer::Keep, IDS_KEEP_BUTTON}};
  std::vector<Choice> choices = {{Answer::Ok, IDS_REPLACE_BUTTON}};
  const bool all = buttons == Buttons::ReplaceAppendRename;
  if (all || buttons == Buttons::ReplaceAppend) choices.push_back({Answer::Append, IDS_APPEND_BUTTON});
  if (all || buttons == Buttons::ReplaceRename) choices.push_back({Answer::Rename, IDS_RENAME_BUTTON});
  choices.push_back({Answer::Cancel, IDS_CANCEL_BUTTON});
  return choices;
}

// Makes a dialog taller by what a text control lacks for its text, moving the controls below it down.
void FitText(HWND dialog, HWND text) {
  const RECT area = RectInParent(text);
  RECT needed = area;
  const win::WindowDc dc(text);
  const win::Selected font(dc, win::FromParam<void>(SendMessageA(text, WM_GETFONT, 0, 0)));
  DrawTextA(dc, win::WindowText(text).c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
  const int more = needed.bottom - area.bottom;
  if (more <= 0) return;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (RectInParent(child).top >= area.bottom) MoveBy(child, 0, more);
  }
  GrowBy(text, 0, more);
  GrowBy(dialog, 0, more);
}

// A question whose answers the system's message box does not have.
class ChoiceBox : public win::Dialog {
 public:
  ChoiceBox(Buttons buttons, std::string caption, std::string text)
      : Dialog(LanguageLibrary(), IDD_CHOICE_BOX),
        choices_(ChoicesOf(buttons)),
        caption_(std::move(caption)),
        text_(std::move(text)) {}

 private:
  void OnInit() override {
    SetWindowTextA(Hwnd(), caption_.c_str());
    Item(IDC_BOX_TEXT).SetText(text_);
    Item(IDC_BOX_ICON).Send(STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_QUESTION)));
    // The template's buttons are taken from the right, and each gets its answer as its id.
    int place = IDC_BOX_LAST_BUTTON;
    for (auto choice = choices_.rbegin(); choice != choices_.rend(); ++choice) {
      const win::Control button = Item(place--);
      button.SetText(TextById(choice->label));
      button.Show(true);
      SetWindowLongPtrA(button, GWLP_ID, static_cast<LONG_PTR>(choice->answer));
    }
    FitText(Hwnd(), Item(IDC_BOX_TEXT));
    Item(IDOK).Focus();
  }

  void OnCancel() override { End(static_cast<INT_PTR>(choices_.back().answer)); }

  void OnCommand(int id, int) override {
    if (std::ranges::count(choices_, Answer{id}, &Choice::answer) > 0) End(id);
  }

  std::vector<Choice> choices_;
  std::string caption_;
  std::string text_;
};

class InputDialog : public win::Dialog {
 public:
  explicit InputDialog(const InputRequest& request) : Dialog(LanguageLibrary(), IDD_INPUT_BOX), request_(request) {}

  std::string answer;

 private:
  void OnInit() override {
    SetWindowTextA(Hwnd(), request_.title.c_str());
    Item(IDC_BOX_TEXT).SetText(request_.prompt);
    const win::Control field = Item(IDC_BOX_ANSWER);
    field.LimitText(request_.maxLength);
    if (request_.password) field.Send(EM_SETPASSWORDCHAR, '*');
    field.SetText(request_.initial);
    FitText(Hwnd(), Item(IDC_BOX_TEXT));
  }

  bool OnOk() override {
    answer = Item(IDC_BOX_ANSWER).Text().substr(0, request_.maxLength);
    return true;
  }

  const InputRequest& request_;
};

UINT SystemStyle(MessageStyle style) {
  const UINT icon = style.icon == Icon::Error      ? MB_ICONERROR
                    : style.icon == Icon::Question ? MB_ICONQUESTION
                    : style.icon == Icon::Warning  ? MB_ICONWARNING
                    : style.icon == Icon::None     ? 0
                                                   : MB_ICONINFORMATION;
  // The plain sets of buttons are numbered as Windows numbers them.
  return icon | static_cast<UINT>(style.buttons) | (style.secondIsDefault ? MB_DEFBUTTON2 : 0) |
         (style.topmost ? MB_TOPMOST | MB_SETFOREGROUND : 0) | (style.systemModal ? MB_SYSTEMMODAL : 0);
}

// The system calls back without a word of the caller's; boxes are modal, so the one on show is the last one opened.
void (*helpOfBoxOnShow)(DWORD context) = nullptr;

void CALLBACK OnBoxHelp(LPHELPINFO help) {
  if (helpOfBoxOnShow) helpOfBoxOnShow(static_cast<DWORD>(help->dwContextId));
}

INT_PTR SystemBoxWithHelp(HWND owner, MessageStyle style, const std::string& caption, const std::string& text) {
  const base::ScopedValue shown{helpOfBoxOnShow, style.showHelp};
  MSGBOXPARAMSA box{.cbSize = sizeof box,
                    .hwndOwner = owner,
                    .lpszText = text.c_str(),
                    .lpszCaption = caption.c_str(),
                    .dwStyle = SystemStyle(style) | MB_HELP,
                    .dwContextHelpId = style.helpContext,
                    .lpfnMsgBoxCallback = OnBoxHelp};
  return MessageBoxIndirectA(&box);
}

}  // namespace

Answer ShowMessageBox(HWND owner, MessageStyle style, const std::string& caption, const std::string& text) {
  const bool helped = style.helpContext != 0 && style.showHelp;
  const INT_PTR answer = style.buttons >= Buttons::Replace ? ChoiceBox(style.buttons, caption, text).RunModal(owner)
                         : helped                          ? SystemBoxWithHelp(owner, style, caption, text)
                                  : MessageBoxA(owner, text.c_str(), caption.c_str(), SystemStyle(style));
  return answer > 0 ? static_cast<Answer>(answer) : Answer::Cancel;
}

Answer MessageBoxById(HWND owner, MessageStyle style, UINT captionId, UINT textId, const Inserts& inserts) {
  std::string text = TextById(textId, inserts);
  if (text.empty()) text = TextById(IDS_UNKNOWN_MESSAGE, {std::to_string(textId)});
  return ShowMessageBox(owner, style, TextById(captionId), text);
}

void ShowOutOfMemory(HWND owner) { MessageBoxById(owner, kError, IDS_PROGRAM_NAME, IDS_OUT_OF_MEMORY); }

std::optional<std::string> InputBox(HWND owner, const InputRequest& request) {
  InputDialog dialog(request);
  if (dialog.RunModal(owner) != IDOK) return std::nullopt;
  return dialog.answer;
}

}  // namespace terminal::usek
