// The settings dialog: a list of pages, and the labelled controls of the page that is shown. Each value is stored
// into the settings when the page is left, applied or the dialog is closed with OK, and the server's command window
// is told of every stored setting, so that it can take the change over.
#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "base/win/controls.h"
#include "xserver/companions/settings_dialog/font_settings_record.h"
#include "xserver/companions/settings_dialog/keyboard_tables_copy.h"
#include "xserver/companions/settings_dialog/settings_dialog_ids.h"
#include "xserver/companions/settings_dialog/settings_dialog_messages.h"
#include "xserver/companions/settings_dialog/settings_fields.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/core/settings/settings.h"

namespace ztstartcfgdlg {
namespace {

constexpr char kCommandWindowClass[] = "ZTCommandClass";
// Positions and sizes are in dialog units, which DialogRect turns into pixels. The control column
// starts 2 units after the labels (120 + 140 + 2 = 262), and a check box or list spans both
// columns (262 + 112 - 120 = 254). Rows of 16 from 14 down to 210 give room for 12 single-row
// fields, so a longer page needs these numbers changed.
constexpr int kRowHeight = 16;
constexpr int kFirstRow = 14;
constexpr int kLabelLeft = 120;
constexpr int kLabelWidth = 140;
constexpr int kControlLeft = 262;
constexpr int kControlWidth = 112;
constexpr int kCheckWidth = 254;
constexpr int kControlHeight = 12;
constexpr int kChoiceListHeight = 80;
constexpr int kListRows = 5;
constexpr int kPageBottom = 210;  // inside the page's frame
constexpr DWORD kHelpContext = 2000;
constexpr char kCaption[] = "Vantorel X Settings";
constexpr size_t kKeyLayerCount = 5;

// Set in DllMain. The dialog template and the controls are created against this library and not
// against the program that loaded it.
HMODULE thisLibrary = nullptr;

// Looked up anew for each message, so no handle is kept that could outlive the server's window.
// Null when there is none.
HWND CommandWindow() { return FindWindowA(kCommandWindowClass, nullptr); }

// The entry of a choice that shows a stored value; none selected for a value that it does not offer.
int ChoiceIndex(const Field& field, int value) {
  // Without a value list the stored number is itself the index. With values 0, 2, 5 a stored 2
  // gives entry 1 and a stored 3 gives -1, which CB_SETCURSEL takes as "no selection".
  if (field.values.empty()) return value;
  const auto found = std::ranges::find(field.values, value);
  return found == field.values.end() ? -1 : static_cast<int>(found - field.values.begin());
}

// SendMessage returns only after the server has handled the message, which is what lets callers
// pass pointers to their own locals. Without a command window the result is 0, so callers must
// read 0 as "not taken".
LRESULT TellServer(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  const HWND server = CommandWindow();
  return server ? SendMessageA(server, message, wParam, lParam) : 0;
}

// Numbers and strings are both handled as text, so one comparison with the control's text serves
// each kind of field.
std::string StoredText(const Field& field) {
  if (field.setting.IsString()) return ztctrl::GetString(field.setting.String());
  return std::to_string(ztctrl::GetNumeric(field.setting.Numeric()));
}

// Returns false, with nothing written, for a number that does not parse, an unknown setting or a
// value outside lowest..highest, both ends included. StoreRows then puts the stored value back on
// show.
bool Store(const Field& field, const std::string& text) {
  if (field.setting.IsString()) return ztctrl::SetString(field.setting.String(), text);
  const auto* info = xserver::FindSetting(field.setting.Numeric());
  const auto number = base::ParseNumber<int32_t>(base::Trim(text));
  if (!info || !number || *number < info->lowest || *number > info->highest) return false;
  return ztctrl::SetNumeric(field.setting.Numeric(), *number);
}

// Text longer than 260 characters is cut, since the last byte is kept for the terminator: 300
// characters give 260 and one zero. The whole rest of the field is zeroed, so no old bytes go
// along in the record.
void CopyText(char (&field)[xserver::kFontRecordTextSize], const std::string& text) {
  const size_t length = std::min(text.size(), sizeof field - 1);
  std::memcpy(field, text.data(), length);
  std::memset(field + length, 0, sizeof field - length);
}

// Reads from the settings and not from the controls, so what it returns depends on whether it is
// called before or after StoreRows. StorePage uses it both ways to get the old and the new state.
xserver::FontSettingsRecord StoredFontSettings() {
  using namespace xserver;
  FontSettingsRecord record{};
  CopyText(record.baseDirectory, ztctrl::GetString(StringSetting::FontBaseDirectory));
  CopyText(record.fontPath, ztctrl::GetString(StringSetting::FontPath));
  CopyText(record.cacheFolder, ztctrl::GetString(StringSetting::FontCacheDirectory));
  record.cacheFonts = ztctrl::GetNumeric(Setting::CacheFonts);
  // The sense is reversed: a setting of 0 becomes 1 here, and any other value becomes 0.
  // StoreFontSettings turns it round again, so the two lines must be changed together.
  record.askAboutFontServers = ztctrl::GetNumeric(Setting::FontServerQuestion) == 0;
  record.scaleFonts = ztctrl::GetNumeric(Setting::ScaleFonts);
  record.logFonts = ztctrl::GetNumeric(Setting::LogFonts);
  record.tryDefaultFontServers = ztctrl::GetNumeric(Setting::TryDefaultFontServers);
  record.nativeWindowsFonts = ztctrl::GetNumeric(Setting::NativeWindowsFonts);
  record.substituteDefaultFont = ztctrl::GetNumeric(Setting::SubstituteDefaultFont);
  return record;
}

void StoreFontSettings(const xserver::FontSettingsRecord& record) {
  using namespace xserver;
  // The length search stops at the end of the field, so a field that is filled without a
  // terminator is not read past its 261 bytes.
  const auto text = [](const char(&field)[kFontRecordTextSize]) {
    return std::string(field, strnlen(field, sizeof field));
  };
  ztctrl::SetString(StringSetting::FontBaseDirectory, text(record.baseDirectory));
  ztctrl::SetString(StringSetting::FontPath, text(record.fontPath));
  ztctrl::SetString(StringSetting::FontCacheDirectory, text(record.cacheFolder));
  ztctrl::SetNumeric(Setting::CacheFonts, record.cacheFonts);
  ztctrl::SetNumeric(Setting::FontServerQuestion, record.askAboutFontServers ? 0 : 1);
  ztctrl::SetNumeric(Setting::ScaleFonts, record.scaleFonts);
  ztctrl::SetNumeric(Setting::LogFonts, record.logFonts);
  ztctrl::SetNumeric(Setting::TryDefaultFontServers, record.tryDefaultFontServers);
  ztctrl::SetNumeric(Setting::NativeWindowsFonts, record.nativeWindowsFonts);
  ztctrl::SetNumeric(Setting::SubstituteDefaultFont, record.substituteDefaultFont);
}

// One object stands for one open window. ShowPage builds a row of controls for each field of a
// page, StorePage writes back the rows whose text differs from what was shown, and LeavePage does
// that and then destroys the controls, so pages are changed by LeavePage followed by ShowPage. The
// object must live on the heap and be held by `dialog`, because Close deletes it.
class SettingsDialog {
 public:
  bool Open(HWND owner, size_t page) {
    // `this` travels as the creation parameter; Procedure puts it into DWLP_USER at WM_INITDIALOG
    // and finds the object there for every later message.
    window_ = CreateDialogParamA(thisLibrary, MAKEINTRESOURCEA(IDD_SETTINGS_DIALOG), owner, &Procedure,
                                 reinterpret_cast<LPARAM>(this));
    if (!window_) return false;
    // The hook covers this thread only, so the dialog must be opened on the thread whose loop
    // fetches its messages. It is set after the window exists, and a failed Open therefore leaves
    // no hook behind.
    hook_ = SetWindowsHookExA(WH_GETMESSAGE, &KeyboardHook, nullptr, GetCurrentThreadId());
    const win::ListControl pages{GetDlgItem(window_, IDC_SETTINGS_PAGES)};
    for (const PageFields& fields : SettingsPages()) pages.Add(std::string(fields.title));
    ShowPage(page);
    CentreOnScreen();
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    return true;
  }

