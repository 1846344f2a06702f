// "Q7commandlist32": a placeholder that builds a command-entry panel at its place in the dialog: a label, two radio
// buttons choosing the list shown, a command-history combo, a browse button and the list of commands.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "base/text.h"
#include "hostsession/companions/framework/misc/q7misc.h"
#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/dialog/base/control_classes.h"
#include "hostsession/dialog/base/control_factories.h"
#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/controls/owner_draw_list.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

// CheckRadioButton works on a range of identifiers, so the two radio buttons have to keep adjacent
// numbers.
enum Child : int { kFirstRadio = 701, kSecondRadio = 702, kLine = 703, kBrowse = 704, kList = 705, kLabel = 707 };
enum Text : UINT { kLabelText = 200, kFirstText = 201, kSecondText = 202, kBrowseText = 203, kTipFormat = 205 };
constexpr int kScriptDialog = 8;  // the file dialog that chooses a script to run
constexpr DWORD kHotTracking = kStyle20000;
constexpr DWORD kNoLabel = 0x400;
constexpr size_t kTextRoom = 514;
constexpr size_t kNameRoom = 31;
constexpr size_t kTipRoom = 128;
constexpr LONG kJapanese = 5;
// The framework's settings that together ask for the APL keyboard's characters in the command line.
constexpr UINT kAplKeyboard = 389;
constexpr LONG kAplOn = 1;

}  // namespace

// Build makes the panel's windows as children of the parent, not of this control, so their
// notifications go to the dialog, which calls back through the cmdlist functions. This control
// keeps the handles, and has to show, enable and destroy those windows itself.
class CommandList : public ControlObject {
 public:
  explicit CommandList(HWND window) : ControlObject(window, ControlType::CommandList) {}

  void AfterCreate() override {
    session_ = Session();
    application_ = q7::GetSettings(session_);
    // Selects the syntax used for the lines: a name followed by a blank and its argument, instead
    // of an argument in parentheses.
    alternate_ = q7::GetNumber(application_, 267) != 0;
    normalFont_ = q7::GetNumber(application_, UINT(q7::Setting::UserLanguage)) == kJapanese;
    aplFont_ = q7::GetNumber(application_, kAplKeyboard) == kAplOn &&
               q7::GetNumber(application_, UINT(q7::Setting::ScriptLanguage)) == kAplOn;
    // Comes last, because Build and the Fill it calls use the settings read above.
    Build();
  }

  void SetStyle(DWORD bits) override {
    // The label is made only once, in Build, so clearing the bit later does not bring it back. The
    // radio buttons keep the place they got beside it.
    if (bits & kNoLabel) DestroyChildWindow(children_[5]);
    ControlObject::SetStyle(bits);
  }

  // The placeholder has no look of its own; validating its area just stops further paint messages.
  LRESULT OnPaint(UINT, WPARAM, LPARAM) override {
    ValidateRect(window_, nullptr);
    return 0;
  }
  // Disabling also clears the list's selection. The second radio button is enabled only while the
  // session has procedures to list.
  void OnEnable(bool enabled) override {
    if (!enabled && children_[0]) SendMessageA(children_[0], LB_SETCURSEL, WPARAM(-1), 0);
    for (HWND child : children_) {
      if (child) EnableWindow(child, enabled && (child != children_[3] || secondSource_));
    }
  }
  void OnShowWindow(bool shown) override {
    for (HWND child : children_) {
      if (child) ShowWindow(child, shown ? SW_SHOW : SW_HIDE);
    }
    // The children lie in the parent, so it is the parent's area that has to be redrawn when they
    // come or go.
    if (parent_) InvalidateRect(parent_, &panel_, TRUE);
  }
  // Destroying this window would not destroy the panel, whose windows belong to the parent.
  LRESULT ReleaseChildren(UINT, WPARAM, LPARAM) override {
    for (HWND& child : children_) DestroyChildWindow(child);
    return 1;
  }

  // Every id but the second radio button's selects the command list. Choosing the mode already
  // shown returns early, so the list keeps its selection and scroll position.
  void DisplayMode(int id) {
    const int mode = id == kSecondRadio ? 0 : 1;
    if (mode == mode_) return;
    mode_ = mode;
    Fill();
  }

