#include "terminal/script/cmdwindow/command_window.h"

#include <windowsx.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/path.h"
#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/clipboard.h"
#include "base/win/files.h"
#include "base/win/window.h"
#include "terminal/common/app_state.h"
#include "terminal/common/periphery_hooks.h"
#include "terminal/common/script_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/companions/usek6x/message_box.h"
#include "terminal/connect/connect_hooks.h"
#include "terminal/connect/connection/connection_dialogs.h"
#include "terminal/connect/script_services.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/selection.h"
#include "terminal/input/executor.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"
#include "terminal/settings/documents/file_prompts.h"

namespace terminal {
namespace {

constexpr char kFrameClass[] = "Vantorel.CmdWin";
constexpr char kMarginClass[] = "Vantorel.CmdWinLMargin";
constexpr int kEditId = 9463;
constexpr int kMarginWidth = 16;
constexpr int kStatusId = 9464;
constexpr int kStatusHeight = 18;
constexpr size_t kLongestLine = 160;
constexpr int kTabColumns = 8;
constexpr size_t kLongestHelpWord = 40;
// Where the frame is first made, in dialog units, and how many of those a character cell of the dialog font holds.
constexpr int kFrameLeft = 12;
constexpr int kFrameTop = 42;
constexpr int kFrameWidth = 294;
constexpr int kFrameHeight = 76;
constexpr int kDialogUnitsAcross = 4;
constexpr int kDialogUnitsDown = 8;

void StopCommandWindowScript();

// The menu's entries that run the terminal's own commands: the window switching and the help topics.
struct SharedCommand {
  UINT menuId;
  CommandId command;
};
constexpr SharedCommand kSharedCommands[] = {
    {IDM_CW_NEXT_WINDOW, CommandId::WindowNext},        {IDM_CW_PREVIOUS_WINDOW, CommandId::WindowPrevious},
    {IDM_CW_HELP_CONTENTS, CommandId::HelpContents},    {IDM_CW_HELP_SEARCH, CommandId::HelpSearch},
    {IDM_CW_HELP_USING_HELP, CommandId::HelpUsingHelp}, {IDM_CW_HELP_SUPPORT, CommandId::HelpTechnicalSupport},
    {IDM_CW_HELP_ABOUT, CommandId::HelpAboutVantorel},
};

class CommandWindow final : public win::Window {
 public:
  bool Open() {
    // The place and size are in dialog units: in pixels the pane would show half a line.
    const LONG units = GetDialogBaseUnits();
    const auto across = [&](int dialogUnits) { return MulDiv(dialogUnits, LOWORD(units), kDialogUnitsAcross); };
    const auto down = [&](int dialogUnits) { return MulDiv(dialogUnits, HIWORD(units), kDialogUnitsDown); };
    const Creation creation{.className = kFrameClass,
                            .title = {},
                            .x = across(kFrameLeft),
                            .y = down(kFrameTop),
                            .width = across(kFrameWidth),
                            .height = down(kFrameHeight),
                            .menu = LoadMenuA(GetLangInstance(), MAKEINTRESOURCEA(IDM_COMMAND_WINDOW))};
    if (!Create(creation)) return false;
    // The terminal's own icon, so that the task bar and Alt+Tab tell the window apart from a stranger's.
    const auto icon = static_cast<LPARAM>(GetClassLongPtrA(MainWindow(), GCLP_HICON));
    SendMessageA(Hwnd(), WM_SETICON, ICON_BIG, icon);
    SendMessageA(Hwnd(), WM_SETICON, ICON_SMALL, icon);
    edit_ = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                                ES_AUTOHSCROLL | ES_WANTRETURN | ES_NOHIDESEL,
                            0, 0, 0, 0, Hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)),
                            GetModuleHandleA(nullptr), nullptr);
    margin_ = CreateWindowExA(0, kMarginClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, Hwnd(), nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    status_ =
        CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_SUNKEN | SS_LEFTNOWORDWRAP, 0, 0, 0, 0, Hwnd(),
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusId)), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(status_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    SendMessageA(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), TRUE);
    SetWindowSubclass();
    New();
    return true;
  }

  HWND Edit() const { return edit_; }

  void New() {
    SetWindowTextA(edit_, "");
    file_.clear();
    SendMessageA(edit_, EM_SETMODIFY, FALSE, 0);
    SetTitle();
    ShowStatus();
  }

  // An empty name is asked for. A file larger than the window may hold is refused with a message.
  bool Load(std::string name) {
    std::string text;
    try {
      const auto loaded = LoadCommandWindowText(edit_, name);
      if (!loaded) return false;
      // The edit control wants CR LF; a script may have CR alone.
      text = base::ReplaceAll(base::ReplaceAll(base::ReplaceAll(*loaded, "\r\n", "\n"), "\r", "\n"), "\n", "\r\n");
    } catch (const std::bad_alloc&) {
      usek::ShowOutOfMemory(Hwnd());
      return false;
    }
    SetWindowTextA(edit_, text.c_str());
    file_ = name;
    SendMessageA(edit_, EM_SETMODIFY, FALSE, 0);
    SetTitle();
    return true;
  }

  bool Save(bool askName) {
    std::string name = file_;
    if (SaveCommandWindowText(edit_, win::WindowText(edit_), name, askName) != TextSaved::Done) return false;
    file_ = name;
    SendMessageA(edit_, EM_SETMODIFY, FALSE, 0);
    SetTitle();
    return true;
  }

  // False when the user cancels.
  bool QuerySave() {
    if (!SendMessageA(edit_, EM_GETMODIFY, 0, 0) || GetWindowTextLengthA(edit_) == 0) return true;
    const Answer answer = file_.empty() ? ShowMessage(IDS_CW_SAVE_UNTITLED, Question(Buttons::YesNoCancel))
                                        : ShowMessage(IDS_CW_SAVE_CHANGES, Question(Buttons::YesNoCancel), {file_});
    if (answer == Answer::Cancel) return false;
    return answer == Answer::No || Save(false);
  }

  std::string Line(int line) const {
    std::array<char, kLongestLine * 4> buffer{};
    *reinterpret_cast<WORD*>(buffer.data()) = static_cast<WORD>(buffer.size() - 1);
    const auto length = SendMessageA(edit_, EM_GETLINE, line, reinterpret_cast<LPARAM>(buffer.data()));
    return std::string(buffer.data(), static_cast<size_t>(length));
  }
  int LineCount() const { return static_cast<int>(SendMessageA(edit_, EM_GETLINECOUNT, 0, 0)); }
  int CaretLine() const { return static_cast<int>(SendMessageA(edit_, EM_LINEFROMCHAR, -1, 0)); }

  // The caret's line and column, counted from 1, and whether a script runs.
  void ShowStatus() const {
    DWORD start = 0;
    SendMessageA(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    const int line = CaretLine();
    const auto lineStart = static_cast<int>(SendMessageA(edit_, EM_LINEINDEX, line, 0));
    std::string text = LoadLangString(IDS_CW_LINE, {std::to_string(line + 1)}) + "   " +
                       LoadLangString(IDS_CW_COLUMN, {std::to_string(static_cast<int>(start) - lineStart + 1)});
    if (ycl::IsRunning()) text += "   " + LoadLangString(IDS_CW_RUNNING);
    SetWindowTextA(status_, text.c_str());
  }

  // The whole lines that the selection touches; nothing without a selection.
  std::optional<std::pair<int, int>> SelectedLines() const {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (start == end) return std::nullopt;
    return std::pair{static_cast<int>(SendMessageA(edit_, EM_LINEFROMCHAR, start, 0)),
                     static_cast<int>(SendMessageA(edit_, EM_LINEFROMCHAR, end, 0))};
  }

  void RunSelectionOrAll() {
    const auto [first, last] = SelectedLines().value_or(std::pair{0, LineCount() - 1});
    CommandWindowRunLines(first, last);
  }

  // A new line that keeps the indentation of the caret line, as tabs of eight columns and blanks.
  void NewLine() {
    std::string text = "\r\n";
    if (IsSettingOn(SettingId::YclEditAutoIndent)) {
      int columns = 0;
      for (const char c : Line(CaretLine())) {
        if (c == '\t') {
          columns = (columns / kTabColumns + 1) * kTabColumns;
        } else if (c == ' ') {
          ++columns;
        } else {
          break;
        }
      }
      text += std::string(columns / kTabColumns, '\t') + std::string(columns % kTabColumns, ' ');
    }
    CommandWindowInsertText(text);
  }

  void RunCaretLine();

  // The selected lines, or all of them, with tabs expanded and cut at the printer's width.
  void PrintLines() const {
    const auto [first, last] = SelectedLines().value_or(std::pair{0, LineCount() - 1});
    const size_t width = static_cast<size_t>(std::max(GetSetting(SettingId::PrinterColumns), 1));
    std::string text;
    for (int line = first; line <= last; ++line) {
      std::string expanded;
      for (const char c : Line(line)) {
        if (c == '\t') {
          expanded.resize((expanded.size() / kTabColumns + 1) * kTabColumns, ' ');
        } else {
          expanded += c;
        }
      }
      text += expanded.substr(0, width) + "\r\n";
    }
    // The job goes to the printer, not to a file, whatever the session's print destination.
    const int toPrinter = GetSetting(SettingId::ToPrinter);
    const int toDisk = GetSetting(SettingId::ToDisk);
    SetSettingInternal(SettingId::ToPrinter, true);
    SetSettingInternal(SettingId::ToDisk, false);
    const base::ScopeExit restore{[&] {
      SetSettingInternal(SettingId::ToPrinter, toPrinter);
      SetSettingInternal(SettingId::ToDisk, toDisk);
    }};
    if (!Periphery().PrintText(text)) MessageBeep(MB_ICONERROR);
  }

  // The word at the caret, bounded by blanks, tabs and the line's ends.
  std::string WordAtCaret() const {
    DWORD start = 0;
    SendMessageA(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    const int line = CaretLine();
    const std::string text = Line(line);
    const size_t at = std::min<size_t>(start - SendMessageA(edit_, EM_LINEINDEX, line, 0), text.size());
    const auto isBreak = [](char c) { return c == ' ' || c == '\t'; };
    size_t from = at;
    while (from > 0 && !isBreak(text[from - 1])) --from;
    size_t to = at;
    while (to < text.size() && !isBreak(text[to])) ++to;
    return text.substr(from, std::min(to - from, kLongestHelpWord));
  }

  // Whether the text, put in place of the selection, leaves every line that it touches within the limit; the
  // user is told of the first line that would not be.
  bool LineFits(std::string_view text) const {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const int firstLine = static_cast<int>(SendMessageA(edit_, EM_LINEFROMCHAR, start, 0));
    const int lastLine = static_cast<int>(SendMessageA(edit_, EM_LINEFROMCHAR, end, 0));
    const auto column = [&](int line, DWORD at) { return at - SendMessageA(edit_, EM_LINEINDEX, line, 0); };
    const std::string before = Line(firstLine).substr(0, column(firstLine, start));
    const std::string after = Line(lastLine).substr(std::min<size_t>(column(lastLine, end), Line(lastLine).size()));
    const std::string normalised = base::ReplaceAll(text, "\r\n", "\n");
    std::vector<std::string> lines;
    for (const std::string_view piece : base::Split(normalised, '\n')) lines.emplace_back(piece);
    lines.front().insert(0, before);
    lines.back() += after;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].size() <= kLongestLine) continue;
      ShowMessage(IDS_CW_LINE_TOO_LONG, kWarning,
                  {std::to_string(firstLine + 1 + static_cast<int>(i)), std::to_string(kLongestLine)});
      return false;
    }
    return true;
  }

  // At the caret, in place of the selection; the edit pane scrolls the caret into view.
  void InsertText(const std::string& text) const {
    SendMessageA(edit_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  }

  // Ends the caret's line and puts the text on a new line after it.
  void AppendLine(const std::string& text) const {
    const int line = CaretLine();
    const auto end = SendMessageA(edit_, EM_LINEINDEX, line, 0) +
                     SendMessageA(edit_, EM_LINELENGTH, SendMessageA(edit_, EM_LINEINDEX, line, 0), 0);
    SendMessageA(edit_, EM_SETSEL, end, end);
    InsertText("\r\n" + text);
  }

  // The clipboard's text goes in only when every line stays within the limit.
  void Paste() const {
    std::optional<base::ByteVector> bytes;
    std::string text;
    try {
      {
        const win::Clipboard clipboard{Hwnd()};
        if (!clipboard) return ClipboardError(IDS_CW_CLIPBOARD_BUSY);
        bytes = clipboard.Get(CF_TEXT);
      }
      if (!bytes) {
        if (IsClipboardFormatAvailable(CF_TEXT)) ClipboardError(IDS_CW_CLIPBOARD_UNREADABLE);
        return;
      }
      text.assign(base::AsText(*bytes));
    } catch (const std::bad_alloc&) {
      return usek::ShowOutOfMemory(Hwnd());
    }
    text.resize(std::min(text.find('\0'), text.size()));
    if (!LineFits(text)) return;
    CommandWindowInsertText(text);
  }

  static void ClipboardError(UINT message) { ShowMessage(message, kError); }

  // The lines from the one at the first point to the one at the second, as pane coordinates, selected whole.
  void SelectLines(int firstY, int lastY) const {
    const int first = LineAtY(std::min(firstY, lastY));
    const int last = LineAtY(std::max(firstY, lastY));
    const auto start = SendMessageA(edit_, EM_LINEINDEX, first, 0);
    const auto lastStart = SendMessageA(edit_, EM_LINEINDEX, last, 0);
    const auto end = lastStart + SendMessageA(edit_, EM_LINELENGTH, lastStart, 0);
    SendMessageA(edit_, EM_SETSEL, start, end);
  }

  int LineAtY(int y) const {
    const int first = static_cast<int>(SendMessageA(edit_, EM_GETFIRSTVISIBLELINE, 0, 0));
    return std::clamp(first + y / LineHeight(), 0, std::max(LineCount() - 1, 0));
  }

  int LineHeight() const {
    TEXTMETRICA metrics{};
    const HDC dc = GetDC(edit_);
    const HGDIOBJ earlier = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, earlier);
    ReleaseDC(edit_, dc);
    return std::max(static_cast<int>(metrics.tmHeight), 1);
  }

  // While a run is in progress the frame cannot be closed from its system menu.
  void SetRunning(bool on) {
    running = on;
    EnableMenuItem(GetSystemMenu(Hwnd(), FALSE), SC_CLOSE, MF_BYCOMMAND | (on ? MF_GRAYED : MF_ENABLED));
  }

  bool running = false;

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_SIZE:
        Layout();
        return 0;
      case WM_SETFOCUS:
        // A modal box owned by this window takes the focus; taking it back would keep the box from ever showing.
        if (IsWindowEnabled(Hwnd())) SetFocus(edit_);
        return 0;
      case WM_INITMENUPOPUP:
        MenuState(reinterpret_cast<HMENU>(wParam));
        return 0;
      case WM_COMMAND:
        if (lParam == 0 || reinterpret_cast<HWND>(lParam) != edit_) Command(LOWORD(wParam));
        if (HIWORD(wParam) == EN_CHANGE || HIWORD(wParam) == EN_VSCROLL) InvalidateRect(margin_, nullptr, TRUE);
        // The edit control has no more room for text.
        if (reinterpret_cast<HWND>(lParam) == edit_ && (HIWORD(wParam) == EN_ERRSPACE || HIWORD(wParam) == EN_MAXTEXT))
          usek::ShowOutOfMemory(Hwnd());
        return 0;
      case WM_CLOSE:
        CloseCommandWindow(true);
        return 0;
      default:
        return Window::OnMessage(message, wParam, lParam);
    }
  }

 private:
  void Layout() {
    const RECT client = win::ClientRect(Hwnd());
    const int pane = std::max(0, static_cast<int>(client.bottom) - kStatusHeight);
    MoveWindow(margin_, 0, 0, kMarginWidth, pane, TRUE);
    MoveWindow(edit_, kMarginWidth, 0, client.right - kMarginWidth, pane, TRUE);
    MoveWindow(status_, 0, pane, client.right, client.bottom - pane, TRUE);
  }

  // The name as the desktop shows file names, then the window's own name; the older shell puts that first.
  void SetTitle() {
    std::string name = LoadLangString(IDS_CW_UNTITLED);
    if (!file_.empty()) {
      const std::string_view shown = base::FileNameOf(file_);
      name = ExplorerHidesExtensions() ? base::StripFileExtension(shown) : shown;
    }
    const std::string own = LoadLangString(IDS_COMMAND_WINDOW_NAME);
    const bool newShell = App().mode.Has(AppMode::NewShell);
    SetWindowTextA(Hwnd(), (newShell ? name + " - " + own : own + " - " + name).c_str());
  }

  void MenuState(HMENU menu) {
    const auto check = [&](UINT id, bool on) { CheckMenuItem(menu, id, on ? MF_CHECKED : MF_UNCHECKED); };
    const auto enable = [&](UINT id, bool on) { EnableMenuItem(menu, id, on ? MF_ENABLED : MF_GRAYED); };
    check(IDM_CW_AUTO_INDENT, IsSettingOn(SettingId::YclEditAutoIndent));
    check(IDM_CW_IMMEDIATE, IsSettingOn(SettingId::YclEditImmediate));
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const bool selected = start != end;
    for (UINT id = IDM_CW_NEW; id <= IDM_CW_EXIT; ++id) enable(id, !running);
    if (!running) enable(IDM_CW_SAVE, SendMessageA(edit_, EM_GETMODIFY, 0, 0) != 0);
    enable(IDM_CW_UNDO, SendMessageA(edit_, EM_CANUNDO, 0, 0) != 0);
    for (const UINT id : {IDM_CW_CUT, IDM_CW_COPY, IDM_CW_DELETE}) enable(id, selected);
    enable(IDM_CW_PASTE, IsClipboardFormatAvailable(CF_TEXT) != 0);
    enable(IDM_CW_RUN, !running && !Scripts().IsScriptRunning());
    enable(IDM_CW_HELP_SELECTION, !selected);
    enable(IDM_CW_STOP, ycl::IsRunning());
  }

  void Command(UINT id) {
    if (const auto shared = std::ranges::find(kSharedCommands, id, &SharedCommand::menuId);
        shared != std::end(kSharedCommands)) {
      ExecuteCommandId(shared->command);
      return;
    }
    switch (id) {
      case IDM_CW_NEW:
        if (QuerySave()) New();
        break;
      case IDM_CW_OPEN: {
        if (QuerySave()) Load({});
        break;
      }
      case IDM_CW_SAVE:
        Save(false);
        break;
      case IDM_CW_SAVE_AS:
        Save(true);
        break;
      case IDM_CW_PRINT:
        PrintLines();
        break;
      case IDM_CW_EXIT:
        PostMessageA(Hwnd(), WM_CLOSE, 0, 0);
        break;
      case IDM_CW_HELP_INDEX:
        ShowHelp(GetHelpFilePath(), HELP_FINDER);
        break;
      case IDM_CW_HELP_SELECTION:
        ShowHelpKeyword(WordAtCaret());
        break;
      case IDM_CW_UNDO:
        SendMessageA(edit_, WM_UNDO, 0, 0);
        break;
      case IDM_CW_CUT:
        SendMessageA(edit_, WM_CUT, 0, 0);
        break;
      case IDM_CW_COPY:
        SendMessageA(edit_, WM_COPY, 0, 0);
        break;
      case IDM_CW_PASTE:
        SendMessageA(edit_, WM_PASTE, 0, 0);
        break;
      case IDM_CW_DELETE:
        SendMessageA(edit_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(""));
        break;
      case IDM_CW_SELECT_ALL:
        SendMessageA(edit_, EM_SETSEL, 0, -1);
        SendMessageA(edit_, EM_SCROLLCARET, 0, 0);
        break;
      case IDM_CW_AUTO_INDENT:
        ToggleSetting(SettingId::YclEditAutoIndent);
        break;
      case IDM_CW_IMMEDIATE:
        ToggleSetting(SettingId::YclEditImmediate);
        InvalidateRect(margin_, nullptr, TRUE);
        break;
      case IDM_CW_RUN:
        if (!Scripts().IsScriptRunning()) RunSelectionOrAll();
        break;
      case IDM_CW_STOP:
        StopCommandWindowScript();
        break;
      case IDM_CW_OPTIONS:
        RunCommandWindowOptions(Hwnd());
        break;
      case IDM_CW_TERMINAL:
        ShowTerminalWindow();
        SetFocus(MainWindow());
        break;
      default:
        break;
    }
  }

  void SetWindowSubclass() {
    SetWindowLongPtrA(edit_, GWLP_USERDATA,
                      SetWindowLongPtrA(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
  }

  static LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND edit_ = nullptr;
  HWND margin_ = nullptr;
  HWND status_ = nullptr;
  std::string file_;
};

std::unique_ptr<CommandWindow>& TheWindow() {
  static std::unique_ptr<CommandWindow> window;
  return window;
}

// Stops the command-language script when it may be interrupted; the run counts as stopped by the user. A close that
// waited for the script goes on from the main loop once the script has let go.
void StopCommandWindowScript() {
  if (!ycl::IsRunning() || !ycl::StopScript()) return;
  ycl::Ycl().stopped = true;
  if (TheWindow()) TheWindow()->SetRunning(false);
}

// Runs the caret line, then goes on to the next line, or starts one after the last.
void CommandWindow::RunCaretLine() {
  const int line = CaretLine();
  const HWND frame = Hwnd();
  CommandWindowRunLines(line, line);
  // The run may have closed the window, and this object with it.
  if (!TheWindow() || TheWindow()->Hwnd() != frame) return;
  if (line + 1 < LineCount()) {
    const auto next = SendMessageA(edit_, EM_LINEINDEX, line + 1, 0);
    SendMessageA(edit_, EM_SETSEL, next, next);
  } else {
    CommandWindowAppendLine({});
  }
}

bool IsControlDown() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// Enter runs or breaks the line as immediate mode says; Esc stops a run; a line never grows past its limit.
LRESULT CALLBACK CommandWindow::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_USERDATA));
  CommandWindow* owner = TheWindow().get();
  if (owner && ycl::IsRunning() && (message == WM_KEYDOWN || message == WM_CHAR)) {
    if (message == WM_KEYDOWN && (wParam == VK_ESCAPE || (wParam == 'Y' && IsControlDown()))) StopCommandWindowScript();
    return 0;
  }
  if (owner && message == WM_CHAR && (wParam == '\r' || wParam == '\n')) {
    const bool immediate = IsSettingOn(SettingId::YclEditImmediate);
    const bool control = IsControlDown();
    if (immediate != control) {
      owner->RunCaretLine();
    } else {
      owner->NewLine();
    }
    return 0;
  }
  if (owner && message == WM_CHAR && wParam >= ' ' && !owner->LineFits(std::string(1, static_cast<char>(wParam))))
    return 0;
  if (owner && message == WM_PASTE) {
    owner->Paste();
    return 0;
  }
  const LRESULT result = CallWindowProcA(original, window, message, wParam, lParam);
  if (owner && (message == WM_KEYUP || message == WM_CHAR || message == WM_LBUTTONUP || message == EM_SETSEL))
    owner->ShowStatus();
  return result;
}

