#include "terminal/input/printing/print_dialogs.h"

#include <windows.h>

#include <cderr.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/scope_guard.h"
#include "base/win/dialog.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "terminal/common/settings/settings.h"
#include "terminal/engine/window/selection.h"
#include "terminal/input/model/command_table.h"
#include "terminal/input/printing/page_printer.h"
#include "terminal/input/printing/print_commands.h"
#include "terminal/input/printing/print_output.h"
#include "terminal/input/printing/printer_selection.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/printing_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/file_dialog.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

using S = SettingId;

constexpr int kMaximumCopies = 99;
constexpr size_t kCopiesDigits = 2;
constexpr size_t kShownFileName = 30;
constexpr int kTwipsPerInch = 1440;
constexpr int kThousandthsPerInch = 1000;
constexpr int kHundredthsMmPerInch = 2540;

enum class PrintRange { All, Screen, Selection };

// The printer's name, or the print file's.
void ShowPrinterInDialog(HWND dialog, int textControl) {
  ValidatePrinterSelection();
  std::string text;
  if (IsSettingOn(S::PrintToDisk)) {
    std::string name = GetSettingString(S::PrintFile);
    if (name.size() > kShownFileName) name = "..." + name.substr(name.size() - kShownFileName + 3);
    text = LoadLangString(IDS_PRINTING_TO_FILE, {name});
  } else if (Printing().printerValid) {
    text = GetPrinterDeviceName();
  }
  SetDlgItemTextA(dialog, textControl, text.c_str());
}