  LRESULT List(int kind, LPARAM argument) {
    switch (kind) {
      case kCommandListInsert:
        return InsertSelected();
      case kCommandListCancelThenTip:
        // A start of -1 removes the selection from the combo's edit field, so the tip is shown
        // with nothing marked in the line.
        SendMessageA(children_[1], CB_SETEDITSEL, 0, MAKELPARAM(-1, 0));
        return Tip(int(argument));
      case kCommandListTip:
        return Tip(int(argument));
    }
    return 0;
  }

  // Lets the user choose a script and puts its name into the command line. If the caret already
  // stands in an empty pair of quotes after the run-script keyword, only the name goes in;
  // otherwise a whole statement form is inserted first.
  void BrowseScript() {
    DialogClient* client = ClientOf(session_);
    const HWND line = children_[1];
    if (!client || !line) return;
    FileRequest request{};
    const bool chosen = fileNameDialog(client, kScriptDialog, &request, 0) != 0;
    // The arguments typed in the dialog are the dialog's memory, given back once they are used.
    const std::string arguments = request.argumentText ? request.argumentText : "";
    // Freed before the test for a cancelled dialog, so that both outcomes give the memory back.
    if (request.argumentText) q7::MiscFree(std::exchange(request.argumentText, nullptr));
    if (!chosen) return;
    // Deletes the selected text, so the caret test below sees the line as it will be when the name
    // goes in.
    checReplaceSel(line, "");
    const UINT script = CallCommand(session_);
    char keyword[kNameRoom + 1] = "";
    q7::GetCommandName(session_, script, keyword, kNameRoom);
    if (!ScriptCommandAtCaret(keyword)) {
      char form[kTextRoom] = "";
      q7::WriteStatementForm(session_, script, alternate_, form, sizeof form);
      DWORD start = 0, end = 0;
      checGetSel(line, &start, &end);
      checReplaceSel(line, form);
      // Puts the caret just after the form's first character, from where checSelectArg looks for
      // the argument that the file name is to replace.
      checSetSel(line, int(start) + 1, int(start) + 1);
      checSelectArg(line);
    }
    DWORD nameStart = 0, nameEnd = 0;
    // Remembers where the name begins, for the check on the argument's position further down.
    checGetSel(line, &nameStart, &nameEnd);
    checReplaceSel(line, request.fileName);
    if (!arguments.empty()) {
      checSelectArg(line);
      checSelectArg(line);
      // Only an argument after the name is replaced; a line without one keeps its name.
      DWORD start = 0, end = 0;
      checGetSel(line, &start, &end);
      // With the name starting at 10 and 8 characters long, a selection from 18 on lies behind it
      // and is replaced; an earlier one would overwrite the name itself.
      if (start >= nameStart + DWORD(strlen(request.fileName))) checReplaceSel(line, arguments.c_str());
    }
    SetFocus(line);
    InvalidateRect(line, nullptr, TRUE);
    UpdateWindow(line);
  }

  // The caret stands between two double quotes after "(" or a blank, and the run-script keyword comes before them.
  bool ScriptCommandAtCaret(const char* keyword) const {
    char text[kTextRoom + 1] = "";
    GetWindowTextA(children_[1], text, sizeof text);
    const std::string_view line = text;
    DWORD caret = 0, end = 0;
    checGetSel(children_[1], &caret, &end);
    // In RUN("") the caret at 5 has a quote on each side, the parenthesis at 3 and RUN before it.
    // The limits on the caret keep the indexes caret - 2 and caret inside the line.
    if (caret < 2 || caret >= line.size() || line[caret - 1] != '"' || line[caret] != '"') return false;
    if (line[caret - 2] != '(' && line[caret - 2] != ' ') return false;
    std::string_view before = line.substr(0, caret - 2);
    while (!before.empty() && before.back() == ' ') before.remove_suffix(1);
    const std::string_view word = keyword;
    // An empty keyword is refused, since every text ends with an empty one.
    return !word.empty() && before.size() >= word.size() &&
           base::EqualsIgnoringCase(before.substr(before.size() - word.size()), word);
  }

  // Takes the ampersands out of the texts, so they no longer mark access keys: "&List" becomes
  // "List". The browse button is not among the windows treated.
  void RemoveAccels() {
    for (HWND window : {window_, children_[2], children_[3], children_[5]}) {
      if (!window) continue;
      char text[64] = "";
      GetWindowTextA(window, text, sizeof text);
      std::string plain = text;
      std::erase(plain, '&');
      SetWindowTextA(window, plain.c_str());
    }
  }

