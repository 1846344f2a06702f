// "Q7cmdhisteditcombo32": the command line of a session, with the session's history of lines in its drop-down
// list, completion of command names, argument templates and moving from argument to argument.
#include <windows.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "base/text.h"
#include "hostsession/companions/framework/q7rom.h"
#include "hostsession/dialog/base/control_factories.h"
#include "hostsession/dialog/base/gdi_objects.h"
#include "hostsession/dialog/base/placement.h"
#include "hostsession/dialog/controls/command_history.h"
#include "hostsession/dialog/controls/owner_draw_list.h"
#include "hostsession/dialog/q7dialog.h"

namespace q7dlg {

namespace {

constexpr size_t kLineRoom = 512;
constexpr int kMostLines = 32;
constexpr size_t kNameRoom = 31;
constexpr LONG kJapanese = 5;
constexpr char kEditProperty[] = "Q7HistoryEdit";
enum Event : int { kEnter = 0, kEscape = 1 };
constexpr UINT kHelpTopic = 87;
// In the editions that setting 37 names 3 and 4, the script command's template names the script with a word of the
// core's: text 220, or 221 when the command was typed with the object prefix.
constexpr UINT kEditionSetting = 37;
constexpr LONG kScriptEditions[] = {3, 4};
constexpr UINT kScriptWord = 220;
constexpr UINT kPrefixedScriptWord = 221;

// Called from inside the core, so no exception may leave it: a table that cannot grow stops the walk.
BOOL WINAPI CollectName(q7::Instance instance, UINT command, LPARAM context) {
  // A command whose words are addresses is not one that a typed line can give.
  if (q7::GetCommandKind(q7::GetSettings(instance), command) == UINT(q7::CommandKind::Internal)) return TRUE;
  char name[kNameRoom] = "";
  q7::GetCommandName(instance, command, name, kNameRoom - 1);
  auto& names = *reinterpret_cast<CommandNames*>(context);
  try {
    names.entries.emplace_back(name);
  } catch (const std::bad_alloc&) {
    names.exhausted = true;
    return FALSE;
  }
  return TRUE;
}

// The names go with the session's history, so a session that ends takes them along.
CommandNames& NamesOf(SessionId session) {
  CommandNames& names = SessionCommandNames(session);
  if (names.filled) return names;
  names.filled = true;
  char prefix[9] = "";
  q7::GetObjectPrefix(session, prefix, sizeof prefix);
  names.prefix = prefix;  // eight characters stay within the string's own room
  names.exhausted = false;
  try {
    names.entries.assign(1, std::string{});
  } catch (const std::bad_alloc&) {
    names.exhausted = true;
  }
  if (!names.exhausted) q7::EnumerateCommands(session, 0, CollectName, LPARAM(&names));
  // A table that could not be made whole offers no names at all.
  if (names.exhausted) std::vector<std::string>{}.swap(names.entries);
  return names;
}

bool IsWordChar(char c) { return IsCharAlphaNumericA(c) || c == '.'; }

}  // namespace

class HistoryCombo : public OwnerDrawList {
 public:
  explicit HistoryCombo(HWND window) : OwnerDrawList(window, ControlType::ComboBox) {}