// Asks about an existing print file; false when the user cancelled.
bool SettleExistingPrintFile() {
  PrintState& p = Printing();
  const std::string name = GetSettingString(S::PrintFile);
  if (name.empty()) return ChoosePrintFile();
  if (p.fileChoice != 0 || GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  const Answer answer = ShowMessage(IDS_FILE_EXISTS, Question(Buttons::ReplaceAppend), {name});
  if (answer == Answer::Cancel) return false;
  p.fileChoice = answer == Answer::Append ? 2 : 1;
  return true;
}

class PrintDialog : public win::Dialog {
 public:
  PrintDialog() : Dialog(GetLangInstance(), IDD_PRINT) {}

  int copies = 0;
  PrintRange range = PrintRange::Screen;

 protected:
  void OnInit() override {
    ShowPrinterInDialog(Hwnd(), IDC_PRINT_PRINTER);
    Item(IDC_PRINT_SETUP).Enable(FindCommandDescriptor(CommandId::FilePrintSetup).switchedOn);
    Item(IDC_PRINT_COPIES).LimitText(kCopiesDigits);
    Item(IDC_PRINT_COPIES_SPIN).Send(UDM_SETRANGE32, 1, kMaximumCopies);
    Item(IDC_PRINT_COPIES_SPIN).Send(UDM_SETPOS32, 0, 1);
    EnableCopies();
    const bool selected = CurrentSelection().has_value();
    Item(IDC_PRINT_SELECTION).Enable(selected);
    Item(selected ? IDC_PRINT_SELECTION : IDC_PRINT_SCREEN).SetChecked(true);
  }

  void OnCommand(int id, int) override {
    if (id != IDC_PRINT_SETUP) return;
    const auto kept = Item(IDC_PRINT_COPIES).Number();
    PrintSetupCommand();
    ShowPrinterInDialog(Hwnd(), IDC_PRINT_PRINTER);
    EnableCopies();
    if (kept) Item(IDC_PRINT_COPIES).SetNumber(*kept);
  }

  bool OnOk() override {
    range = Item(IDC_PRINT_ALL).Checked()         ? PrintRange::All
            : Item(IDC_PRINT_SELECTION).Checked() ? PrintRange::Selection
                                                  : PrintRange::Screen;
    if (IsSettingOn(S::PrintToDisk)) {
      if (!SettleExistingPrintFile()) return false;
      copies = 1;
    } else {
      copies = std::clamp(Item(IDC_PRINT_COPIES).Number().value_or(1), 1, kMaximumCopies);
    }
    return true;
  }

  void OnCancel() override {
    copies = 0;
    End(IDCANCEL);
  }

 private:
  void EnableCopies() const {
    const bool toFile = IsSettingOn(S::PrintToDisk);
    for (const int id : {IDC_PRINT_COPIES, IDC_PRINT_COPIES_LABEL, IDC_PRINT_COPIES_SPIN}) Item(id).Enable(!toFile);
  }
};

enum class SaveDisplayChoice { None = 0, All = 1, Screen = 2, Selection = 3 };

class SaveDisplayDialog : public FileDialog {
 public:
  SaveDisplayChoice choice = SaveDisplayChoice::None;

 protected:
  void OnReady() override {
    const bool selected = CurrentSelection().has_value();
    Item(IDC_SAVE_DISPLAY_SELECTION).Enable(selected);
    Item(selected ? IDC_SAVE_DISPLAY_SELECTION : IDC_SAVE_DISPLAY_SCREEN).SetChecked(true);
  }

  bool OnFileOk(const std::string& path) override {
    choice = Item(IDC_SAVE_DISPLAY_ALL).Checked()         ? SaveDisplayChoice::All
             : Item(IDC_SAVE_DISPLAY_SELECTION).Checked() ? SaveDisplayChoice::Selection
                                                          : SaveDisplayChoice::Screen;
    PrintState& p = Printing();
    p.fileChoice = 0;
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    const Answer answer = ShowMessage(IDS_FILE_EXISTS, Question(Buttons::ReplaceAppend), {path});
    if (answer == Answer::Cancel) return false;
    p.fileChoice = answer == Answer::Append ? 2 : 1;
    return true;
  }
};

class PrinterLoggingDialog : public win::Dialog {
 public:
  PrinterLoggingDialog() : Dialog(GetLangInstance(), IDD_PRINTER_LOGGING) {}

 protected:
  void OnInit() override {
    printFile_ = GetSettingString(S::PrintFile);
    ShowPrinterInDialog(Hwnd(), IDC_LOGGING_PRINTER);
    Item(IDC_LOGGING_SETUP).Enable(FindCommandDescriptor(CommandId::FilePrintSetup).switchedOn);
    Item(IDC_LOGGING_TO_PRINTER).SetChecked(GetSettingAs<PrinterMode>(S::PrinterMode) == PrinterMode::AutoPrint);
    Item(IDC_LOGGING_TO_PRINTER).Enable(IsSettingModifiable(S::PrinterLogging));
    Item(IDC_LOGGING_CELLS_TO_PRINTER).SetChecked(IsSettingOn(S::ToPrinter));
    Item(IDC_LOGGING_TO_FILE).SetChecked(IsSettingOn(S::ToDisk));
    ShowFileControls(IsSettingOn(S::ToDisk));
  }

  void OnCommand(int id, int code) override {
    switch (id) {
      case IDC_LOGGING_TO_FILE:
        ShowFileControls(Item(IDC_LOGGING_TO_FILE).Checked());
        if (Item(IDC_LOGGING_TO_FILE).Checked()) {
          switchedOn_ = true;
          Item(IDC_LOGGING_FILE).Focus();
        }
        break;
      case IDC_LOGGING_FILE:
        if (code == EN_SETFOCUS) Item(IDC_LOGGING_TO_FILE).SetChecked(true);
        if (code == EN_CHANGE) asked_ = false;
        break;
      case IDC_LOGGING_BROWSE:
        if (ChoosePrintFile()) {
          Item(IDC_LOGGING_FILE).SetText(GetSettingString(S::PrintFile));
          asked_ = true;
        }
        break;
      case IDC_LOGGING_SETUP:
        PrintSetupCommand();
        ShowPrinterInDialog(Hwnd(), IDC_LOGGING_PRINTER);
        break;
      default:
        break;
    }
  }

  bool OnOk() override {
    PrintState& p = Printing();
    const bool toPrinter = Item(IDC_LOGGING_TO_PRINTER).Checked();
    if (p.idleTimerRunning && toPrinter) {
      ShowMessage(IDS_LOGGING_WHILE_JOB_OPEN, kWarning);
      return true;
    }
    const bool toFile = Item(IDC_LOGGING_TO_FILE).Checked();
    if (toFile) {
      const std::string name = Item(IDC_LOGGING_FILE).Text();
      if (name.empty()) {
        if (!ChoosePrintFile()) return false;
      } else {
        SetSettingText(S::PrintFile, name);
        if (!asked_) {
          p.fileChoice = 0;
          if (!SettleExistingPrintFile()) return false;
        }
      }
    }
    if (toFile != IsSettingOn(S::ToDisk) && !ToggleLogFile() && toFile) {
      Item(IDC_LOGGING_FILE).Focus();
      return false;
    }
    const int mode = GetSetting(S::PrinterMode);
    SetSetting(S::PrinterMode, toPrinter ? 1 : 0);
    if (!toPrinter && (mode == 1 || mode == 2) && IsSettingOn(S::ToDisk) && !toFile) ToggleLogFile();
    SetSetting(S::ToPrinter, Item(IDC_LOGGING_CELLS_TO_PRINTER).Checked());
    return true;
  }

  void OnCancel() override {
    if (switchedOn_) SetSettingTextIn(S::PrintFile, printFile_, CurrentSettings());
    End(IDCANCEL);
  }

 private:
  void ShowFileControls(bool on) const {
    Item(IDC_LOGGING_BROWSE).Enable(on);
    Item(IDC_LOGGING_FILE).SetText(on ? GetSettingString(S::PrintFile) : std::string());
  }

  std::string printFile_;
  bool switchedOn_ = false;
  bool asked_ = false;
};

// The marks of the printer font list: TrueType and device fonts, and faces that carry Thai. Each is a picture on black
// and a mask that is black where the picture is drawn.
class FontListMarks {
 public:
  FontListMarks() {
    const HINSTANCE resources = GetLangInstance();
    const auto load = [&](LPCSTR name) { return win::Bitmap{LoadBitmapA(resources, name)}; };
    trueType_ = {load(MAKEINTRESOURCEA(IDB_FONT_TRUETYPE)), load(MAKEINTRESOURCEA(IDB_FONT_TRUETYPE_MASK))};
    device_ = {load(MAKEINTRESOURCEA(IDB_FONT_DEVICE)), load(MAKEINTRESOURCEA(IDB_FONT_DEVICE_MASK))};
    thai_ = {load(kThaiMark), load(kThaiMarkMask)};
    BITMAP size{};
    if (trueType_.picture) GetObjectA(trueType_.picture.Get(), sizeof size, &size);
    width_ = size.bmWidth;
    height_ = size.bmHeight;
  }

  int Height() const { return height_; }
  // The room that the marks take before a face's name.
  int Width() const { return 2 * (width_ + kGap) + kGap; }

  void Draw(HDC dc, const RECT& item, const PrinterFont& font) const {
    const int top = item.top + (item.bottom - item.top - height_) / 2;
    const Mark* kind = font.kind == PrinterFontKind::TrueType ? &trueType_
                       : font.kind == PrinterFontKind::Device ? &device_
                                                              : nullptr;
    if (kind) DrawMark(dc, *kind, item.left + kGap, top);
    if (font.thai) DrawMark(dc, thai_, item.left + 2 * kGap + width_, top);
  }

 private:
  static constexpr int kGap = 2;
  static constexpr LPCSTR kThaiMark = "fn_thai";
  static constexpr LPCSTR kThaiMarkMask = "fn_thaimask";

  struct Mark {
    win::Bitmap picture;
    win::Bitmap mask;
  };

  // The mask clears the picture's place, and the picture is laid into it: the item's colours stay around it.
  void DrawMark(HDC dc, const Mark& mark, int x, int y) const {
    if (!mark.picture || !mark.mask) return;
    const win::Dc memory{CreateCompatibleDC(dc)};
    {
      const win::Selected mask{memory, mark.mask};
      BitBlt(dc, x, y, width_, height_, memory, 0, 0, SRCAND);
    }
    const win::Selected picture{memory, mark.picture};
    BitBlt(dc, x, y, width_, height_, memory, 0, 0, SRCPAINT);
  }

  Mark trueType_, device_, thai_;
  int width_ = 0;
  int height_ = 0;
};

class PrinterFontDialog : public win::Dialog {
 public:
  PrinterFontDialog() : Dialog(GetLangInstance(), IDD_PRINTER_FONT) {}

 protected:
  void OnInit() override {
    fonts_ = EnumPrinterFonts();
    if (!SetupPrinterFonts()) fonts_.clear();
    const int columns = GetSetting(S::PrinterColumns);
    Item(columns == kNarrowColumns ? IDC_PRINTER_FONT_80
         : columns == kWideColumns ? IDC_PRINTER_FONT_132
                                   : IDC_PRINTER_FONT_OTHER)
        .SetChecked(true);
    SetUpNumber(IDC_PRINTER_FONT_COLUMNS, IDC_PRINTER_FONT_COLUMNS_SPIN, S::PrinterColumns);
    SetUpNumber(IDC_PRINTER_FONT_ROWS, IDC_PRINTER_FONT_ROWS_SPIN, S::PrinterRows);
    const win::ListControl list = List(IDC_PRINTER_FONT_LIST);
    TEXTMETRICA metrics{};
    {
      const win::WindowDc dc{list};
      const win::Selected font{dc, reinterpret_cast<HFONT>(list.Send(WM_GETFONT, 0, 0))};
      GetTextMetricsA(dc, &metrics);
    }
    list.Send(LB_SETITEMHEIGHT, 0, std::max(static_cast<int>(metrics.tmHeight) + 2, marks_.Height() + 2));
    for (size_t i = 0; i < fonts_.size(); ++i) list.Add(fonts_[i].face, static_cast<LPARAM>(i));
    const int chosen = list.Find(GetSettingString(S::PrinterFontName));
    if (chosen >= 0) list.Select(chosen);
    if (fonts_.empty()) SetSettingInternal(S::UseDefaultPrinterFont, true);
    Item(IDC_PRINTER_FONT_DEFAULT).SetChecked(IsSettingOn(S::UseDefaultPrinterFont));
    Item(IDC_PRINTER_FONT_INVERSE).SetChecked(IsSettingOn(S::PrinterInverseFont));
    EnableGrid();
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_DRAWITEM || wParam != IDC_PRINTER_FONT_LIST) return std::nullopt;
    DrawFontItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }

  void OnCommand(int id, int code) override {
    switch (id) {
      case IDC_PRINTER_FONT_80:
        Item(IDC_PRINTER_FONT_COLUMNS).SetNumber(kNarrowColumns);
        break;
      case IDC_PRINTER_FONT_132:
        Item(IDC_PRINTER_FONT_COLUMNS).SetNumber(kWideColumns);
        break;
      case IDC_PRINTER_FONT_COLUMNS:
        if (code == EN_SETFOCUS) CheckOther();
        break;
      case IDC_PRINTER_FONT_LIST:
        if (code == LBN_SELCHANGE) fontChanged_ = true;
        break;
      case IDC_PRINTER_FONT_DEFAULT:
        EnableGrid();
        break;
      default:
        break;
    }
  }

  bool OnOk() override {
    const auto columns = Item(IDC_PRINTER_FONT_COLUMNS).Number();
    if (!InRange(columns, S::PrinterColumns, IDS_PRINTER_COLUMNS_RANGE, IDC_PRINTER_FONT_COLUMNS)) return false;
    const auto rows = Item(IDC_PRINTER_FONT_ROWS).Number();
    if (!InRange(rows, S::PrinterRows, IDS_PRINTER_ROWS_RANGE, IDC_PRINTER_FONT_ROWS)) return false;
    SetSetting(S::PrinterColumns, *columns);
    SetSetting(S::PrinterRows, *rows);
    SetSetting(S::UseDefaultPrinterFont, Item(IDC_PRINTER_FONT_DEFAULT).Checked());
    SetSetting(S::PrinterInverseFont, Item(IDC_PRINTER_FONT_INVERSE).Checked());
    const win::ListControl list = List(IDC_PRINTER_FONT_LIST);
    if (fontChanged_ && list.Selection() >= 0) {
      SetSettingText(S::PrinterFontName, list.ItemText(list.Selection()));
      SetSetting(S::PrinterFontCharSet, fonts_.empty() ? 1 : GetPrinterFontCharset());
    }
    return true;
  }

 private:
  static constexpr int kNarrowColumns = 80;
  static constexpr int kWideColumns = 132;

  // A face of the list: its marks, then its name, in the highlight's colours when it is chosen and in grey while the
  // list is disabled.
  void DrawFontItem(const DRAWITEMSTRUCT& item) const {
    if (item.itemID == static_cast<UINT>(-1)) return;
    const win::ListControl list = List(IDC_PRINTER_FONT_LIST);
    const auto index = static_cast<size_t>(list.ItemData(static_cast<int>(item.itemID)));
    const bool chosen = item.itemState & ODS_SELECTED;
    const bool disabled = item.itemState & ODS_DISABLED;
    SetBkColor(item.hDC, GetSysColor(chosen ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(item.hDC, GetSysColor(disabled ? COLOR_GRAYTEXT : chosen ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ExtTextOutA(item.hDC, 0, 0, ETO_OPAQUE, &item.rcItem, nullptr, 0, nullptr);
    if (index < fonts_.size()) marks_.Draw(item.hDC, item.rcItem, fonts_[index]);
    const std::string face = list.ItemText(static_cast<int>(item.itemID));
    RECT text = item.rcItem;
    text.left += marks_.Width();
    DrawTextA(item.hDC, face.c_str(), static_cast<int>(face.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
  }

  void SetUpNumber(int field, int spin, SettingId id) const {
    Item(field).LimitText(3);
    Item(spin).Send(UDM_SETRANGE32, GetSettingMinimum(id), GetSettingMaximum(id));
    Item(spin).Send(UDM_SETPOS32, 0, GetSetting(id));
    Item(field).SetNumber(GetSetting(id));
  }

  void CheckOther() const {
    Item(IDC_PRINTER_FONT_80).SetChecked(false);
    Item(IDC_PRINTER_FONT_132).SetChecked(false);
    Item(IDC_PRINTER_FONT_OTHER).SetChecked(true);
  }

  void EnableGrid() const {
    const bool own = !Item(IDC_PRINTER_FONT_DEFAULT).Checked();
    for (const int id :
         {IDC_PRINTER_FONT_80, IDC_PRINTER_FONT_132, IDC_PRINTER_FONT_OTHER, IDC_PRINTER_FONT_COLUMNS,
          IDC_PRINTER_FONT_COLUMNS_SPIN, IDC_PRINTER_FONT_ROWS, IDC_PRINTER_FONT_ROWS_SPIN, IDC_PRINTER_FONT_LIST})
      Item(id).Enable(own);
  }

  bool InRange(std::optional<int> value, SettingId id, UINT message, int field) const {
    const int low = GetSettingMinimum(id);
    const int high = GetSettingMaximum(id);
    if (value && *value >= low && *value <= high) return true;
    ShowMessage(message, kWarning, {std::to_string(low), std::to_string(high)});
    Item(field).Focus();
    return false;
  }

  std::vector<PrinterFont> fonts_;
  FontListMarks marks_;
  bool fontChanged_ = false;
};

UINT_PTR CALLBACK PageSetupHook(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    // The printer font belongs with the page: a button beside the dialog's own.
    RECT ok{};
    HWND okButton = GetDlgItem(dialog, IDOK);
    GetWindowRect(okButton, &ok);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&ok), 2);
    RECT client{};
    GetClientRect(dialog, &client);
    HWND button =
        CreateWindowExA(0, "BUTTON", LoadLangString(IDS_PAGE_SETUP_FONT_BUTTON).c_str(),
                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, client.left + (ok.bottom - ok.top) / 2,
                        ok.top, ok.right - ok.left, ok.bottom - ok.top, dialog,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PAGE_SETUP_FONT)), nullptr, nullptr);
    SendMessageA(button, WM_SETFONT, SendMessageA(okButton, WM_GETFONT, 0, 0), TRUE);
    return FALSE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_PAGE_SETUP_FONT) {
    ShowPrinterFontDialog(dialog);
    return TRUE;
  }
  return FALSE;
}

// The terminal's own printing options, added below the controls of the Windows print setup.
struct SetupControl {
  const char* className;
  UINT textId;
  int id;
  DWORD style;
  RECT box;  // dialog units, from the top of the added area
};

constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
constexpr int kAddedHeight = 84;
// In place of a right edge: the control reaches the group's right side less its padding (the edit leaves room for
// the button). In place of a left edge: the control stands at the group's right side, as wide as the right value.
constexpr int kGrow = -1;
constexpr int kRight = -2;

constexpr SetupControl kSetupControls[] = {
    {"BUTTON", IDS_SETUP_GROUP, IDC_SETUP_GROUP, BS_GROUPBOX, {7, 0, kGrow, 78}},
    {"BUTTON", IDS_SETUP_TO_FILE, IDC_SETUP_TO_FILE, kCheck, {14, 12, 80, 22}},
    {"BUTTON", IDS_SETUP_BROWSE, IDC_SETUP_BROWSE, BS_PUSHBUTTON | WS_TABSTOP, {kRight, 10, 50, 24}},
    {"EDIT", 0, IDC_SETUP_FILE, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, {84, 11, kGrow, 23}},
    {"BUTTON", IDS_SETUP_BYPASS, IDC_SETUP_BYPASS, kCheck, {14, 28, 124, 38}},
    {"BUTTON", IDS_SETUP_UNTRANSLATED, IDC_SETUP_UNTRANSLATED, kCheck, {128, 28, kGrow, 38}},
    {"BUTTON", IDS_SETUP_FORM_FEED, IDC_SETUP_FORM_FEED, kCheck, {14, 42, 150, 52}},
    {"BUTTON", IDS_SETUP_CLOSE_MANUALLY, IDC_SETUP_CLOSE_MANUALLY, kRadio | WS_GROUP | WS_TABSTOP, {14, 58, 120, 68}},
    {"BUTTON", IDS_SETUP_CLOSE_IDLE, IDC_SETUP_CLOSE_IDLE, kRadio, {124, 58, 206, 68}},
    {"EDIT", 0, IDC_SETUP_TIMEOUT, ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP, {208, 57, 236, 69}},
    {"STATIC", IDS_SETUP_TIMEOUT_LABEL, IDC_SETUP_TIMEOUT_LABEL, SS_LEFT, {240, 59, 290, 68}},
};

// While the options are being filled in, their notifications are not the user's.
bool fillingSetupOptions = false;

void AddSetupOptions(HWND dialog) {
  const base::ScopedValue filling{fillingSetupOptions, true};
  // The options go where the buttons were, and the buttons move below them.
  RECT client{};
  GetClientRect(dialog, &client);
  RECT ok{};
  GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&ok), 2);
  RECT added{0, 0, 4, kAddedHeight};
  MapDialogRect(dialog, &added);
  RECT window{};
  GetWindowRect(dialog, &window);
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, window.bottom - window.top + added.bottom,
               SWP_NOMOVE | SWP_NOZORDER);
  for (const int id : {IDOK, IDCANCEL, pshHelp}) {
    HWND button = GetDlgItem(dialog, id);
    if (!button) continue;
    RECT box{};
    GetWindowRect(button, &box);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
    SetWindowPos(button, nullptr, box.left, box.top + added.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  RECT padding{0, 0, 7, 0};
  MapDialogRect(dialog, &padding);
  // The group lines up with the right edges of the dialog's own groups, which Cancel shares.
  RECT cancel{};
  HWND cancelButton = GetDlgItem(dialog, IDCANCEL);
  GetWindowRect(cancelButton, &cancel);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&cancel), 2);
  const int groupRight = cancelButton ? cancel.right : client.right - padding.right;
  const auto font = SendMessageA(dialog, WM_GETFONT, 0, 0);
  int buttonWidth = 0;
  for (const SetupControl& control : kSetupControls) {
    RECT box = control.box;
    const bool atRight = box.left == kRight;
    const bool grows = box.right == kGrow;
    if (atRight) box.left = 0;
    if (grows) box.right = 0;
    MapDialogRect(dialog, &box);
    if (atRight) {
      buttonWidth = box.right;
      box.left = groupRight - padding.right - buttonWidth;
      box.right = box.left + buttonWidth;
    }
    if (grows)
      box.right = groupRight - (control.id == IDC_SETUP_FILE ? 2 * padding.right + buttonWidth : padding.right);
    if (control.id == IDC_SETUP_GROUP) box.right = groupRight;
    const std::string text = control.textId ? LoadLangString(control.textId) : std::string();
    HWND item = CreateWindowExA(0, control.className, text.c_str(), WS_CHILD | WS_VISIBLE | control.style, box.left,
                                ok.top + box.top, box.right - box.left, box.bottom - box.top, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), nullptr, nullptr);
    SendMessageA(item, WM_SETFONT, font, TRUE);
  }
  const auto check = [dialog](int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); };
  check(IDC_SETUP_TO_FILE, IsSettingOn(S::PrintToDisk));
  SetDlgItemTextA(dialog, IDC_SETUP_FILE, GetSettingString(S::PrintFile).c_str());
  check(IDC_SETUP_BYPASS, IsSettingOn(S::BypassPrinterDriver));
  check(IDC_SETUP_UNTRANSLATED, IsSettingOn(S::DisablePrinterTranslation));
  EnableWindow(GetDlgItem(dialog, IDC_SETUP_UNTRANSLATED), IsSettingOn(S::BypassPrinterDriver));
  check(IDC_SETUP_FORM_FEED, IsSettingOn(S::AutoFormFeed));
  check(IsSettingOn(S::ClosePrinterManually) ? IDC_SETUP_CLOSE_MANUALLY : IDC_SETUP_CLOSE_IDLE, true);
  SetDlgItemInt(dialog, IDC_SETUP_TIMEOUT, GetSetting(S::PrinterTimeout), FALSE);
}