// Dragging in the margin selects whole lines; above or below the pane it scrolls one line each time the mouse moves.
bool MarginDrag(HWND window, UINT message, LPARAM lParam) {
  static int anchor = 0;
  CommandWindow* owner = TheWindow().get();
  if (!owner) return false;
  const int y = GET_Y_LPARAM(lParam);
  switch (message) {
    case WM_LBUTTONDOWN:
      SetCapture(window);
      anchor = y;
      owner->SelectLines(y, y);
      return true;
    case WM_MOUSEMOVE: {
      if (GetCapture() != window) return false;
      const RECT client = win::ClientRect(window);
      if (y < 0 || y >= client.bottom) {
        const int lines = y < 0 ? -1 : 1;
        SendMessageA(owner->Edit(), EM_LINESCROLL, 0, lines);
        anchor -= lines * owner->LineHeight();
      }
      owner->SelectLines(anchor, std::clamp(y, 0, std::max(static_cast<int>(client.bottom) - 1, 0)));
      InvalidateRect(window, nullptr, TRUE);
      return true;
    }
    case WM_LBUTTONUP:
      if (GetCapture() == window) ReleaseCapture();
      return true;
    default:
      return false;
  }
}

// A display of two colours has no shades for raised and sunken edges.
bool IsMonochrome(HDC dc) { return GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) == 1; }