  // Leaving the current page also stores its changes, just as a click in the page list does.
  // Asking for the page that is already shown leaves its edits untouched.
  void Front(size_t page) {
    if (page != page_) {
      LeavePage();
      ShowPage(page);
    }
    SetForegroundWindow(window_);
  }

  HWND Hwnd() const { return window_; }

  // Looks at the rows of the shown page, so a button counts only while its page is up.
  bool IsPageButton(int id) const {
    return std::ranges::any_of(
        rows_, [id](const Row& row) { return row.field->kind == FieldKind::Button && row.field->control == id; });
  }

  // After Close the window handle is null and only the hook is left to remove. The window is
  // destroyed here when the object goes by another way, such as a reset of `dialog`.
  ~SettingsDialog() {
    if (hook_) UnhookWindowsHookEx(hook_);
    if (IsWindow(window_)) DestroyWindow(window_);
  }

 private:
  struct Row {
    // Points into the table from SettingsPages(), which has to outlive the row.
    const Field* field;
    // Null for buttons and check boxes, which carry their own text; LeavePage tests for this.
    HWND label;
    HWND control;
    std::string shown;  // what the control held when the page was shown
  };

  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrA(window, DWLP_USER, lParam);
    auto* dialog = reinterpret_cast<SettingsDialog*>(GetWindowLongPtrA(window, DWLP_USER));
    // Messages that come before WM_INITDIALOG find no object and get the default handling.
    // WM_INITDIALOG itself answers TRUE, which lets Windows set the first focus.
    if (!dialog || message != WM_COMMAND) return message == WM_INITDIALOG;
    // Tested before the general button case, which would pass the click to the server as a plain
    // command instead of opening the printer dialog here.
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == xserver::kSetPrinterSetup) {
      dialog->window_ = window;
      dialog->ChoosePrinter();
      return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && dialog->IsPageButton(LOWORD(wParam))) {
      TellServer(xserver::kSettingsCommand, LOWORD(wParam), reinterpret_cast<LPARAM>(window));
      return TRUE;
    }
    // Controls can send WM_COMMAND while CreateDialogParamA is still running, before Open has its
    // result, so the handle is taken from the message. Command may delete the object, so nothing
    // after it may use `dialog`.
    dialog->window_ = window;
    dialog->Command(LOWORD(wParam), HIWORD(wParam));
    return TRUE;
  }