// False keeps the dialog open.
bool StoreSetupOptions(HWND dialog) {
  BOOL valid = FALSE;
  const UINT timeout = GetDlgItemInt(dialog, IDC_SETUP_TIMEOUT, &valid, FALSE);
  const int low = GetSettingMinimum(S::PrinterTimeout);
  const int high = GetSettingMaximum(S::PrinterTimeout);
  if (!valid || static_cast<int>(timeout) < low || static_cast<int>(timeout) > high) {
    ShowMessage(IDS_TIMEOUT_RANGE, kWarning, {std::to_string(low), std::to_string(high)});
    SetFocus(GetDlgItem(dialog, IDC_SETUP_CLOSE_IDLE));
    return false;
  }
  const auto checked = [dialog](int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; };
  if (checked(IDC_SETUP_TO_FILE)) {
    char name[MAX_PATH] = {};
    GetDlgItemTextA(dialog, IDC_SETUP_FILE, name, sizeof name);
    SetSettingText(S::PrintFile, name);
    if (!SettleExistingPrintFile()) return false;
    SetSettingOn(S::PrintToDisk);
  } else {
    SetSettingText(S::PrintFile, "");
    SetSettingOff(S::PrintToDisk);
  }
  SetSetting(S::BypassPrinterDriver, checked(IDC_SETUP_BYPASS));
  SetSetting(S::DisablePrinterTranslation, checked(IDC_SETUP_UNTRANSLATED));
  SetSetting(S::AutoFormFeed, checked(IDC_SETUP_FORM_FEED));
  const bool byHand = checked(IDC_SETUP_CLOSE_MANUALLY);
  SetSetting(S::PrinterTimeout, byHand ? 0 : static_cast<int>(timeout));
  SetSetting(S::ClosePrinterManually, byHand);
  return true;
}