// The margin's face, its edges and the marker, drawn off the screen and copied in one step so that it never flickers.
void PaintMargin(HDC target, const RECT& client) {
  const win::Dc dc{CreateCompatibleDC(target)};
  const win::Bitmap bitmap{CreateCompatibleBitmap(target, client.right, client.bottom)};
  if (!dc || !bitmap) return;
  const win::Selected drawnOn{dc, bitmap};
  RECT face = client;
  if (IsMonochrome(target)) {
    FillRect(dc, &face, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameRect(dc, &face, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  } else {
    FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &face, EDGE_RAISED, BF_RECT);
  }
  // The marker shows where Enter runs the caret line.
  if (const CommandWindow* owner = TheWindow().get(); owner && IsSettingOn(SettingId::YclEditImmediate)) {
    const win::Selected font{dc, GetStockObject(ANSI_FIXED_FONT)};
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    const int first = static_cast<int>(SendMessageA(owner->Edit(), EM_GETFIRSTVISIBLELINE, 0, 0));
    const int top = (owner->CaretLine() - first) * metrics.tmHeight + 2;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    TextOutA(dc, 3, top, ">", 1);
  }
  BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
}

LRESULT CALLBACK MarginProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (MarginDrag(window, message, lParam)) return 0;
  // The whole face is drawn at each paint.
  if (message == WM_ERASEBKGND) return 1;
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  const win::PaintDc paint{window};
  PaintMargin(paint, win::ClientRect(window));
  return 0;
}