  // The session keeps the lines, so the next combo shows them.
  LRESULT DefaultMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_DESTROY && session_) {
      std::vector<std::string>& lines = CommandHistory(session_);
      lines.clear();
      for (int row = 0; row < count_; ++row) {
        if (const ListItemRecord* record = Record(row)) lines.push_back(record->text);
      }
    }
    return OwnerDrawList::DefaultMessage(message, wParam, lParam);
  }

  void AfterCreate() override {
    session_ = Session();
    const bool japanese = q7::GetNumber(q7::GetSettings(session_), UINT(q7::Setting::UserLanguage)) == kJapanese;
    const HFONT font = japanese ? SharedObjects().smallAplFont : SharedObjects().smallFont;
    if (font) SendMessageA(window_, WM_SETFONT, WPARAM(font), FALSE);
    if (hasEditField_) {
      edit_ = ChildWindowFromPoint(window_, POINT{3, 3});
      if (edit_ && edit_ != window_) {
        SetPropA(edit_, kEditProperty, reinterpret_cast<HANDLE>(GetWindowLongPtrA(edit_, GWLP_WNDPROC)));
        SetWindowLongPtrA(edit_, GWLP_WNDPROC, LONG_PTR(EditProcedure));
        SendMessageA(edit_, EM_LIMITTEXT, kLineRoom, 0);
      } else {
        edit_ = nullptr;
      }
    }
    for (const std::string& line : CommandHistory(session_)) Insert(count_, line.c_str());
    FitComboDropHeight(window_);
  }

  void Add(const char* text) {
    const std::string given = text ? text : "";
    const std::string line{base::Trim(std::string_view{given}.substr(0, kLineRoom), " ")};
    if (line.empty()) return;
    if (parent_) SendMessageA(parent_, WM_SETREDRAW, FALSE, 0);
    const int same = FindString(-1, line.c_str(), true);
    if (same >= 0) {
      DeleteItem(same);
    } else if (count_ >= kMostLines) {
      DeleteItem(count_ - 1);
    }
    Insert(0, line.c_str());
    FitComboDropHeight(window_);
    if (parent_) {
      SendMessageA(parent_, WM_SETREDRAW, TRUE, 0);
      InvalidateRect(parent_, nullptr, TRUE);
    }
    SetWindowTextA(window_, given.c_str());
  }

  HistoryEventProc events_ = nullptr;
  bool skipEmptySelection_ = false;

  // In context-help mode a click shows the combo's help page instead of acting.
  bool HelpClick() {
    q7::Application* application = q7::GetSettings(session_);
    if (!application || !q7::GetNumber(application, UINT(q7::Setting::HelpPending))) return false;
    q7::SetNumber(application, UINT(q7::Setting::HelpPending), 0);
    q7::ShowHelpTopic(session_, kHelpTopic);
    return true;
  }

  bool Intercept(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message == WM_LBUTTONDOWN && HelpClick()) {
      result = 0;
      return true;
    }
    return OwnerDrawList::Intercept(message, wParam, lParam, result);
  }

 private:
  static LRESULT CALLBACK EditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    const auto previous = reinterpret_cast<WNDPROC>(GetPropA(edit, kEditProperty));
    if (!previous) return DefWindowProcA(edit, message, wParam, lParam);
    auto* combo = GetControl<HistoryCombo>(GetParent(edit));
    if (message == WM_DESTROY || !combo) {
      SetWindowLongPtrA(edit, GWLP_WNDPROC, LONG_PTR(previous));
      RemovePropA(edit, kEditProperty);
      return CallWindowProcA(previous, edit, message, wParam, lParam);
    }
    switch (message) {
      case WM_CHAR: {
        LRESULT result = 0;
        if (combo->Key(char(wParam), result)) return result;
        break;
      }
      case WM_KEYDOWN:
        if (combo->EndsCompletion(wParam)) combo->cycle_ = 0;
        break;
      case WM_GETDLGCODE: {
        // Enter and Escape belong to the event procedure, also where a dialog would take them for its buttons.
        LRESULT code = CallWindowProcA(previous, edit, message, wParam, lParam);
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (combo->events_ && key && key->message == WM_KEYDOWN &&
            (key->wParam == VK_RETURN || key->wParam == VK_ESCAPE)) {
          code |= DLGC_WANTMESSAGE;
        }
        return code;
      }
      case WM_KILLFOCUS:
        // The caret keeps its place when the focus comes back and the combo box empties the selection.
        combo->skipEmptySelection_ = true;
        break;
      case EM_SETSEL:
        if (wParam == 0 && lParam == 0 && combo->skipEmptySelection_) {
          combo->skipEmptySelection_ = false;
          return 0;
        }
        break;
      case WM_LBUTTONDOWN:
        if (combo->HelpClick()) return 0;
        break;
      case WM_SETTEXT: {
        const LRESULT result = CallWindowProcA(previous, edit, message, wParam, lParam);
        if (GetFocus() == edit) combo->NotifyParent(CBN_EDITCHANGE);
        return result;
      }
    }
    return CallWindowProcA(previous, edit, message, wParam, lParam);
  }

  // Every key but Ctrl+N, Ctrl+P and the modifiers themselves ends a completion round, also one that the edit field
  // takes without a character, such as Delete or an arrow.
  static bool EndsCompletion(WPARAM key) {
    if (key == VK_CONTROL || key == VK_SHIFT || key == VK_MENU) return false;
    return !(GetKeyState(VK_CONTROL) < 0 && (key == 'N' || key == 'P'));
  }

  // True when the key was handled, with its answer.
  bool Key(char c, LRESULT& result) {
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (!(control && (c == 14 || c == 16))) cycle_ = 0;
    if (control && c == 1) {
      InsertTemplate();
      return true;
    }
    if (control && (c == 14 || c == 16)) {
      Complete(c == 14);
      return true;
    }
    if (control && c == ' ') {
      SelectArgumentAtCaret(edit_);
      return true;
    }
    if ((c == '\r' || c == 27) && events_) {
      const HWND self = window_;
      const BOOL pass = events_(session_, self, c == '\r' ? kEnter : kEscape, &result);
      return !pass || !IsWindow(self);
    }
    return false;
  }

  // The word before the end of the text: letters, digits and periods, after a final "(" was dropped.
  void FindWord(std::string& text, size_t& start, bool& endedWithBlank) const {
    char buffer[kLineRoom + 1] = "";
    GetWindowTextA(edit_, buffer, sizeof buffer);
    text = buffer;
    endedWithBlank = !text.empty() && text.back() == ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty() && text.back() == '(') text.pop_back();
    start = text.size();
    while (start > 0 && IsWordChar(text[start - 1])) --start;
  }

  void Complete(bool forwards) {
    CommandNames& names = NamesOf(session_);
    if (cycle_ == 0) {
      bool blank = false;
      FindWord(typed_, wordStart_, blank);
      if (blank || (!typed_.empty() && typed_.back() == ')')) {
        typed_ += ' ';
        wordStart_ = typed_.size();
      }
      std::string word = typed_.substr(wordStart_);
      if (word.empty()) {
        const std::string lead = q7::GetNumber(q7::GetSettings(session_), 267) ? "." : names.prefix;
        typed_ += lead;
        word = lead;
      }
      size_t skip = 0;
      if (!word.empty() && word[0] == '.')
        skip = 1;
      else if (base::StartsWithIgnoringCase(word, "application."))
        skip = 12;
      else if (!names.prefix.empty() && base::StartsWithIgnoringCase(word, names.prefix))
        skip = names.prefix.size();
      else
        return;
      wordStart_ += skip;
      cycle_ = forwards ? 0 : int(names.entries.size());
    }
    const std::string word = typed_.substr(wordStart_);
    const int count = int(names.entries.size());
    for (int entry = cycle_ + (forwards ? 1 : -1); entry >= 1 && entry < count; entry += forwards ? 1 : -1) {
      const std::string& name = names.entries[size_t(entry)];
      if (base::StartsWithIgnoringCase(name, word)) {
        cycle_ = entry;
        SetEditText(typed_.substr(0, wordStart_) + name);
        return;
      }
      const int order = base::CompareIgnoringCase(name, word);
      if ((forwards && order > 0) || (!forwards && order < 0)) break;
    }
    if (cycle_) SetEditText(typed_);
    cycle_ = 0;
  }

  void InsertTemplate() {
    std::string text;
    size_t start = 0;
    bool blank = false;
    FindWord(text, start, blank);
    if (start == text.size()) return;
    BOOL prefixed = FALSE;
    const UINT command = q7::FindCommandByName(session_, session_, text.substr(start).c_str(), &prefixed);
    if (!command) return;
    char form[kLineRoom + 1] = "";
    if (!q7::WriteStatementForm(session_, command, prefixed, form, UINT(kLineRoom - start))) return;
    const size_t wordEnd = text.size();
    std::string line = text.substr(0, start) + form;
    if (line.size() > wordEnd && IsScriptCommand(command)) {
      // The core's word is written where the typed word ended, in place of the rest of the form.
      char word[kLineRoom + 1] = "";
      q7::LoadCoreString(session_, Q7_GROUP_SHELL, prefixed ? kPrefixedScriptWord : kScriptWord, word,
                         UINT(kLineRoom - wordEnd + 1));
      line = line.substr(0, wordEnd) + word;
    }
    SetEditText(line);
    SendMessageA(edit_, EM_SETSEL, wordEnd + 1, wordEnd + 1);
  }

  bool IsScriptCommand(UINT command) const {
    const q7::ApplicationRecord* names = q7::GetApplicationRecord(session_);
    if (!names || names->scriptCommand == -1 || UINT(names->scriptCommand) != command) return false;
    const LONG edition = q7::GetNumber(q7::GetSettings(session_), kEditionSetting);
    return std::ranges::find(kScriptEditions, edition) != std::end(kScriptEditions);
  }

  void SetEditText(const std::string& text) {
    SetWindowTextA(edit_, text.c_str());
    // The edit field tells the parent of the change itself (see its WM_SETTEXT), once.
    SendMessageA(edit_, EM_SETSEL, text.size(), text.size());
  }

  SessionId session_ = 0;
  int cycle_ = 0;
  std::string typed_;
  size_t wordStart_ = 0;
};