UINT_PTR CALLBACK PrintSetupHook(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    AddSetupOptions(dialog);
    return FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      // The dialog closes unless the options are refused.
      return StoreSetupOptions(dialog) ? FALSE : TRUE;
    case IDC_SETUP_BYPASS:
      EnableWindow(GetDlgItem(dialog, IDC_SETUP_UNTRANSLATED), IsDlgButtonChecked(dialog, IDC_SETUP_BYPASS));
      return TRUE;
    case IDC_SETUP_FILE:
      if (HIWORD(wParam) == EN_CHANGE && !fillingSetupOptions) {
        CheckDlgButton(dialog, IDC_SETUP_TO_FILE, BST_CHECKED);
        Printing().fileChoice = 0;
      }
      return TRUE;
    case IDC_SETUP_TIMEOUT:
      if (HIWORD(wParam) == EN_SETFOCUS)
        CheckRadioButton(dialog, IDC_SETUP_CLOSE_MANUALLY, IDC_SETUP_CLOSE_IDLE, IDC_SETUP_CLOSE_IDLE);
      return TRUE;
    case IDC_SETUP_BROWSE:
      if (ChoosePrintFile()) {
        SetDlgItemTextA(dialog, IDC_SETUP_FILE, GetSettingString(S::PrintFile).c_str());
        CheckDlgButton(dialog, IDC_SETUP_TO_FILE, BST_CHECKED);
        Printing().fileChoice = 1;
      }
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

bool ShowPrinterFontDialog(HWND owner) {
  PrinterFontDialog dialog;
  return dialog.RunModal(owner) == IDOK;
}

void ShowPrinterLoggingDialog() {
  PrinterLoggingDialog dialog;
  dialog.RunModal(MainWindow());
}

bool SaveDisplayAsCommand() {
  // An open job would take the display into itself, so nothing is changed while there is one.
  if (IsSettingOn(S::PrinterOpen)) {
    ShowMessage(IDS_PRINT_JOB_OPEN, kWarning);
    return false;
  }
  static int filterIndex = 1;
  const std::string printFile = GetSettingString(S::PrintFile);
  SetSettingTextIn(S::PrintFile, "", CurrentSettings());
  SaveDisplayDialog dialog;
  dialog.save = true;
  dialog.title = LoadLangString(IDS_SAVE_DISPLAY_TITLE);
  dialog.filterId = FilterForShell(IDS_SAVE_DISPLAY_FILTERS);
  dialog.filterIndex = filterIndex;
  dialog.explorerTemplate = IDD_SAVE_DISPLAY;
  dialog.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof folder, folder);
  dialog.folder = folder;
  const bool chosen = dialog.Run(MainWindow());
  if (chosen) {
    PrintState& p = Printing();
    filterIndex = dialog.filterIndex;
    SetSettingTextIn(S::PrintFile, dialog.name, CurrentSettings());
    const bool formFeed = IsSettingOn(S::AutoFormFeed);
    const bool toDisk = IsSettingOn(S::PrintToDisk);
    const int existing = GetSetting(S::PrintFileExistsAction);
    SetSettingInternal(S::AutoFormFeed, false);
    SetSettingInternal(S::PrintToDisk, true);
    if (p.fileChoice == 0) SetSettingInternal(S::PrintFileExistsAction, 1);
    p.savingDisplay = true;
    switch (dialog.choice) {
      case SaveDisplayChoice::All:
        PrintAllCommand();
        break;
      case SaveDisplayChoice::Selection:
        PrintSelectionCommand();
        break;
      default:
        PrintScreenCommand();
        break;
    }
    // The file is complete when the command ends, even where print jobs are otherwise closed by hand.
    ClosePrinterOutput(true);
    SetSettingInternal(S::PrintFileExistsAction, existing);
    SetSettingInternal(S::PrintToDisk, toDisk);
    SetSettingInternal(S::AutoFormFeed, formFeed);
    p.savingDisplay = false;
    p.fileChoice = 0;
  }
  SetSettingTextIn(S::PrintFile, printFile, CurrentSettings());
  return chosen;
}