void RegisterClasses() {
  WNDCLASSA margin{};
  margin.lpfnWndProc = MarginProc;
  margin.hInstance = GetModuleHandleA(nullptr);
  margin.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  margin.lpszClassName = kMarginClass;
  RegisterClassA(&margin);
}

}  // namespace

namespace {

// Makes the window when there is none; the creating bit keeps a message of the creation from starting another.
bool EnsureCommandWindow() {
  auto& window = TheWindow();
  if (window) return true;
  if (App().state.Has(AppState::WindowCreating)) return false;
  const ScopedFlags creating(App().state, AppState::WindowCreating);
  RegisterClasses();
  window = std::make_unique<CommandWindow>();
  if (window->Open()) return true;
  window.reset();
  return false;
}

}  // namespace

void CreateCommandWindow() {
  if (!EnsureCommandWindow()) return;
  auto& window = TheWindow();
  if (IsIconic(window->Hwnd())) ShowWindow(window->Hwnd(), SW_RESTORE);
  ShowWindow(window->Hwnd(), SW_SHOW);
  SetForegroundWindow(window->Hwnd());
  SetFocus(window->Edit());
}

HWND CommandWindowHandle() { return TheWindow() ? TheWindow()->Hwnd() : nullptr; }

bool CloseCommandWindow(bool asked) {
  auto& window = TheWindow();
  if (!window) return true;
  // A close that is already asking is the one that decides.
  if (App().state.Has(AppState::WindowClosing)) return false;
  const ScopedFlags closing(App().state, AppState::WindowClosing);
  if (window->running) {
    if (ShowMessage(IDS_CW_CLOSE_DURING_RUN, Question(Buttons::OkCancel)) == Answer::Cancel) return false;
    StopCommandWindowScript();
  }
  if (asked && IsSettingOn(SettingId::YclConfirmExit) && !window->QuerySave()) return false;
  SetWindowLongPtrA(window->Edit(), GWLP_WNDPROC, GetWindowLongPtrA(window->Edit(), GWLP_USERDATA));
  window.reset();
  return true;
}