ControlObject* MakeHistoryCombo(HWND window) { return new HistoryCombo(window); }

namespace {

HistoryCombo* Combo(HWND window) { return GetControl<HistoryCombo>(window); }

}  // namespace

extern "C" {

void WINAPI checSetEventProc(HWND window, HistoryEventProc procedure) {
  if (HistoryCombo* combo = Combo(window)) combo->events_ = procedure;
}

int WINAPI checGetText(HWND window, char* buffer, int size) {
  if (!Combo(window) || !buffer || size <= 0) return 0;
  return GetWindowTextA(window, buffer, size);
}

void WINAPI checSetText(HWND window, const char* text) {
  if (Combo(window)) SetWindowTextA(window, text ? text : "");
}

void WINAPI checAddToHistory(HWND window, const char* text) {
  if (HistoryCombo* combo = Combo(window)) combo->Add(text);
}

void WINAPI checGetSel(HWND window, DWORD* start, DWORD* end) {
  if (Combo(window)) SendMessageA(window, CB_GETEDITSEL, WPARAM(start), LPARAM(end));
}

void WINAPI checSetSel(HWND window, int start, int end) {
  if (Combo(window)) SendMessageA(window, CB_SETEDITSEL, 0, MAKELPARAM(start, end));
}

void WINAPI checReplaceSel(HWND window, const char* text) {
  if (!Combo(window)) return;
  const HWND edit = ChildWindowFromPoint(window, POINT{3, 3});
  if (edit && edit != window) SendMessageA(edit, EM_REPLACESEL, TRUE, LPARAM(text ? text : ""));
}

void WINAPI checSetRedraw(HWND window, BOOL redraw) {
  if (Combo(window) && GetParent(window)) SendMessageA(GetParent(window), WM_SETREDRAW, redraw, 0);
}

void WINAPI checSelectArg(HWND window) {
  if (!Combo(window)) return;
  const HWND edit = ChildWindowFromPoint(window, POINT{3, 3});
  if (edit && edit != window) SelectArgumentAtCaret(edit);
}

}  // extern "C"

}  // namespace q7dlg