bool ChoosePrintFile() {
  char file[MAX_PATH] = {};
  lstrcpynA(file, GetSettingString(S::PrintFile).c_str(), sizeof file);
  const std::string title = LoadLangString(IDS_PRINT_FILE_TITLE);
  OPENFILENAMEA request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = GetActiveWindow() ? GetActiveWindow() : MainWindow();
  request.lpstrFilter = "Print files (*.prn)\0*.prn\0All files (*.*)\0*.*\0";
  request.lpstrFile = file;
  request.nMaxFile = sizeof file;
  request.lpstrTitle = title.c_str();
  request.lpstrDefExt = "prn";
  request.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN | OFN_OVERWRITEPROMPT;
  if (!GetSaveFileNameA(&request)) return false;
  // The dialog has asked about an existing file already.
  Printing().fileChoice = 1;
  return SetSettingText(S::PrintFile, file) == SettingError::None;
}

void SetActiveDialogResult(int result) {
  HWND active = GetActiveWindow();
  if (active && active != MainWindow()) SetWindowLongPtrA(active, DWLP_MSGRESULT, result);
}

void ShowPrintDialog() {
  PrintDialog dialog;
  dialog.RunModal(MainWindow());
  PrintState& p = Printing();
  for (int copy = 1; copy <= dialog.copies && !p.cancelRequested; ++copy) {
    p.lastCopy = copy == dialog.copies;
    switch (dialog.range) {
      case PrintRange::All:
        PrintAllCommand();
        break;
      case PrintRange::Selection:
        PrintSelectionCommand();
        break;
      default:
        PrintScreenCommand();
        break;
    }
  }
  p.lastCopy = true;
  ClosePrintStatus();
}