bool CommandWindowRunLines(int first, int last) {
  CommandWindow* window = TheWindow().get();
  if (!window) return false;
  if (Scripts().IsScriptRunning() || App().state.Has(AppState::CommandLineRuns) ||
      !IsSettingOn(SettingId::EnableYclLocal) || !IsSettingOn(SettingId::EnableYcl)) {
    MessageBeep(MB_OK);
    return false;
  }
  std::string text;
  for (int line = first; line <= last; ++line) {
    const std::string content = window->Line(line);
    if (content.size() > kLongestLine) {
      ShowMessage(IDS_CW_LINE_TOO_LONG, kWarning, {std::to_string(line + 1), std::to_string(kLongestLine)});
      return false;
    }
    text += content + "\r";
  }
  text = Engine().translation.TranslateLocalToHost(text);
  window->SetRunning(true);
  ShowTerminalWindow();
  CancelSelection();
  Shell().UpdateFrameMenus();
  // The run's messages belong to the terminal window, which the run has brought to the front.
  const auto owner = UseDialogOwner(MainWindow());
  const ycl::RunOutcome outcome = ycl::RunCommandLine(text);
  if (!TheWindow()) return false;
  window->SetRunning(false);
  Shell().UpdateFrameMenus();
  if (IsSettingOn(SettingId::CommandWindowInFront) && GetActiveWindow() != window->Hwnd()) {
    SetForegroundWindow(window->Hwnd());
    SendMessageA(window->Edit(), EM_SCROLLCARET, 0, 0);
  }
  if (App().closePending) return false;
  return outcome == ycl::RunOutcome::Finished;
}