  // The dialog is modeless in a program whose message loop is not ours, so its keys are taken here.
  static LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam);

  void Command(int id, int notification) {
    switch (id) {
      case IDC_SETTINGS_PAGES:
        if (notification == LBN_SELCHANGE) {
          const int selected = win::ListControl{GetDlgItem(window_, IDC_SETTINGS_PAGES)}.Selection();
          if (selected >= 0 && static_cast<size_t>(selected) != page_) {
            LeavePage();
            ShowPage(static_cast<size_t>(selected));
          }
        }
        break;
      case IDC_SETTINGS_APPLY:
        StorePage();
        // What is stored now is what a later Cancel goes back to.
        TellServer(xserver::kSettingsPageShown, static_cast<WPARAM>(SettingsPages()[page_].page),
                   reinterpret_cast<LPARAM>(window_));
        break;
      case IDOK:
        LeavePage();
        Close(true);
        break;
      case IDCANCEL:
        // The server is told while the page's controls still exist. Showing the stored values
        // again then makes each row equal to its `shown` text, so the LeavePage below finds
        // nothing to store but still sends its page-left message.
        TellServer(xserver::kSettingsCommand, IDCANCEL, reinterpret_cast<LPARAM>(window_));  // the page puts back
        for (Row& row : rows_) ShowValue(row);  // what was not stored is dropped
        LeavePage();
        // Settings stored earlier, by Apply or by changing pages, stay stored after Cancel, so the
        // server must still hear that something changed.
        Close(storedAny_);
        break;
      case IDC_SETTINGS_HELP:
        ShowHelp();
        break;
    }
  }

  // No help file ships with the server, so its absence is said plainly.
  void ShowHelp() const {
    const std::string file = ztctrl::GetString(xserver::StringSetting::HelpFile);
    if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
      const std::string text = "The help file " + file + " is missing, so no help can be shown.";
      MessageBoxA(window_, text.c_str(), kCaption, MB_ICONINFORMATION);
      return;
    }
    WinHelpA(window_, file.c_str(), HELP_CONTEXT, kHelpContext);
  }

  RECT DialogRect(int left, int top, int width, int height) const {
    // MapDialogRect scales by the dialog's own font, so the layout grows with it. It works in
    // place on all four edges.
    RECT rect{left, top, left + width, top + height};
    MapDialogRect(window_, &rect);
    return rect;
  }

  HWND MakeControl(const char* className, const std::string& text, DWORD style, const RECT& at, int id) const {
    // For a child window the menu argument carries the control's id. Controls made this way start
    // with the system font, so the dialog's font is handed on afterwards.
    const HWND control =
        CreateWindowExA(className == std::string_view("Edit") ? WS_EX_CLIENTEDGE : 0, className, text.c_str(),
                        WS_CHILD | WS_VISIBLE | style, at.left, at.top, at.right - at.left, at.bottom - at.top, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), thisLibrary, nullptr);
    SendMessageA(control, WM_SETFONT, SendMessageA(window_, WM_GETFONT, 0, 0), FALSE);
    return control;
  }

  // Expects `rows_` to be empty, as after LeavePage or in a new dialog, because it only appends.
  void ShowPage(size_t index) {
    page_ = index;
    const PageFields& page = SettingsPages()[index];
    win::ListControl{GetDlgItem(window_, IDC_SETTINGS_PAGES)}.Select(static_cast<int>(index));
    SetDlgItemTextA(window_, IDC_SETTINGS_FRAME, std::string(page.title).c_str());
    int id = IDC_SETTINGS_FIRST_FIELD;
    int top = kFirstRow;
    for (const Field& field : page.fields) {
      Row row{&field, nullptr, nullptr};
      const std::string label{field.label};
      // A field with an id of its own keeps it, so that it can be found by that id; the others get
      // numbers in pairs, label first and control next. The counter moves on by two either way.
      const int controlId = field.control ? field.control : id + 1;
      switch (field.kind) {
        case FieldKind::Button:
          row.control = MakeControl("Button", label, BS_PUSHBUTTON | WS_TABSTOP,
                                    DialogRect(kControlLeft, top, kControlWidth, kControlHeight + 2), controlId);
          break;
        case FieldKind::List: {
          row.label = MakeControl("Static", label, 0, DialogRect(kLabelLeft, top + 2, kCheckWidth, kControlHeight), id);
          top += kRowHeight;
          // As many rows as the page has room for below the fields before it.
          const int height = std::min(kListRows * kRowHeight, kPageBottom - top);
          row.control = MakeControl("ListBox", "", WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT,
                                    DialogRect(kLabelLeft, top, kCheckWidth, height), controlId);
          // One row is taken off because the end of the loop adds it again: 30 + 64 + 16 = 110,
          // just below a list that runs from 30 to 110.
          top += height - kRowHeight;
          break;
        }
        case FieldKind::Check:
          row.control = MakeControl("Button", label, BS_AUTOCHECKBOX | WS_TABSTOP,
                                    DialogRect(kLabelLeft, top, kCheckWidth, kControlHeight), controlId);
          break;
        case FieldKind::Choice:
          row.label = MakeControl("Static", label, 0, DialogRect(kLabelLeft, top + 2, kLabelWidth, kControlHeight), id);
          row.control = MakeControl("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                                    DialogRect(kControlLeft, top, kControlWidth, kChoiceListHeight), controlId);
          // The entries must be added before ShowValue selects one. The temporary string lives
          // until the call is over, and the combo box keeps its own copy.
          for (const std::string_view choice : base::Split(field.choices, '|'))
            SendMessageA(row.control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::string(choice).c_str()));
          break;
        case FieldKind::Number:
        case FieldKind::Text:
          row.label = MakeControl("Static", label, 0, DialogRect(kLabelLeft, top + 2, kLabelWidth, kControlHeight), id);
          row.control =
              MakeControl("Edit", "", ES_AUTOHSCROLL | WS_TABSTOP | (field.kind == FieldKind::Number ? ES_NUMBER : 0),
                          DialogRect(kControlLeft, top, kControlWidth, kControlHeight), controlId);
          // Limits what the user can type or paste; text set by the program, as in ShowValue, is
          // not cut by it.
          SendMessageA(row.control, EM_LIMITTEXT, xserver::kMaxSettingLength, 0);
          break;
      }
      ShowValue(row);
      rows_.push_back(std::move(row));
      id += 2;
      top += kRowHeight;
    }
    TellServer(xserver::kSettingsPageShown, static_cast<WPARAM>(page.page), reinterpret_cast<LPARAM>(window_));
    if (page.page == SettingsPage::Keyboard) ShowKeyLayers();
  }

  // The keys that each layer of the keyboard map changes, and those that clients changed, by their key codes.
  void ShowKeyLayers() const {
    using namespace xserver;
    // The list exists only while a page with that field is shown; otherwise there is nothing to
    // fill.
    const HWND list = GetDlgItem(window_, IDC_SETTINGS_KEY_LAYERS);
    KeyboardTableRow row{};
    if (!list || !TellServer(kSettingsKeyboardTables, 0, reinterpret_cast<LPARAM>(row)) || !row[kKeyboardShapeSlot])
      return;
    const auto& shape = *reinterpret_cast<const KeyboardShape*>(row[kKeyboardShapeSlot]);
    // Key numbers outside 1 to 255 give no flags, which keeps the index inside the flag words of
    // the row.
    const auto flags = [&](int32_t key) {
      return key > 0 && key < kKeyFlagCount ? static_cast<uint32_t>(row[kFirstKeyFlagSlot + key]) : 0u;
    };
    const win::ListControl lines{list};
    lines.Clear();
    for (size_t layer = 0; layer < kKeyLayerCount; ++layer) {
      const auto* entry = reinterpret_cast<const int32_t*>(row[kFirstLayerSlot + layer]);
      if (!entry || !*entry) continue;
      std::string codes;
      // The layer is shown when it is the active one and its keys show it.
      bool shown = ztctrl::GetNumeric(xserver::Setting::KeyboardLayer) == static_cast<int32_t>(layer + 1);
      // An entry is the key number, `width` symbols and `width` saved ones, so a width of 4 makes
      // steps of 9 words. A key number of 0 ends the layer.
      for (; *entry; entry += 1 + 2 * shape.width) {
        codes += (codes.empty() ? "" : ", ") + std::to_string(*entry + shape.keyCodeOffset);
        // One key without the flag is enough to drop the "(shown)" mark for the whole layer.
        shown = shown && (flags(*entry) & kKeyShowsLayer);
      }
      lines.Add(base::Format("Layer %zu%s: %s", layer + 1, shown ? " (shown)" : "", codes.c_str()));
    }
    if (lines.Count() == 0) lines.Add("The keyboard map has no key layers.");
    std::string changed;
    for (int32_t key = 1; key < kKeyFlagCount; ++key)
      if (flags(key) & kKeyChangedByClient)
        changed += (changed.empty() ? "" : ", ") + std::to_string(key + shape.keyCodeOffset);
    if (!changed.empty()) lines.Add("Changed by clients: " + changed);
  }

  // The printer's names go into the page's fields, stored with the page; its set-up goes to the server.
  void ChoosePrinter() {
    PRINTDLGA setup{};
    setup.lStructSize = sizeof setup;
    setup.hwndOwner = window_;
    setup.Flags = PD_PRINTSETUP;
    // Zero means that the user cancelled or the dialog failed; the page then stays as it was.
    if (!PrintDlgA(&setup)) return;
    if (const auto* names = static_cast<const DEVNAMES*>(setup.hDevNames ? GlobalLock(setup.hDevNames) : nullptr)) {
      // DEVNAMES holds offsets counted in characters from its own start, which are bytes in this
      // ANSI form.
      const auto* base = reinterpret_cast<const char*>(names);
      ShowText(xserver::StringSetting::PrinterDriver, base + names->wDriverOffset);
      ShowText(xserver::StringSetting::PrinterDevice, base + names->wDeviceOffset);
      ShowText(xserver::StringSetting::PrinterPort, base + names->wOutputOffset);
      GlobalUnlock(setup.hDevNames);
    }
    // A non-zero answer means that the server has taken over both memory handles. Otherwise, also
    // when no server window is found, they are still ours to free.
    if (!TellServer(xserver::kSettingsSetValue, xserver::kSetPrinterSetup, reinterpret_cast<LPARAM>(&setup))) {
      if (setup.hDevMode) GlobalFree(setup.hDevMode);
      if (setup.hDevNames) GlobalFree(setup.hDevNames);
    }
  }

  // Leaves `shown` alone on purpose, so that StoreRows sees the new text as a change.
  void ShowText(xserver::StringSetting setting, const char* text) {
    for (const Row& row : rows_)
      if (row.field->setting == FieldSetting{setting}) SetWindowTextA(row.control, text);
  }

  void ShowValue(Row& row) const {
    // Fields without a setting have nothing to show. Their `shown` stays empty, as does
    // ControlText for buttons and lists, so those are never stored.
    if (row.field->setting == 0) return;
    const std::string text = StoredText(*row.field);
    const int number = base::ParseNumber(text).value_or(0);
    switch (row.field->kind) {
      case FieldKind::Check:
        SendMessageA(row.control, BM_SETCHECK, number ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
      case FieldKind::Choice:
        SendMessageA(row.control, CB_SETCURSEL, ChoiceIndex(*row.field, number), 0);
        break;
      default:
        SetWindowTextA(row.control, text.c_str());
        break;
    }
    // Read back from the control and not copied from the stored text, since the two can differ: a
    // stored 2 ticks a check box, which reads as "1". An untouched box thus compares equal and the
    // 2 survives.
    row.shown = ControlText(row);
  }

  // The keyboard page's command that makes a chosen key layer or keyboard kind active; the kinds beyond the first
  // alternative have none, and take effect with the next keyboard map.
  static std::optional<int> KeyboardCommandOf(const Row& row, const std::string& text) {
    if (row.field->setting.IsString()) return std::nullopt;
    const int value = std::atoi(text.c_str());
    // The layer commands are numbered in a row from "none", so layer 2 is kKeyboardLayerNone + 2.
    // The bound keeps a larger value from reaching an unrelated command.
    if (row.field->setting.Numeric() == xserver::Setting::KeyboardLayer &&
        value <= xserver::kKeyboardLayerLast - xserver::kKeyboardLayerNone)
      return xserver::kKeyboardLayerNone + value;
    if (row.field->setting.Numeric() == xserver::Setting::KeyboardKind &&
        value <= xserver::kKeyboardKindFirst - xserver::kKeyboardKindStandard)
      return xserver::kKeyboardKindStandard + value;
    return std::nullopt;
  }

  static std::string ControlText(const Row& row) {
    switch (row.field->kind) {
      case FieldKind::Button:
      case FieldKind::List:
        return "";
      case FieldKind::Check:
        return SendMessageA(row.control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "0";
      case FieldKind::Choice: {
        // CB_GETCURSEL gives -1 when nothing is selected; it is raised to 0 before the cast, which
        // would otherwise make it a huge index.
        const auto index = static_cast<size_t>(std::max<LRESULT>(0, SendMessageA(row.control, CB_GETCURSEL, 0, 0)));
        const auto& values = row.field->values;
        return std::to_string(index < values.size() ? values[index] : static_cast<int32_t>(index));
      }
      default:
        return win::Control{row.control}.Text();
    }
  }

  // Stores what changed on the page, and tells the server of each setting. The font settings are installed together,
  // and come back as they were when the server cannot use them.
  void StorePage() {
    const bool fontPage = SettingsPages()[page_].page == xserver::SettingsPage::Fonts;
    // Must be read before StoreRows overwrites the settings, or there would be nothing to fall
    // back to.
    xserver::FontSettingsRecord oldFonts = StoredFontSettings();
    const bool storedBefore = storedAny_;
    storedAny_ = false;
    StoreRows();
    // `storedAny_` was cleared to learn whether this page stored anything, and is now joined with
    // its earlier value. If an earlier page stored something and this one did not, `storedHere` is
    // false and `storedAny_` is true again.
    const bool storedHere = std::exchange(storedAny_, storedBefore || storedAny_);
    if (storedHere && SettingsPages()[page_].page == xserver::SettingsPage::Keyboard) ShowKeyLayers();
    if (!fontPage || !storedHere) return;
    xserver::FontSettingsRecord newFonts = StoredFontSettings();
    // The result starts at 1, so with no server window to answer, the new settings simply stay
    // stored.
    xserver::FontPageRequest request{&newFonts, &oldFonts, /*force=*/1, /*result=*/1};
    TellServer(xserver::kSettingsQuery, xserver::kQueryApplyFontPage, reinterpret_cast<LPARAM>(&request));
    if (request.result) return;
    StoreFontSettings(newFonts);  // the server has put the old settings there
    for (Row& row : rows_) ShowValue(row);
  }

  void StoreRows() {
    for (Row& row : rows_) {
      const std::string text = ControlText(row);
      // Unchanged rows are skipped, so the server hears only of settings that were edited.
      if (text == row.shown) continue;
      if (!Store(*row.field, text)) {
        MessageBeep(MB_ICONEXCLAMATION);
        // The refused text is replaced by the stored value, and the loop goes on, so one bad entry
        // does not hold back the other rows.
        ShowValue(row);
        continue;
      }
      row.shown = text;
      storedAny_ = true;
      // A new keyboard map is loaded as its name is taken, as "Try this map" does; a key layer and a keyboard kind
      // are chosen through their commands before they are stored.
      if (row.field->control == xserver::kKeyboardMapName)
        TellServer(xserver::kSettingsCommand, xserver::kKeyboardMapName, reinterpret_cast<LPARAM>(window_));
      if (const std::optional<int> command = KeyboardCommandOf(row, text))
        TellServer(xserver::kSettingsCommand, static_cast<WPARAM>(*command), reinterpret_cast<LPARAM>(window_));
      // Sent after Store, so a server that reads the setting on this message finds the new value.
      TellServer(xserver::kSettingsApplied, static_cast<WPARAM>(row.field->setting));
    }
  }

  // Storing comes first because it reads the controls. The rows are then cleared, as their handles
  // are dead.
  void LeavePage() {
    StorePage();
    for (const Row& row : rows_) {
      if (row.label) DestroyWindow(row.label);
      DestroyWindow(row.control);
    }
    rows_.clear();
    TellServer(xserver::kSettingsPageLeft, static_cast<WPARAM>(xserver::SettingsGroup::All));
  }

  void Close(bool act);

  void CentreOnScreen() const {
    RECT frame;
    GetWindowRect(window_, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(window_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }

  HWND window_ = nullptr;
  HHOOK hook_ = nullptr;
  size_t page_ = 0;
  // True once any setting has been stored since the dialog opened; on Cancel it decides which
  // closing message the server gets.
  bool storedAny_ = false;
  std::vector<Row> rows_;
};

// Holds the one open dialog. Empty means closed, which is what the modal loop and the hook test.
std::unique_ptr<SettingsDialog> dialog;

LRESULT CALLBACK SettingsDialog::KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* message = reinterpret_cast<MSG*>(lParam);
  // Only messages being removed from the queue count; one that is merely peeked at comes again and
  // would be handled twice. A key that the dialog used becomes WM_NULL, so the host's loop does
  // nothing more with it. IsDialogMessage can close the dialog, so no member is touched
  // afterwards.
  if (code >= 0 && wParam == PM_REMOVE && dialog && message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST &&
      IsDialogMessageA(dialog->Hwnd(), message))
    message->message = WM_NULL;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The dialog's object goes once its window has gone, after the server has heard of the end.
void SettingsDialog::Close(bool act) {
  // Read first, because the page number is still needed after the window has gone.
  const int lastPage = static_cast<int>(SettingsPages()[page_].page);
  DestroyWindow(window_);
  window_ = nullptr;
  if (act)
    TellServer(xserver::kSettingsClosed, static_cast<WPARAM>(lastPage));
  else
    TellServer(xserver::kSettingsEnded);
  // A posted message ends a wait in GetMessage on the thread that receives it, so a modal loop
  // there can see that `dialog` is empty. With a null window handle the message goes to the
  // calling thread's own queue.
  PostMessageA(CommandWindow(), xserver::kSettingsNothing, 0, 0);
  // The pointer gives up the object before it is deleted, so it is not freed twice and the hook
  // finds no dialog. Callers must return without touching a member.
  dialog.release();
  delete this;
}

}  // namespace
}  // namespace ztstartcfgdlg

// Modal (modeless 0) returns when the dialog has closed, as the server's start-up needs it to.
extern "C" void WINAPI ZtStartCfgDlg(HINSTANCE instance, int, int page, int modeless, int) {
  using namespace ztstartcfgdlg;
  const size_t index = PageIndexOf(xserver::SettingsPage{page});
  // A second call reuses the open window and returns at once, whatever `modeless` says.
  if (dialog && IsWindow(dialog->Hwnd())) return dialog->Front(index);
  dialog = std::make_unique<SettingsDialog>();
  (void)instance;
  if (!dialog->Open(nullptr, index)) {
    dialog.reset();
    return;
  }
  // The modeless dialog lives on in the caller's message loop, with its keys served by the hook.
  if (modeless) return;
  MSG message;
  // Ends when Close has emptied `dialog`, on WM_QUIT (0) or on an error (-1). IsDialogMessage is
  // not called here because the hook already does that inside GetMessage.
  while (dialog && GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) ztstartcfgdlg::thisLibrary = instance;
  return TRUE;
}