 private:
  std::string Text(UINT number) const {
    char text[100] = "";
    q7::LoadCoreString(session_, Q7_GROUP_SHELL, number, text, sizeof text);
    return text;
  }

  // Lays the panel out in the rectangle the placeholder has in the dialog, fills the list, and
  // then gives the children the placeholder's own visible and enabled state. Without a parent no
  // child is made, and the handles stay null.
  void Build() {
    if (!parent_) return;
    // The shared normal font comes first if the language asks for it, then the control's own font,
    // then the system's default.
    const HFONT font = normalFont_ && SharedObjects().normalFont ? SharedObjects().normalFont
                       : font_                                   ? font_
                                                                 : HFONT(GetStockObject(DEFAULT_GUI_FONT));
    const HFONT aplFont = aplFont_ ? SharedObjects().normalAplFont : nullptr;
    const HDC dc = GetDC(window_);
    const HGDIOBJ before = SelectObject(dc, aplFont ? aplFont : font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const int charWidth = metrics.tmAveCharWidth + metrics.tmOverhang;
    const int lineHeight = metrics.tmHeight;
    const auto x = [charWidth](int units) { return MulDiv(units, charWidth, 4); };
    const auto y = [lineHeight](int units) { return MulDiv(units, lineHeight, 8); };
    const auto measure = [dc](const std::string& text) {
      RECT rect{0, 0, 0, 0};
      DrawTextA(dc, text.c_str(), -1, &rect, DT_CALCRECT | DT_SINGLELINE);
      return int(rect.right);
    };
    RECT place;
    GetWindowRect(window_, &place);
    // The children are placed in the parent's client coordinates, so both corners of the screen
    // rectangle are converted.
    MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&place), 2);
    const auto make = [&](const char* name, const std::string& text, DWORD style, DWORD exStyle, int left, int top,
                          int width, int height, int id) {
      const HWND child = CreateWindowExA(exStyle, name, text.c_str(), WS_CHILD | WS_VISIBLE | style, left, top, width,
                                         height, parent_, HMENU(INT_PTR(id)), LibraryInstance(), nullptr);
      if (child) SendMessageA(child, WM_SETFONT, WPARAM(font), FALSE);
      return child;
    };
    const std::string label = Text(kLabelText), first = Text(kFirstText), second = Text(kSecondText);
    // The spacing follows the APL font, but the label and the buttons are shown in the ordinary
    // one, so their widths have to be measured with that.
    if (aplFont) SelectObject(dc, font);
    const int labelWidth = measure(label);
    int left = place.left + labelWidth;
    // The radio buttons' own circles come on top of their texts, so that neither text is cut.
    const int glyph = GetSystemMetrics(SM_CXMENUCHECK);
    const int firstWidth = measure(first) + x(4) + glyph, secondWidth = measure(second) + x(4) + glyph;
    SelectObject(dc, before);
    ReleaseDC(window_, dc);
    children_[2] = make("BUTTON", first, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, left, place.top, firstWidth,
                        y(10), kFirstRadio);
    children_[3] =
        make("BUTTON", second, BS_AUTORADIOBUTTON, 0, left + firstWidth, place.top, secondWidth, y(10), kSecondRadio);
    children_[5] = make("STATIC", label, 0, 0, place.left, place.top, labelWidth, y(10), kLabel);
    const int lineTop = place.top + y(11);
    children_[1] = make("Q7cmdhisteditcombo32", "", WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                        q7::MiscIsNewLook() ? WS_EX_CLIENTEDGE : 0, place.left, lineTop,
                        place.right - place.left - x(50), y(14) * 8, kLine);
    // Only the command line gets the APL font; make has already given it the ordinary one.
    if (aplFont && children_[1]) SendMessageA(children_[1], WM_SETFONT, WPARAM(aplFont), FALSE);
    children_[4] =
        make("BUTTON", Text(kBrowseText), WS_TABSTOP, 0, place.right - x(40), lineTop, x(40), y(14), kBrowse);
    const int listTop = lineTop + y(14) + y(3);
    children_[0] =
        make("Q7listbox32", "", WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT, 0,
             place.left + 1, listTop, place.right - place.left - 2, std::max(0L, place.bottom - listTop), kList);
    vcSetStyle(children_[0], vcGetStyle(children_[0]) | kHotTracking);
    if (!normalFont_ && SharedObjects().smallFont)
      SendMessageA(children_[0], WM_SETFONT, WPARAM(SharedObjects().smallFont), FALSE);
    panel_ = place;
    InflateRect(&panel_, 2, 2);
    // The placeholder shrinks to nothing so that it does not cover the panel. Its rectangle has
    // been saved in place and panel_ by now.
    MoveWindow(window_, 0, 0, 0, 0, FALSE);
    // The second source is the session's procedures, there while the command that calls them is.
    const q7::SessionServices* services = q7::GetSessionServices(session_);
    secondSource_ = services && services->proceduresAvailable && services->proceduresAvailable(session_);
    if (children_[3]) EnableWindow(children_[3], secondSource_);
    CheckRadioButton(parent_, kFirstRadio, kSecondRadio, kFirstRadio);
    mode_ = 1;
    Fill();
    const LONG style = GetWindowLongA(window_, GWL_STYLE);
    // The children were created visible and enabled, so a placeholder that is hidden or disabled
    // has to pass that on here.
    OnShowWindow((style & WS_VISIBLE) != 0);
    OnEnable(!(style & WS_DISABLED));
  }

  // Called once for each command; context carries the CommandList. Skipped commands return TRUE as
  // well, so they do not end the enumeration.
  static BOOL WINAPI AddCommand(q7::Instance instance, UINT command, LPARAM context) {
    // A command whose words are addresses is not one that a typed line can give.
    if (q7::GetCommandKind(q7::GetSettings(instance), command) == UINT(q7::CommandKind::Internal)) return TRUE;
    const auto* self = reinterpret_cast<const CommandList*>(context);
    char name[kNameRoom] = "";
    q7::GetCommandNameInSyntax(instance, command, self->alternate_, name, sizeof name);
    const HWND list = self->children_[0];
    const LRESULT row = SendMessageA(list, LB_ADDSTRING, 0, LPARAM(name));
    // The list is sorted, so the row comes from LB_ADDSTRING's answer and not from a count. A
    // negative answer means that nothing was added.
    if (row >= 0) SendMessageA(list, LB_SETITEMDATA, WPARAM(row), LPARAM(command));
    return TRUE;
  }

  // Empties the list and fills it for the current mode: commands in mode 1, otherwise the
  // session's procedures, if it has them.
  void Fill() {
    const HWND list = children_[0];
    if (!list) return;
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    vcSetElement(list, 12, mode_ == 1 ? (alternate_ ? 1 : 2) : (alternate_ ? 5 : 6));
    if (mode_ == 1) {
      q7::EnumerateCommands(session_, 0, AddCommand, LPARAM(this));
      return;
    }
    const q7::SessionServices* services = q7::GetSessionServices(session_);
    if (secondSource_ && services && services->enumerateProcedures)
      services->enumerateProcedures(session_, list, AddProcedure);
  }

  // The command that calls the session's procedures.
  static UINT CallCommand(SessionId session) {
    // Without an application record the result is UINT(-1) in place of a command number.
    const q7::ApplicationRecord* names = q7::GetApplicationRecord(session);
    return names ? UINT(names->scriptCommand) : UINT(-1);
  }

  // A procedure is listed as the argument that its call takes.
  static BOOL WINAPI AddProcedure(q7::Instance instance, HWND list, const char* procedure) {
    // Read from the settings again because this callback is given no CommandList to take
    // alternate_ from.
    const bool alternate = q7::GetNumber(q7::GetSettings(instance), 267) != 0;
    char text[kTextRoom] = "";
    if (!q7::FormatProcedure(instance, alternate, CallCommand(instance), procedure, text, sizeof text)) return TRUE;
    const LRESULT row = SendMessageA(list, LB_ADDSTRING, 0, LPARAM(text));
    // Each procedure row carries the number of the calling command, so InsertSelected and Tip can
    // read the item data in the same way in both modes.
    if (row >= 0) SendMessageA(list, LB_SETITEMDATA, WPARAM(row), LPARAM(CallCommand(instance)));
    return TRUE;
  }

  // Replaces the line's selection with the selected row as a statement and returns the row, or -1
  // when no row is selected or there is no line. Blanks are added where the new text would
  // otherwise touch its neighbours.
  LRESULT InsertSelected() {
    const HWND list = children_[0], line = children_[1];
    const LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (row < 0 || !line) return -1;
    char text[kTextRoom + 1] = "";
    GetWindowTextA(line, text, sizeof text);
    DWORD start = 0, end = 0;
    SendMessageA(line, CB_GETEDITSEL, WPARAM(&start), LPARAM(&end));
    const std::string current = text;
    std::string insertion;
    // Only a bare caret gets a leading blank; a selection is replaced just where it stands.
    if (start > 0 && start == end && start <= current.size() && current[start - 1] != ' ') insertion = " ";
    const UINT command = UINT(SendMessageA(list, LB_GETITEMDATA, WPARAM(row), 0));
    if (mode_ == 1) {
      char form[kTextRoom] = "";
      q7::WriteStatementForm(session_, command, alternate_, form, sizeof form);
      insertion += form;
    } else {
      // The call of a procedure: the command, then its argument in parentheses, or after a blank.
      char name[kNameRoom] = "";
      q7::GetCommandNameInSyntax(session_, command, alternate_, name, sizeof name);
      // A failed length query counts as 0. The extra byte takes the terminating null that
      // LB_GETTEXT writes, and the resize below removes it again.
      std::string entry(size_t(std::max<LRESULT>(SendMessageA(list, LB_GETTEXTLEN, WPARAM(row), 0), 0)) + 1, '\0');
      SendMessageA(list, LB_GETTEXT, WPARAM(row), LPARAM(entry.data()));
      entry.resize(std::strlen(entry.c_str()));
      // For the command CALL and the entry 'P1' this gives CALL('P1'), or CALL 'P1' in the
      // alternate syntax.
      insertion += std::string{name} + (alternate_ ? " " : "(") + entry + (alternate_ ? "" : ")");
    }
    if (end < current.size() && current[end] != ' ') insertion += ' ';
    checReplaceSel(line, insertion.c_str());
    const int at = int(start) + (insertion[0] == ' ' ? 1 : 0);
    // Selects the inserted text without its leading blank. With the caret at 1 behind A, the form
    // B C goes in as four characters from 1, and 2 to 5 is selected.
    checSetSel(line, at, int(start) + int(insertion.size()));
    return row;
  }

  // A negative index clears the tip and returns 0; otherwise the tip is made from the command's
  // name and description, and the result is 1.
  LRESULT Tip(int index) {
    const HWND list = children_[0];
    if (index < 0) {
      vcSetTipText(list, "");
      return 0;
    }
    const UINT command = UINT(SendMessageA(list, LB_GETITEMDATA, WPARAM(index), 0));
    char name[kNameRoom] = "";
    q7::GetCommandTipName(session_, command, name, sizeof name);
    char description[kTipRoom] = "";
    q7::GetCommandDescription(session_, command, description, sizeof description);
    // wsprintf writes at most 1024 characters; the tip keeps its first 127.
    char formatted[1025] = "";
    wsprintfA(formatted, Text(kTipFormat).c_str(), name, description);
    char tip[kTipRoom] = "";
    base::CopyText({tip, sizeof tip}, formatted);
    vcSetTipText(list, tip);
    return 1;
  }

  SessionId session_ = 0;
  q7::Application* application_ = nullptr;
  bool alternate_ = false;
  bool normalFont_ = false;
  bool aplFont_ = false;
  // 1 shows the commands, 0 the procedures; -1 means that no list has been chosen yet.
  int mode_ = -1;
  bool secondSource_ = false;
  HWND children_[6] = {};  // list, line, first radio, second radio, button, label
  // The panel's area in the parent's coordinates, two pixels larger on each side than the
  // placeholder was.
  RECT panel_{};
};

ControlObject* MakeCommandList(HWND window) { return new CommandList(window); }

extern "C" {

void WINAPI cmdlistDisplayMode(HWND window, int id) {
  if (auto* list = GetControl<CommandList>(window)) list->DisplayMode(id);
}

LRESULT WINAPI cmdlistList(HWND window, int kind, LPARAM argument) {
  auto* list = GetControl<CommandList>(window);
  return list ? list->List(kind, argument) : 0;
}

void WINAPI cmdlistBrowseScript(HWND window) {
  if (auto* list = GetControl<CommandList>(window)) list->BrowseScript();
}

void WINAPI cmdlistRemoveAccels(HWND window) {
  if (auto* list = GetControl<CommandList>(window)) list->RemoveAccels();
}

}  // extern "C"

}  // namespace q7dlg