bool PrintSetupCommand() {
  PrintState& p = Printing();
  ClosePrintJobState();
  if (!p.devMode) GetDefaultPrinterDevMode();
  PRINTDLGA request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = GetActiveWindow() ? GetActiveWindow() : MainWindow();
  request.hDevMode = p.devMode;
  request.hDevNames = BuildPrinterDevNames();
  // Some systems call the print hook in setup mode too.
  request.lpfnSetupHook = PrintSetupHook;
  request.lpfnPrintHook = PrintSetupHook;
  request.Flags = PD_PRINTSETUP | PD_NOWARNING | PD_ENABLESETUPHOOK | PD_ENABLEPRINTHOOK;
  const HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  const BOOL chosen = PrintDlgA(&request);
  SetCursor(cursor);
  if (!chosen) {
    const DWORD error = CommDlgExtendedError();
    if (request.hDevNames) GlobalFree(request.hDevNames);
    if (error == PDERR_NODEVICES || error == PDERR_NODEFAULTPRN) {
      ShowMessage(IDS_NO_PRINTER_INSTALLED, kError);
    } else if (error == PDERR_DEFAULTDIFFERENT) {
      return PrintSetupCommand();
    } else if (error != 0) {
      ShowMessage(IDS_PRINTER_STRING_MALFORMED, kError);
    }
    return false;
  }
  if (request.hDevMode != p.devMode) {
    if (p.devMode) GlobalFree(p.devMode);
    p.devMode = request.hDevMode;
  }
  bool stored = false;
  if (request.hDevNames) {
    const auto* names = static_cast<const DEVNAMES*>(GlobalLock(request.hDevNames));
    const auto* base = reinterpret_cast<const char*>(names);
    const std::string printer = std::string(base + names->wDeviceOffset) + "," + (base + names->wDriverOffset) + "," +
                                (base + names->wOutputOffset);
    GlobalUnlock(request.hDevNames);
    GlobalFree(request.hDevNames);
    SetSettingTextIn(S::DefaultPrinter, printer, CurrentSettings());
    stored = true;
  }
  SetPrinterOrientation(GetSetting(S::PrinterOrientation));
  return stored;
}