bool CommandWindowLoadFile(const std::string& name) {
  CreateCommandWindow();
  return TheWindow() && TheWindow()->Load(name);
}

void CommandWindowAppendLine(const std::string& text) {
  const HWND focus = GetFocus();
  if (!EnsureCommandWindow()) return;
  TheWindow()->AppendLine(text);
  if (focus && IsWindow(focus)) SetFocus(focus);
}

void CommandWindowInsertText(const std::string& text) {
  if (TheWindow()) TheWindow()->InsertText(text);
}

bool CommandWindowQuerySave() { return !TheWindow() || TheWindow()->QuerySave(); }

void CommandWindowNew() {
  CreateCommandWindow();
  if (TheWindow()) TheWindow()->New();
}

void RefreshCommandWindow() {
  if (!TheWindow()) return;
  TheWindow()->ShowStatus();
  InvalidateRect(TheWindow()->Hwnd(), nullptr, TRUE);
}

void InstallCommandWindow() {
  Scripts().CreateCommandWindow = CreateCommandWindow;
  Scripts().RefreshCommandWindow = RefreshCommandWindow;
  ConnectUp().CommandWindow = CommandWindowHandle;
  SetCommandHandler(CommandId::CommandWindow, [](CommandId) { CreateCommandWindow(); });
}

}  // namespace terminal