Measurement GetMeasurementSystem() {
  char value[4] = {};
  DWORD size = sizeof value;
  if (RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\International", "iMeasure", RRF_RT_REG_SZ, nullptr, value,
                   &size) != ERROR_SUCCESS)
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, value, sizeof value);
  if (value[0] == '0' && value[1] == 0) return Measurement::Metric;
  if (value[0] == '1' && value[1] == 0) return Measurement::US;
  return Measurement::Unknown;
}

bool PageSetupCommand() {
  PrintState& p = Printing();
  if (!GetDefaultPrinterDevMode()) return false;
  short orientation = 0;
  if (const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(p.devMode))) {
    orientation = mode->dmOrientation;
    GlobalUnlock(p.devMode);
  }
  const Measurement measurement = GetMeasurementSystem();
  const int perInch = measurement == Measurement::Metric ? kHundredthsMmPerInch : kThousandthsPerInch;
  const auto toDialog = [&](SettingId id) { return MulDiv(GetSetting(id), perInch, kTwipsPerInch); };
  PAGESETUPDLGA request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = GetActiveWindow() ? GetActiveWindow() : MainWindow();
  request.hDevMode = p.devMode;
  request.lpfnPageSetupHook = PageSetupHook;
  request.Flags = PSD_MARGINS | PSD_DISABLEPRINTER | PSD_ENABLEPAGESETUPHOOK |
                  (measurement == Measurement::Metric ? PSD_INHUNDREDTHSOFMILLIMETERS : PSD_INTHOUSANDTHSOFINCHES);
  request.rtMargin = {toDialog(S::PrinterMarginLeft), toDialog(S::PrinterMarginTop), toDialog(S::PrinterMarginRight),
                      toDialog(S::PrinterMarginBottom)};
  if (!PageSetupDlgA(&request)) return false;
  if (request.hDevMode != p.devMode) {
    if (p.devMode) GlobalFree(p.devMode);
    p.devMode = request.hDevMode;
  }
  if (request.hDevNames) GlobalFree(request.hDevNames);
  short chosen = orientation;
  if (const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(p.devMode))) {
    chosen = mode->dmOrientation;
    GlobalUnlock(p.devMode);
  }
  if (chosen == orientation) {
    SetPrinterOrientation(0);
  } else {
    SetSetting(S::PrinterOrientation, chosen);
  }
  const auto toTwips = [&](SettingId id, LONG value) { SetSetting(id, MulDiv(value, kTwipsPerInch, perInch)); };
  toTwips(S::PrinterMarginLeft, request.rtMargin.left);
  toTwips(S::PrinterMarginTop, request.rtMargin.top);
  toTwips(S::PrinterMarginRight, request.rtMargin.right);
  toTwips(S::PrinterMarginBottom, request.rtMargin.bottom);
  return true;
}

}  // namespace terminal
