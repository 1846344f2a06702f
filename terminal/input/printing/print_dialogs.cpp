/*
 * Runs the dialogs for printing, saving the display, logging, the printer font, print setup and
 * page setup, and starts the commands that follow from them. The dialogs hand on their results
 * through settings and the shared Printing() state, above all the print file's name and
 * fileChoice, the user's answer about an existing file. That answer belongs to one file name, so
 * it goes back to 0 when another name comes in. Print setup and page setup wrap the Windows common
 * dialogs: they lend out the DEVMODE and DEVNAMES handles of Printing() and must take both back
 * afterwards, even after a cancel. The print and logging dialogs can open print setup over
 * themselves and then show the printer afresh.
 */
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
#include "base/text.h"
#include "base/win/dialog.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "base/win/window.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/common/settings/settings.h"
#include "terminal/companions/filk6x/names.h"
#include "terminal/companions/usek6x/appearance.h"
#include "terminal/companions/usek6x/numeric_edit.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/files/file_errors.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/selection.h"
#include "terminal/input/model/command_table.h"
#include "terminal/input/printing/page_printer.h"
#include "terminal/input/printing/print_commands.h"
#include "terminal/input/printing/print_output.h"
#include "terminal/input/printing/printer_selection.h"
#include "terminal/resources/common_ids.h"
#include "terminal/resources/connection_ids.h"
#include "terminal/resources/printing_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/file_dialog.h"
#include "terminal/services/font_list.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/services/setting_controls.h"

namespace terminal {
namespace {

using S = SettingId;

// The field takes two digits, so 99 is also the largest number that can be typed.
constexpr int kMaximumCopies = 99;
constexpr size_t kCopiesDigits = 2;
// Only the text in a dialog is shortened to this length; the setting keeps the full name.
constexpr size_t kShownFileName = 30;
// Margins are stored in twips and shown in the units of the page setup: a stored 1440 is one inch,
// which is 1000 thousandths of an inch or 2540 hundredths of a millimetre.
constexpr int kTwipsPerInch = 1440;
constexpr int kThousandthsPerInch = 1000;
constexpr int kHundredthsMmPerInch = 2540;
// The longest device, driver and port names of a DEVNAMES block.
constexpr size_t kDeviceNameBytes = 80;
// PrintSetupCommand cuts each of the three names to its limit before joining them into the printer
// setting.
constexpr size_t kDriverNameBytes = 40;
constexpr size_t kPortNameBytes = 128;

enum class PrintRange { All, Screen, Selection };

// The help of each dialog, and of the file dialog that chooses the print file.
constexpr DWORD kPrintHelp = 231;
constexpr DWORD kSaveDisplayHelp = 233;
constexpr DWORD kLoggingHelp = 235;
constexpr DWORD kPrinterFontHelp = 236;
constexpr DWORD kPrintFileHelp = 237;
constexpr DWORD kPrintSetupHelp = 238;
constexpr DWORD kPageSetupHelp = 239;

bool NewShell() { return App().mode.Has(AppMode::NewShell); }

// The dialog font goes to the controls that show names and lists.
void GiveDialogFont(HWND dialog, std::initializer_list<int> ids) {
  const HFONT font = usek::DialogFont();
  // Without a dialog font the controls keep the font of their template.
  if (!font) return;
  for (const int id : ids) {
    // An id that the dialog does not have is skipped.
    if (HWND control = GetDlgItem(dialog, id)) SendMessageA(control, WM_SETFONT, win::ToParam(font), TRUE);
  }
}

// A number field of the user-interface library: its range, the format "%u", and the new shell's look.
void MakeNumberField(HWND edit, int low, int high, HWND spin) {
  usek::MakeNumericEdit(edit, low, high, spin);
  // The text is static so that the pointer stays good after the return, even if the field keeps it
  // instead of copying it.
  static constexpr char kFormat[] = "%u";
  SendMessageA(edit, usek::kNumericSetFormat, 0, reinterpret_cast<LPARAM>(kFormat));
  if (NewShell()) SendMessageA(edit, usek::kNumericNewShell, 0, 0);
}

HICON PrinterIcon() {
  // The file picture also stands for having no valid printer, so it can appear while printing to a
  // file is off.
  const bool toFile = IsSettingOn(S::PrintToDisk) || !Printing().printerValid;
  // LoadIconA returns a shared icon, which nobody has to destroy, however often the picture is
  // shown again.
  return LoadIconA(GetLangInstance(), MAKEINTRESOURCEA(toFile ? IDI_PRINT_FILE : IDI_PRINTER));
}

// The printer's name, or the print file's, and the picture of the one or the other. Under the new shell the icon
// control shows the picture; otherwise the dialog paints it (PaintPrinterPicture).
void ShowPrinterInDialog(HWND dialog, int textControl, int iconControl) {
  // Validation runs before the name and the picture are fetched, because PrinterIcon looks at
  // printerValid.
  ValidatePrinterSelection();
  std::string text;
  if (IsSettingOn(S::PrintToDisk)) {
    std::string name = GetSettingString(S::PrintFile);
    // For a name of up to 30 characters nothing changes; a longer one is shortened for display.
    if (name.size() > kShownFileName) name = filk::ShortenedName(name, kShownFileName);
    text = LoadLangString(IDS_PRINTING_TO_FILE, {name});
  } else {
    GetPrinterDisplayName(text);
  }
  SetDlgItemTextA(dialog, textControl, text.c_str());
  if (NewShell()) {
    SendDlgItemMessageA(dialog, iconControl, STM_SETICON, win::ToParam(PrinterIcon()), 0);
  } else {
    // The picture is painted on the dialog itself here, so the background is erased and a WM_PAINT
    // follows that draws the new one.
    InvalidateRect(dialog, nullptr, TRUE);
  }
}

// Under the new shell the hidden frame placeholder gets a sunken edge; `drawIcon` draws the icon where its control
// stands.
void PaintPrinterPicture(HWND dialog, int frameControl, int iconControl, bool drawIcon) {
  PAINTSTRUCT paint{};
  // BeginPaint and EndPaint run even when nothing is drawn: they mark the window as painted, and
  // without them Windows would go on sending WM_PAINT.
  const HDC dc = BeginPaint(dialog, &paint);
  // A control's place comes in screen coordinates and is mapped to the dialog's, the RECT being
  // passed as two points. This works for hidden controls too, which is what lets them serve as
  // placeholders.
  const auto placeOf = [dialog](int control) {
    RECT box = win::WindowRect(GetDlgItem(dialog, control));
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
    return box;
  };
  if (NewShell()) {
    RECT frame = placeOf(frameControl);
    DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT);
  }
  if (drawIcon) {
    const RECT box = placeOf(iconControl);
    DrawIcon(dc, box.left, box.top, PrinterIcon());
  }
  EndPaint(dialog, &paint);
}

// Sets up the picture controls: under the new shell the frame placeholder is hidden and painted instead, and the icon
// control shows the picture; without it the icon control only marks the place.
void SetUpPrinterPicture(HWND dialog, int frameControl, int iconControl) {
  // One of the two is hidden: the frame under the new shell, where its edge is painted in its
  // place, and the icon control otherwise, where the icon is painted in its place.
  ShowWindow(GetDlgItem(dialog, NewShell() ? frameControl : iconControl), SW_HIDE);
}

// Asks about an existing file; false when the user cancelled.
bool AskAboutExistingFile(const std::string& name) {
  const Answer answer = ShowMessage(IDS_FILE_EXISTS, Question(Buttons::ReplaceAppend), {name});
  // Cancel leaves fileChoice as it was, so callers that need it cleared do so before asking.
  if (answer == Answer::Cancel) return false;
  // 2 means append and 1 means replace; 0, set elsewhere, means that no answer was given.
  Printing().fileChoice = answer == Answer::Append ? 2 : 1;
  return true;
}

// Asks about an existing print file; false when the user cancelled.
bool SettleExistingPrintFile() {
  PrintState& p = Printing();
  const std::string name = GetSettingString(S::PrintFile);
  // With no name yet the file dialog takes over, and it asks about an existing file by itself.
  if (name.empty()) return ChoosePrintFile();
  // A fileChoice other than 0 is an answer already given for this name, so the user is not asked
  // twice. A file that does not exist needs no answer and leaves fileChoice at 0.
  if (p.fileChoice != 0 || GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  return AskAboutExistingFile(name);
}

// Collects the number of copies and the range; the printing itself is left to ShowPrintDialog,
// which reads the two public fields once the dialog has closed.
class PrintDialog : public HelpedDialog {
 public:
  PrintDialog() : HelpedDialog(IDD_PRINT, kPrintHelp) {}

  // Zero means print nothing. It is the value from the start, so a dialog that never gets as far
  // as OK prints nothing.
  int copies = 0;
  PrintRange range = PrintRange::Screen;

 protected:
  void OnInit() override {
    SetUpPrinterPicture(Hwnd(), IDC_PRINT_FRAME, IDC_PRINT_PRINTER_ICON);
    ShowPrinterInDialog(Hwnd(), IDC_PRINT_PRINTER, IDC_PRINT_PRINTER_ICON);
    GiveDialogFont(Hwnd(), {IDC_PRINT_PRINTER});
    // The setup button runs the print setup command, so it is available just when that command is
    // switched on.
    Item(IDC_PRINT_SETUP).Enable(FindCommandDescriptor(CommandId::FilePrintSetup).switchedOn);
    SetUpCopies(1);
    // A selection in the display presets that range; without one its button is greyed and the
    // screen is preset.
    const bool selected = CurrentSelection().has_value();
    Item(IDC_PRINT_SELECTION).Enable(selected);
    Item(selected ? IDC_PRINT_SELECTION : IDC_PRINT_SCREEN).SetChecked(true);
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) {
      // Under the new shell the icon control already shows the picture, so only the frame is
      // painted there.
      PaintPrinterPicture(Hwnd(), IDC_PRINT_FRAME, IDC_PRINT_PRINTER_ICON, !NewShell());
      return 0;
    }
    return HelpedDialog::OnMessage(message, wParam, lParam);
  }

  void OnCommand(int id, int) override {
    if (id != IDC_PRINT_SETUP) return;
    // Print setup can turn printing to a file on or off, which decides whether the copies field is
    // enabled, so the field is set up again afterwards. The number typed before is carried over: 3
    // stays 3, and an empty field becomes 1.
    const auto kept = Item(IDC_PRINT_COPIES).Number();
    PrintSetupCommand();
    ShowPrinterInDialog(Hwnd(), IDC_PRINT_PRINTER, IDC_PRINT_PRINTER_ICON);
    SetUpCopies(kept.value_or(1));
  }

  // Returns false when the user backs out of the question about the print file; the dialog then
  // stays open and copies is not set.
  bool OnOk() override {
    range = Item(IDC_PRINT_ALL).Checked()         ? PrintRange::All
            : Item(IDC_PRINT_SELECTION).Checked() ? PrintRange::Selection
                                                  : PrintRange::Screen;
    if (IsSettingOn(S::PrintToDisk)) {
      if (!SettleExistingPrintFile()) return false;
      // A file gets one copy, whatever the disabled field shows.
      copies = 1;
    } else {
      // A number outside the range is moved into it without a message: 0 becomes 1, and so does an
      // empty field.
      copies = std::clamp(Item(IDC_PRINT_COPIES).Number().value_or(1), 1, kMaximumCopies);
    }
    return true;
  }

  void OnCancel() override {
    // ShowPrintDialog does not look at how the dialog ended, so zero copies is what keeps it from
    // printing after a cancel.
    copies = 0;
    End(IDCANCEL);
  }

 private:
  // The copies field, with its value; it is disabled while printing goes to a file.
  void SetUpCopies(int value) const {
    MakeNumberField(Item(IDC_PRINT_COPIES), 1, kMaximumCopies, Item(IDC_PRINT_COPIES_SPIN));
    Item(IDC_PRINT_COPIES).LimitText(kCopiesDigits);
    Item(IDC_PRINT_COPIES).SetNumber(value);
    // The label and the spin follow the field, so that the whole group is greyed together.
    const bool toFile = IsSettingOn(S::PrintToDisk);
    for (const int id : {IDC_PRINT_COPIES, IDC_PRINT_COPIES_LABEL, IDC_PRINT_COPIES_SPIN}) Item(id).Enable(!toFile);
  }
};

// None stands until a file name is accepted; SaveDisplayAsCommand would treat it like Screen.
enum class SaveDisplayChoice { None = 0, All = 1, Screen = 2, Selection = 3 };

// The file dialog for saving the display, with three added buttons that choose how much to save.
// The choice counts only when the dialog was accepted.
class SaveDisplayDialog : public FileDialog {
 public:
  SaveDisplayChoice choice = SaveDisplayChoice::None;

 protected:
  void OnReady() override {
    StandButtonsAt(IDC_SAVE_DISPLAY_BUTTONS_PLACE);
    const bool selected = CurrentSelection().has_value();
    Item(IDC_SAVE_DISPLAY_SELECTION).Enable(selected);
    Item(selected ? IDC_SAVE_DISPLAY_SELECTION : IDC_SAVE_DISPLAY_SCREEN).SetChecked(true);
  }

  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (DialogContextHelp(message, wParam, lParam, IDD_SAVE_DISPLAY)) return true;
    // Windows sends this before it ends the session. While the dialog is open the answer is no,
    // after a message to the user.
    if (message != WM_QUERYENDSESSION) return false;
    ShowMessage(IDS_SAVE_DISPLAY_AT_END_OF_SESSION, kWarning);
    // A dialog procedure's own return value only says that the message was handled, so the refusal
    // itself goes through DWLP_MSGRESULT.
    SetWindowLongPtrA(Dialog(), DWLP_MSGRESULT, FALSE);
    return true;
  }

  bool OnFileOk(const std::string& path) override {
    // The buttons are read here because they are gone once the dialog has closed.
    choice = Item(IDC_SAVE_DISPLAY_ALL).Checked()         ? SaveDisplayChoice::All
             : Item(IDC_SAVE_DISPLAY_SELECTION).Checked() ? SaveDisplayChoice::Selection
                                                          : SaveDisplayChoice::Screen;
    // An answer left from another name must not count for this one, so it is cleared before the
    // file is looked for.
    Printing().fileChoice = 0;
    // A new file needs no question; fileChoice stays 0, which SaveDisplayAsCommand tests later.
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    return AskAboutExistingFile(path);
  }
};

// The print file: an existing file is asked about. The print file changes only when a name is chosen, so that Cancel
// leaves it as it was.
class PrintFileDialog : public FileDialog {
 public:
  std::string extension;  // empty: the chosen filter's own

 protected:
  void OnReady() override { StandButtonsAt(IDC_PROMPT_BUTTONS_PLACE); }

  std::string DefaultExtension(int index) const override {
    // An extension named by the caller wins over that of the filter, whichever filter is selected.
    return extension.empty() ? FileDialog::DefaultExtension(index) : extension;
  }

  bool OnFileOk(const std::string& path) override {
    // Cleared first, so that after the dialog fileChoice is either 0 for a new file or the answer
    // for this very name.
    Printing().fileChoice = 0;
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    return AskAboutExistingFile(path);
  }
};

// Chooses whether output is logged to the printer, to a file or both. Browsing, and an OK that is
// then refused, write the print file setting while the dialog is still open, so the name found at
// the start is kept for Cancel.
class PrinterLoggingDialog : public HelpedDialog {
 public:
  PrinterLoggingDialog() : HelpedDialog(IDD_PRINTER_LOGGING, kLoggingHelp) {}

 protected:
  void OnInit() override {
    // Taken before any control can change the setting.
    printFile_ = GetSettingString(S::PrintFile);
    SetUpPrinterPicture(Hwnd(), IDC_LOGGING_FRAME, IDC_LOGGING_PRINTER_ICON);
    ShowPrinterInDialog(Hwnd(), IDC_LOGGING_PRINTER, IDC_LOGGING_PRINTER_ICON);
    GiveDialogFont(Hwnd(), {IDC_LOGGING_PRINTER, IDC_LOGGING_FILE});
    Item(IDC_LOGGING_SETUP).Enable(FindCommandDescriptor(CommandId::FilePrintSetup).switchedOn);
    // The box stands for one printer mode, AutoPrint; in another mode it starts cleared.
    Item(IDC_LOGGING_TO_PRINTER).SetChecked(GetSettingAs<PrinterMode>(S::PrinterMode) == PrinterMode::AutoPrint);
    Item(IDC_LOGGING_CELLS_TO_PRINTER).SetChecked(IsSettingOn(S::ToPrinter));
    Item(IDC_LOGGING_TO_FILE).SetChecked(IsSettingOn(S::ToDisk));
    ShowFileControls(IsSettingOn(S::ToDisk));
    // The first box shows PrinterMode, but its lock is that of PrinterLogging.
    const SettingControls locks{Hwnd()};
    locks.DisableIfLocked(IDC_LOGGING_TO_PRINTER, S::PrinterLogging);
    locks.DisableIfLocked(IDC_LOGGING_CELLS_TO_PRINTER, S::ToPrinter);
    locks.DisableIfLocked(IDC_LOGGING_TO_FILE, S::ToDisk);
    locks.DisableIfLocked(IDC_LOGGING_FILE, S::PrintFile);
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) {
      // Windows NT draws the logging dialog's icon at paint time.
      PaintPrinterPicture(Hwnd(), IDC_LOGGING_FRAME, IDC_LOGGING_PRINTER_ICON, App().state.Has(AppState::WindowsNt));
      return 0;
    }
    return HelpedDialog::OnMessage(message, wParam, lParam);
  }

  void OnCommand(int id, int code) override {
    switch (id) {
      case IDC_LOGGING_TO_FILE:
        // Ticking the box fills in the stored name and clearing it empties the field; the setting
        // itself is not touched by either.
        ShowFileControls(Item(IDC_LOGGING_TO_FILE).Checked());
        if (Item(IDC_LOGGING_TO_FILE).Checked()) {
          switchedOn_ = true;
          Item(IDC_LOGGING_FILE).Focus();
        }
        break;
      case IDC_LOGGING_FILE:
        // Moving into the name field is taken as a wish to log to a file, so the box is ticked
        // along with it.
        if (code == EN_SETFOCUS) Item(IDC_LOGGING_TO_FILE).SetChecked(true);
        // An answer about an existing file does not hold for an edited name, so OnOk has to ask
        // again.
        if (code == EN_CHANGE) asked_ = false;
        break;
      case IDC_LOGGING_BROWSE:
        if (ChoosePrintFile()) {
          // The order matters: setting the text raises EN_CHANGE, which clears asked_, so asked_
          // is set after it. ChoosePrintFile has already put the question, and the other way round
          // OnOk would put it again.
          Item(IDC_LOGGING_FILE).SetText(GetSettingString(S::PrintFile));
          asked_ = true;
        }
        break;
      case IDC_LOGGING_SETUP:
        PrintSetupCommand();
        // Print setup may have chosen another printer or a file, so the name and the picture are
        // shown anew, after a cancel as well.
        ShowPrinterInDialog(Hwnd(), IDC_LOGGING_PRINTER, IDC_LOGGING_PRINTER_ICON);
        break;
      default:
        break;
    }
  }

  bool OnOk() override {
    PrintState& p = Printing();
    const bool toPrinter = Item(IDC_LOGGING_TO_PRINTER).Checked();
    // While the idle timer of a print job runs, logging to the printer is turned down: the user is
    // warned and no setting is changed.
    if (p.idleTimerRunning && toPrinter) {
      ShowMessage(IDS_LOGGING_WHILE_JOB_OPEN, kWarning);
      return true;
    }
    const bool toFile = Item(IDC_LOGGING_TO_FILE).Checked();
    if (toFile) {
      const std::string name = Item(IDC_LOGGING_FILE).Text();
      if (name.empty()) {
        // An empty field leads to the file dialog, which stores the chosen name and asks about an
        // existing file itself.
        if (!ChoosePrintFile()) return false;
      } else {
        // The name is stored before the question, because SettleExistingPrintFile reads it from
        // the setting.
        SetSettingText(S::PrintFile, name);
        if (!asked_) {
          // With an older answer still in place SettleExistingPrintFile would return at once and
          // ask nothing.
          p.fileChoice = 0;
          if (!SettleExistingPrintFile()) return false;
        }
      }
    }
    // Closing the file answers false too; only a file that would not open keeps the dialog.
    if (toFile != IsSettingOn(S::ToDisk) && !ToggleLogFile() && toFile) {
      Item(IDC_LOGGING_FILE).Focus();
      return false;
    }
    // The mode in force until now is kept, because the next line overwrites it and the test for
    // closing the log file needs it. For example, with a mode of 1, the printer box cleared and
    // the log file still open, ToggleLogFile closes the file.
    const int mode = GetSetting(S::PrinterMode);
    SetSetting(S::PrinterMode, toPrinter ? 1 : 0);
    // The log file copies what is logged to the printer, so it closes with that.
    if (!toPrinter && (mode == 1 || mode == 2) && IsSettingOn(S::ToDisk)) ToggleLogFile();
    SetSetting(S::ToPrinter, Item(IDC_LOGGING_CELLS_TO_PRINTER).Checked());
    return true;
  }

  void OnCancel() override {
    // The setting may hold a browsed name or one from a refused OK; the name found at the start
    // goes back if the file box was ticked in this dialog.
    if (switchedOn_) SetSettingTextIn(S::PrintFile, printFile_, CurrentSettings());
    End(IDCANCEL);
  }

 private:
  void ShowFileControls(bool on) const {
    // Browsing needs both the ticked box and an unlocked print file.
    Item(IDC_LOGGING_BROWSE).Enable(on && IsSettingModifiable(S::PrintFile));
    // Setting the text raises EN_CHANGE, so each call also clears asked_.
    Item(IDC_LOGGING_FILE).SetText(on ? GetSettingString(S::PrintFile) : std::string());
  }

  std::string printFile_;
  // Set when the user ticks the file box, and not cleared when the box is cleared again.
  bool switchedOn_ = false;
  // True while the question about an existing file is settled for the name in the field.
  bool asked_ = false;
};

// Chooses the printer's face and its grid of columns and rows. Changes stay in the controls,
// chosenFace_ and fontChanged_ until OK stores them; one exception is the default-font setting,
// which is switched on at the start when there is no face to offer.
class PrinterFontDialog : public HelpedDialog {
 public:
  PrinterFontDialog() : HelpedDialog(IDD_PRINTER_FONT, kPrinterFontHelp) {}

 protected:
  void OnInit() override {
    fonts_ = EnumPrinterFonts();
    // Faces of a printer whose fonts cannot be set up are not offered. The program's own faces are
    // added after this, so the list can still have entries.
    if (!SetupPrinterFonts()) fonts_.clear();
    AddOwnFaces();
    const int columns = GetSetting(S::PrinterColumns);
    // 80 and 132 have buttons of their own; another width, such as 100, selects the third button.
    Item(columns == kNarrowColumns ? IDC_PRINTER_FONT_80
         : columns == kWideColumns ? IDC_PRINTER_FONT_132
                                   : IDC_PRINTER_FONT_OTHER)
        .SetChecked(true);
    {
      // Writing a number raises EN_CHANGE, which would otherwise look like typing and move the
      // choice to the third button.
      const base::ScopedValue filling{filling_, true};
      SetUpNumber(IDC_PRINTER_FONT_COLUMNS, IDC_PRINTER_FONT_COLUMNS_SPIN, kFewestColumns, kMostColumns,
                  GetSetting(S::PrinterColumns));
      SetUpNumber(IDC_PRINTER_FONT_ROWS, IDC_PRINTER_FONT_ROWS_SPIN, kFewestRows, kMostRows,
                  GetSetting(S::PrinterRows));
    }
    // The font is set before the list is measured below, as the heights come from it.
    GiveDialogFont(Hwnd(), {IDC_PRINTER_FONT_LIST});
    const win::ListControl list = List(IDC_PRINTER_FONT_LIST);
    TEXTMETRICA metrics{};
    {
      const win::WindowDc dc{list};
      // The metrics are those of the font selected into the device context, so the list's own font
      // goes in first. It is declared after the context and so is taken out before the context is
      // released.
      const win::Selected font{dc, reinterpret_cast<HFONT>(list.Send(WM_GETFONT, 0, 0))};
      GetTextMetricsA(dc, &metrics);
    }
    // An entry is one line of the list's font high, and never lower than a mark.
    const int itemHeight = std::max(static_cast<int>(metrics.tmHeight), static_cast<int>(painter_.MarkSize().cy));
    const int fieldHeight = static_cast<int>(metrics.tmHeight) + 1;
    // For a combo box, index -1 sets the height of the name field and index 0 that of the list's
    // entries.
    list.Send(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), fieldHeight);
    list.Send(CB_SETITEMHEIGHT, 0, itemHeight);
    // LF_FACESIZE counts the terminating null, so a name has at most 31 characters.
    list.Send(CB_LIMITTEXT, LF_FACESIZE - 1);
    {
      const base::ScopedValue filling{filling_, true};
      // Each entry carries the kind of its face as item data.
      for (const PrinterFont& font : fonts_) list.Add(font.face, static_cast<LPARAM>(KindOf(font)));
      const int chosen = list.Find(GetSettingString(S::PrinterFontName));
      // A stored face that is not in the list leaves nothing selected.
      if (chosen >= 0) list.Select(chosen);
    }
    ShowUpToFiveFaces(fieldHeight, itemHeight);
    // With no face to choose, the default font is the only option; it is set before the next line
    // so that the box shows it.
    if (fonts_.empty()) SetSettingInternal(S::UseDefaultPrinterFont, true);
    Item(IDC_PRINTER_FONT_DEFAULT).SetChecked(IsSettingOn(S::UseDefaultPrinterFont));
    Item(IDC_PRINTER_FONT_INVERSE).SetChecked(IsSettingOn(S::PrinterInverseFont));
    const SettingControls locks{Hwnd()};
    locks.DisableIfLocked(IDC_PRINTER_FONT_DEFAULT, S::UseDefaultPrinterFont);
    locks.DisableIfLocked(IDC_PRINTER_FONT_INVERSE, S::PrinterInverseFont);
    // Comes last because it reads the default-font box, which has to show its setting by then.
    EnableGrid();
  }

  std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The list draws its own entries, each as a sample of its face; everything else goes to the
    // base class.
    if (message != WM_DRAWITEM || wParam != IDC_PRINTER_FONT_LIST)
      return HelpedDialog::OnMessage(message, wParam, lParam);
    painter_.PaintFontSample(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }

  void OnCommand(int id, int code) override {
    switch (id) {
      case IDC_PRINTER_FONT_80:
      case IDC_PRINTER_FONT_132: {
        // The field's EN_CHANGE would call CheckOther and take the choice away from the button
        // just clicked, so it is ignored while the number is written.
        const base::ScopedValue filling{filling_, true};
        Item(IDC_PRINTER_FONT_COLUMNS).SetNumber(id == IDC_PRINTER_FONT_80 ? kNarrowColumns : kWideColumns);
        break;
      }
      case IDC_PRINTER_FONT_COLUMNS:
        // The spin steps the field, which tells of the change.
        if (code == EN_SETFOCUS || (code == EN_CHANGE && !filling_)) CheckOther();
        break;
      case IDC_PRINTER_FONT_LIST:
        // The selection made while the list is filled is not a choice of the user's.
        if (filling_) break;
        if (code == CBN_SELCHANGE) ChooseListedFace();
        if (code == CBN_EDITCHANGE) TypedFace();
        break;
      case IDC_PRINTER_FONT_DEFAULT:
        // The box has already changed when its notification arrives, so the controls can follow
        // its state.
        EnableGrid();
        break;
      default:
        break;
    }
  }

  bool OnOk() override {
    const auto columns = Item(IDC_PRINTER_FONT_COLUMNS).Number();
    // Both numbers are tested before anything is stored, so that a refused row count does not
    // leave a new column count behind.
    if (!InRange(columns, S::PrinterColumns, IDS_PRINTER_COLUMNS_RANGE, IDC_PRINTER_FONT_COLUMNS)) return false;
    const auto rows = Item(IDC_PRINTER_FONT_ROWS).Number();
    if (!InRange(rows, S::PrinterRows, IDS_PRINTER_ROWS_RANGE, IDC_PRINTER_FONT_ROWS)) return false;
    // InRange has returned true for both, so both hold a number here.
    SetSetting(S::PrinterColumns, *columns);
    SetSetting(S::PrinterRows, *rows);
    SetSetting(S::UseDefaultPrinterFont, Item(IDC_PRINTER_FONT_DEFAULT).Checked());
    SetSetting(S::PrinterInverseFont, Item(IDC_PRINTER_FONT_INVERSE).Checked());
    // Without a listed face having been chosen the stored face stays as it is, and so does its
    // character set.
    if (fontChanged_ && !chosenFace_.empty()) {
      SetSettingText(S::PrinterFontName, chosenFace_);
      SetSetting(S::PrinterFontCharSet, fonts_.empty() ? 1 : GetPrinterFontCharset());
    }
    fonts_.clear();
    return true;
  }

  // The dialog ends with OK either way: the page that asked for it tries its fit again with what is set.
  void OnCancel() override {
    fonts_.clear();
    End(IDOK);
  }

 private:
  // The fewest and most values bound the spin fields; OnOk tests against the limits of the
  // settings themselves.
  static constexpr int kNarrowColumns = 80;
  static constexpr int kWideColumns = 132;
  static constexpr int kFewestColumns = 10;
  static constexpr int kMostColumns = 512;
  static constexpr int kFewestRows = 1;
  static constexpr int kMostRows = 255;
  static constexpr int kShownFaces = 5;

  // The program's own faces, which no printer lists: the Hebrew face when it is the printer font and the display font
  // is not a bitmap font, and the display font when it is the Hebrew or the Thai face.
  void AddOwnFaces() {
    // Keeps a face that the printer already lists from appearing twice.
    const auto listed = [this](const std::string& face) {
      return std::ranges::any_of(fonts_, [&face](const PrinterFont& font) { return font.face == face; });
    };
    const auto add = [&](const std::string& face) {
      if (!listed(face)) fonts_.push_back({.face = face, .charSet = DEFAULT_CHARSET, .thai = face == kThaiFace});
    };
    const std::string display = GetSettingString(S::FontName);
    const std::string printer = GetSettingString(S::PrinterFontName);
    if (!IsBitmapFace(display) && base::EqualsIgnoringCase(printer, kHebrewFace)) add(kHebrewFace);
    if (base::EqualsIgnoringCase(display, kHebrewFace) || base::EqualsIgnoringCase(display, kThaiFace)) add(display);
  }

  // Called by EnumFontFamiliesExA with the address of the caller's flag. Returning 0 ends the
  // enumeration, since the first match tells enough.
  static int CALLBACK NoteRasterFace(const LOGFONTA*, const TEXTMETRICA*, DWORD type, LPARAM found) {
    *win::FromParam<bool>(found) = (type & RASTER_FONTTYPE) != 0;
    return 0;
  }

  static bool IsBitmapFace(const std::string& face) {
    // An empty face name would enumerate a font of every face, and the answer would be that of
    // whichever came first.
    if (face.empty()) return false;
    LOGFONTA wanted{};
    // DEFAULT_CHARSET lets the face match in whatever character sets it has.
    wanted.lfCharSet = DEFAULT_CHARSET;
    // A longer name is cut to 31 characters and still ends in a null.
    lstrcpynA(wanted.lfFaceName, face.c_str(), LF_FACESIZE);
    // Stays false when no font has this face, because the callback is then not called.
    bool raster = false;
    const win::WindowDc dc{nullptr};
    EnumFontFamiliesExA(dc, &wanted, NoteRasterFace, win::ToParam(&raster), 0);
    return raster;
  }

  // The list under the name field is as tall as five faces, or fewer when it holds fewer.
  void ShowUpToFiveFaces(int fieldHeight, int itemHeight) const {
    const HWND combo = List(IDC_PRINTER_FONT_LIST);
    // An empty list still gets one line: 0 faces give 1, 3 give 3 and 12 give 5.
    const int shown = std::clamp(static_cast<int>(fonts_.size()), 1, kShownFaces);
    const RECT box = win::WindowRect(combo);
    // The field's and the list's frames, and the gap between them.
    const int frames = 2 * GetSystemMetrics(SM_CYEDGE) + 2 * GetSystemMetrics(SM_CYBORDER) + 3;
    // A combo box's height includes its list. With a field of 17, entries of 16, three faces,
    // edges of 2 and borders of 1, frames is 9 and the height 17 + 48 + 9 = 74. The width stays as
    // it is.
    SetWindowPos(combo, nullptr, 0, 0, box.right - box.left, fieldHeight + shown * itemHeight + frames,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  static FaceKind KindOf(const PrinterFont& font) {
    return font.kind == PrinterFontKind::TrueType ? FaceKind::TrueType
           : font.kind == PrinterFontKind::Device ? FaceKind::Device
                                                  : FaceKind::Other;
  }

  // A face chosen in the list is the font chosen.
  void ChooseListedFace() {
    const win::ListControl list = List(IDC_PRINTER_FONT_LIST);
    // With nothing selected there is no text to read, and an earlier choice stands.
    if (list.Selection() < 0) return;
    chosenFace_ = list.ItemText(list.Selection());
    fontChanged_ = true;
  }

  // A typed name that the list holds counts as chosen there; another is taken, but does not count as a change.
  void TypedFace() {
    const std::string typed = Item(IDC_PRINTER_FONT_LIST).Text();
    // Case does not matter, and the list's spelling is the one kept: typing "arial" where "Arial"
    // is listed takes "Arial".
    const auto listed = std::ranges::find_if(
        fonts_, [&typed](const PrinterFont& font) { return base::EqualsIgnoringCase(font.face, typed); });
    chosenFace_ = listed == fonts_.end() ? typed : listed->face;
    if (listed != fonts_.end()) fontChanged_ = true;
  }

  void SetUpNumber(int field, int spin, int low, int high, int value) const {
    MakeNumberField(Item(field), low, high, Item(spin));
    Item(field).SetNumber(value);
  }

  void CheckOther() const {
    // Setting a button by message does not clear the others of its group as a click does, so all
    // three are set.
    Item(IDC_PRINTER_FONT_80).SetChecked(false);
    Item(IDC_PRINTER_FONT_132).SetChecked(false);
    Item(IDC_PRINTER_FONT_OTHER).SetChecked(true);
  }

  // The grid and the face follow the default-font box, as their locks allow.
  void EnableGrid() const {
    // A ticked default-font box greys all of these controls, even those whose settings are
    // unlocked.
    const bool own = !Item(IDC_PRINTER_FONT_DEFAULT).Checked();
    const bool columns = own && IsSettingModifiable(S::PrinterColumns);
    const bool rows = own && IsSettingModifiable(S::PrinterRows);
    for (const int id : {IDC_PRINTER_FONT_80, IDC_PRINTER_FONT_132, IDC_PRINTER_FONT_OTHER, IDC_PRINTER_FONT_COLUMNS,
                         IDC_PRINTER_FONT_COLUMNS_SPIN})
      Item(id).Enable(columns);
    for (const int id : {IDC_PRINTER_FONT_ROWS, IDC_PRINTER_FONT_ROWS_SPIN}) Item(id).Enable(rows);
    Item(IDC_PRINTER_FONT_LIST).Enable(own && IsSettingModifiable(S::PrinterFontName));
  }

  // Tells whether a number lies within its setting's limits, both included. An empty field fails
  // like a number out of range: the user is shown the two limits and put back in the field.
  bool InRange(std::optional<int> value, SettingId id, UINT message, int field) const {
    const int low = GetSettingMinimum(id);
    const int high = GetSettingMaximum(id);
    if (value && *value >= low && *value <= high) return true;
    ShowMessage(message, kWarning, {std::to_string(low), std::to_string(high)});
    Item(field).Focus();
    return false;
  }

  static constexpr char kHebrewFace[] = "v_hebrew";
  static constexpr char kThaiFace[] = "V_thai";

  // What the list offers: the printer's faces and then the program's own. It is emptied when the
  // dialog ends.
  std::vector<PrinterFont> fonts_;
  FontListPainter painter_;
  // Empty until the user chooses or types a face.
  std::string chosenFace_;
  // Set once a listed face was chosen, and from then on until the dialog ends.
  bool fontChanged_ = false;
  // True while the code itself writes to the controls, so that OnCommand can tell their
  // notifications from the user's.
  bool filling_ = false;
};

// The page setup's margin fields and their labels (left, top, right, bottom) and its orientation buttons follow the
// locks of their settings.
void GreyLockedPageControls(HWND dialog) {
  struct Margin {
    int field, label;
    SettingId id;
  };
  // The control ids are those of the Windows page setup template, named in dlgs.h.
  constexpr Margin kMargins[] = {{edt4, stc15, S::PrinterMarginLeft},
                                 {edt5, stc16, S::PrinterMarginTop},
                                 {edt6, stc17, S::PrinterMarginRight},
                                 {edt7, stc18, S::PrinterMarginBottom}};
  const SettingControls locks{dialog};
  // The group box is greyed only if all four margins are locked; one open margin keeps it enabled.
  bool anyOpen = false;
  for (const Margin& margin : kMargins) {
    locks.DisableIfLocked(margin.field, margin.id);
    locks.DisableIfLocked(margin.label, margin.id);
    anyOpen = anyOpen || IsSettingModifiable(margin.id);
  }
  if (!anyOpen) EnableWindow(GetDlgItem(dialog, grp4), FALSE);
  for (const int id : {rad1, rad2, grp1}) locks.DisableIfLocked(id, S::PrinterOrientation);
}

// Handles what the page setup template adds to the Windows dialog. TRUE says that a message is
// dealt with; FALSE leaves it to the dialog.
UINT_PTR CALLBACK PageSetupHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    GreyLockedPageControls(dialog);
    return FALSE;
  }
  if (DialogContextHelp(message, wParam, lParam, IDD_PAGE_SETUP)) return TRUE;
  if (message == WM_COMMAND && LOWORD(wParam) == pshHelp) {
    ShowHelpContext(kPageSetupHelp);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_PAGE_SETUP_FONT) {
    // The font dialog is owned by the page setup, which therefore stays blocked until it closes.
    ShowPrinterFontDialog(dialog);
    return TRUE;
  }
  return FALSE;
}

constexpr size_t kTimeoutDigits = 4;

// What the print setup found when it opened, so that Cancel can put the printer and the print file back and OK can
// tell whether anything changed.
struct SetupRun {
  std::string printer, printFile;
  bool toDisk = false, bypass = false, closeByHand = false, untranslated = false, colourBackground = false,
       la210 = false;
  int timeout = 0;
  // printerChanged is set by a choice in the printer list; fileChanged by a browsed name or one
  // that differs from printFile.
  bool printerChanged = false, fileChanged = false;
  // The last valid timeout typed, which comes back into the field when closing after an idle time
  // is chosen again.
  int lastTimeout = 0;
};
// Kept outside the hook, which is a plain callback without an object of its own. AddSetupOptions
// replaces the whole record each time the dialog opens.
SetupRun setupRun;

// While the options are being filled in, their notifications are not the user's.
bool fillingSetupOptions = false;

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void EnableControl(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on); }

// The printer controls of the Windows dialog: the printer list, its properties and what it says of the printer.
constexpr int kPrinterControls[] = {cmb1, psh2, stc6, stc7, stc8, stc9, stc10, stc11, stc12, stc13, stc14};

// Every option follows the print-to-file and bypass boxes and the locks of its setting.
void EnableSetupOptions(HWND dialog) {
  // The state is read from the boxes and not from the settings, so callers change a box first and
  // then call this. With printing to a file ticked, for example, the printer list, the bypass box,
  // the colour background and the LA210 box are greyed, while the untranslated box is available if
  // unlocked.
  const bool toFile = Checked(dialog, IDC_SETUP_TO_FILE);
  const bool bypass = Checked(dialog, IDC_SETUP_BYPASS);
  const bool printers = !toFile && IsSettingModifiable(S::DefaultPrinter);
  for (const int id : kPrinterControls) EnableControl(dialog, id, printers);
  const bool vt = FamilyOf(GetSettingAs<TerminalType>(S::TerminalType)) == TerminalFamily::Vt;
  EnableControl(dialog, IDC_SETUP_TO_FILE, IsSettingModifiable(S::PrintToDisk));
  // The name does not depend on the file box: moving into the field is one way of ticking it.
  EnableControl(dialog, IDC_SETUP_FILE, IsSettingModifiable(S::PrintFile));
  EnableControl(dialog, IDC_SETUP_FILE_LABEL, IsSettingModifiable(S::PrintFile));
  EnableControl(dialog, IDC_SETUP_BROWSE, toFile && IsSettingModifiable(S::PrintFile));
  EnableControl(dialog, IDC_SETUP_BYPASS, !toFile && IsSettingModifiable(S::BypassPrinterDriver));
  EnableControl(dialog, IDC_SETUP_UNTRANSLATED,
                (toFile || bypass) && IsSettingModifiable(S::DisablePrinterTranslation));
  EnableControl(dialog, IDC_SETUP_COLOUR_BACKGROUND,
                !toFile && !bypass && IsSettingModifiable(S::PrintAnsiColorBackground));
  // This option also needs a terminal of the VT family, besides output that goes through the
  // printer driver.
  EnableControl(dialog, IDC_SETUP_LA210, vt && !toFile && !bypass && IsSettingModifiable(S::La210Emulation));
  EnableControl(dialog, IDC_SETUP_FORM_FEED, IsSettingModifiable(S::AutoFormFeed));
  // The two ways of closing the printer share one lock, as they are the two values of one setting.
  const bool byHand = IsSettingModifiable(S::ClosePrinterManually);
  const bool timeout = IsSettingModifiable(S::PrinterTimeout);
  EnableControl(dialog, IDC_SETUP_CLOSE_MANUALLY, byHand);
  EnableControl(dialog, IDC_SETUP_CLOSE_IDLE, byHand);
  for (const int id : {IDC_SETUP_TIMEOUT, IDC_SETUP_TIMEOUT_SPIN, IDC_SETUP_TIMEOUT_LABEL})
    EnableControl(dialog, id, timeout);
  EnableControl(dialog, IDC_SETUP_GROUP, byHand || timeout);
}

// The timeout is a numeric field, and the print file's name is shown in the dialog font.
void SetUpSetupOptions(HWND dialog) {
  // The field's range comes from the setting, the same limits that StoreSetupOptions tests.
  MakeNumberField(GetDlgItem(dialog, IDC_SETUP_TIMEOUT), GetSettingMinimum(S::PrinterTimeout),
                  GetSettingMaximum(S::PrinterTimeout), GetDlgItem(dialog, IDC_SETUP_TIMEOUT_SPIN));
  SendDlgItemMessageA(dialog, IDC_SETUP_TIMEOUT, EM_LIMITTEXT, kTimeoutDigits, 0);
  GiveDialogFont(dialog, {IDC_SETUP_FILE});
}

void AddSetupOptions(HWND dialog) {
  // Filling in the file name raises EN_CHANGE, which would otherwise tick the print-to-file box.
  const base::ScopedValue filling{fillingSetupOptions, true};
  SetUpSetupOptions(dialog);
  // The record is taken first and the controls are then filled from it, so both start out equal.
  setupRun = {
      .printer = GetSettingString(S::DefaultPrinter),
      .printFile = GetSettingString(S::PrintFile),
      .toDisk = IsSettingOn(S::PrintToDisk),
      .bypass = IsSettingOn(S::BypassPrinterDriver),
      .closeByHand = IsSettingOn(S::ClosePrinterManually),
      .untranslated = IsSettingOn(S::DisablePrinterTranslation),
      .colourBackground = IsSettingOn(S::PrintAnsiColorBackground),
      .la210 = IsSettingOn(S::La210Emulation),
      .timeout = GetSetting(S::PrinterTimeout),
      .lastTimeout = GetSetting(S::PrinterTimeout),
  };
  // The question about an existing file is open again for each run of the dialog.
  Printing().fileChoice = 0;
  const auto check = [dialog](int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); };
  check(IDC_SETUP_TO_FILE, setupRun.toDisk);
  SetDlgItemTextA(dialog, IDC_SETUP_FILE, setupRun.printFile.c_str());
  check(IDC_SETUP_BYPASS, setupRun.bypass);
  check(IDC_SETUP_UNTRANSLATED, setupRun.untranslated);
  check(IDC_SETUP_COLOUR_BACKGROUND, setupRun.colourBackground);
  check(IDC_SETUP_LA210, setupRun.la210);
  check(IDC_SETUP_FORM_FEED, IsSettingOn(S::AutoFormFeed));
  check(setupRun.closeByHand ? IDC_SETUP_CLOSE_MANUALLY : IDC_SETUP_CLOSE_IDLE, true);
  SetDlgItemInt(dialog, IDC_SETUP_TIMEOUT, setupRun.timeout, FALSE);
  // Runs after the boxes are set, because it reads them.
  EnableSetupOptions(dialog);
}

std::string DialogText(HWND dialog, int id) {
  // A longer text is cut to MAX_PATH - 1 characters, and a control without text gives an empty
  // string.
  char text[MAX_PATH] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// False keeps the dialog open.
bool StoreSetupOptions(HWND dialog) {
  BOOL valid = FALSE;
  // Read as an unsigned number: an empty field or one with other text clears valid. The test comes
  // before anything is stored, so a refused timeout changes no setting.
  const UINT timeout = GetDlgItemInt(dialog, IDC_SETUP_TIMEOUT, &valid, FALSE);
  const int low = GetSettingMinimum(S::PrinterTimeout);
  const int high = GetSettingMaximum(S::PrinterTimeout);
  if (!valid || static_cast<int>(timeout) < low || static_cast<int>(timeout) > high) {
    ShowMessage(IDS_TIMEOUT_RANGE, kWarning, {std::to_string(low), std::to_string(high)});
    SetFocus(GetDlgItem(dialog, IDC_SETUP_CLOSE_IDLE));
    return false;
  }
  if (Checked(dialog, IDC_SETUP_TO_FILE)) {
    const std::string name = DialogText(dialog, IDC_SETUP_FILE);
    if (name != setupRun.printFile) setupRun.fileChanged = true;
    // An empty name is let through here, because SettleExistingPrintFile then opens the file
    // dialog.
    if (!name.empty() && !CheckFileNameUsable(name, true)) {
      SetFocus(GetDlgItem(dialog, IDC_SETUP_FILE));
      return false;
    }
    // Stored before the next line, which reads the name from the setting. If the user then backs
    // out, the dialog stays open, and Cancel can still put the old name back.
    SetSettingText(S::PrintFile, name);
    if (!SettleExistingPrintFile()) return false;
    SetSettingOn(S::PrintToDisk);
  } else {
    // Printing to a printer leaves no print file name behind.
    SetSettingText(S::PrintFile, "");
    SetSettingOff(S::PrintToDisk);
  }
  SetSetting(S::BypassPrinterDriver, Checked(dialog, IDC_SETUP_BYPASS));
  SetSetting(S::DisablePrinterTranslation, Checked(dialog, IDC_SETUP_UNTRANSLATED));
  SetSetting(S::PrintAnsiColorBackground, Checked(dialog, IDC_SETUP_COLOUR_BACKGROUND));
  SetSetting(S::La210Emulation, Checked(dialog, IDC_SETUP_LA210));
  SetSetting(S::AutoFormFeed, Checked(dialog, IDC_SETUP_FORM_FEED));
  const bool byHand = Checked(dialog, IDC_SETUP_CLOSE_MANUALLY);
  SetSetting(S::ClosePrinterManually, byHand);
  // Closing by hand is stored with a timeout of 0: a field that shows 30 is stored as 30 only if
  // closing after an idle time is chosen.
  SetSetting(S::PrinterTimeout, byHand ? 0 : static_cast<int>(timeout));
  // Compares the settings as they are after storing with those at the start, so a value that did
  // not take does not count as a change.
  const bool optionsDiffer = setupRun.toDisk != IsSettingOn(S::PrintToDisk) ||
                             setupRun.bypass != IsSettingOn(S::BypassPrinterDriver) || setupRun.closeByHand != byHand ||
                             setupRun.timeout != GetSetting(S::PrinterTimeout) ||
                             setupRun.untranslated != IsSettingOn(S::DisablePrinterTranslation) ||
                             setupRun.colourBackground != IsSettingOn(S::PrintAnsiColorBackground) ||
                             setupRun.la210 != IsSettingOn(S::La210Emulation);
  if (setupRun.printerChanged || setupRun.fileChanged || optionsDiffer) SetSettingsModified(SettingsPart::Terminal);
  return true;
}

// Cancel puts back the printer and the print file when the dialog changed them.
void RestoreSetupRun() {
  // With neither changed, the two settings still hold what they held at the start.
  if (!setupRun.printerChanged && !setupRun.fileChanged) return;
  SetSettingTextIn(S::DefaultPrinter, setupRun.printer, CurrentSettings());
  SetSettingTextIn(S::PrintFile, setupRun.printFile, CurrentSettings());
}

void BrowseForPrintFile(HWND dialog) {
  // The typed name is what the file dialog proposes.
  const std::string kept = GetSettingString(S::PrintFile);
  // Written to the setting because ChoosePrintFile takes its proposal from there.
  SetSettingTextIn(S::PrintFile, DialogText(dialog, IDC_SETUP_FILE), CurrentSettings());
  if (!ChoosePrintFile()) {
    // The typed name was only lent to the file dialog, so a cancel there takes it back out.
    SetSettingTextIn(S::PrintFile, kept, CurrentSettings());
    return;
  }
  // The name is filled in by the code, so its EN_CHANGE is ignored; the box is ticked explicitly
  // below.
  const base::ScopedValue filling{fillingSetupOptions, true};
  SetDlgItemTextA(dialog, IDC_SETUP_FILE, GetSettingString(S::PrintFile).c_str());
  CheckDlgButton(dialog, IDC_SETUP_TO_FILE, BST_CHECKED);
  setupRun.fileChanged = true;
  EnableSetupOptions(dialog);
}

// Returns TRUE for what is finished here and FALSE for what the Windows dialog must still handle.
// OK and Cancel need FALSE to close the dialog.
BOOL HandleSetupCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDOK:
      // The dialog closes unless the options are refused.
      return StoreSetupOptions(dialog) ? FALSE : TRUE;
    case IDCANCEL:
      // Done before the Windows dialog closes.
      RestoreSetupRun();
      return FALSE;
    case pshHelp:
      ShowHelpContext(kPrintSetupHelp);
      return TRUE;
    case cmb1:
      if (code == CBN_SELCHANGE) {
        setupRun.printerChanged = true;
        // The printer list is enabled only while printing to a file is off, so these two controls
        // get the state that EnableSetupOptions gives them in that case. FALSE below lets Windows
        // handle the new printer too.
        EnableControl(dialog, IDC_SETUP_BROWSE, false);
        EnableControl(dialog, IDC_SETUP_BYPASS, IsSettingModifiable(S::BypassPrinterDriver));
      }
      return FALSE;
    case IDC_SETUP_TO_FILE:
      if (Checked(dialog, IDC_SETUP_TO_FILE)) {
        const base::ScopedValue filling{fillingSetupOptions, true};
        // Ticking the box shows the stored name again; clearing it leaves the text where it is.
        SetDlgItemTextA(dialog, IDC_SETUP_FILE, GetSettingString(S::PrintFile).c_str());
      }
      EnableSetupOptions(dialog);
      return TRUE;
    case IDC_SETUP_BYPASS:
      EnableSetupOptions(dialog);
      return TRUE;
    case IDC_SETUP_FILE:
      // Entering or editing the name counts as choosing to print to a file.
      if ((code == EN_SETFOCUS || code == EN_CHANGE) && !fillingSetupOptions) {
        CheckDlgButton(dialog, IDC_SETUP_TO_FILE, BST_CHECKED);
        EnableSetupOptions(dialog);
      }
      if (code == EN_KILLFOCUS) {
        // The name is compared on leaving the field, so that Cancel knows of the change as well.
        // Any earlier answer about an existing file is dropped with it.
        if (DialogText(dialog, IDC_SETUP_FILE) != setupRun.printFile) setupRun.fileChanged = true;
        Printing().fileChoice = 0;
      }
      return TRUE;
    case IDC_SETUP_TIMEOUT:
      if (code == EN_SETFOCUS)
        CheckRadioButton(dialog, IDC_SETUP_CLOSE_MANUALLY, IDC_SETUP_CLOSE_IDLE, IDC_SETUP_CLOSE_IDLE);
      if (code == EN_CHANGE && !fillingSetupOptions) {
        BOOL valid = FALSE;
        const UINT typed = GetDlgItemInt(dialog, IDC_SETUP_TIMEOUT, &valid, FALSE);
        // An emptied field is not valid, so it does not wipe out the last number.
        if (valid) setupRun.lastTimeout = static_cast<int>(typed);
      }
      return TRUE;
    case IDC_SETUP_CLOSE_MANUALLY:
      CheckRadioButton(dialog, IDC_SETUP_CLOSE_MANUALLY, IDC_SETUP_CLOSE_IDLE, IDC_SETUP_CLOSE_MANUALLY);
      return TRUE;
    case IDC_SETUP_CLOSE_IDLE:
      if (code == BN_CLICKED) {
        // The number last typed comes back: after typing 30, a click on closing by hand and one
        // back here shows 30 again. The guard keeps this from counting as typing.
        const base::ScopedValue filling{fillingSetupOptions, true};
        SetDlgItemInt(dialog, IDC_SETUP_TIMEOUT, setupRun.lastTimeout, FALSE);
        SetFocus(GetDlgItem(dialog, IDC_SETUP_TIMEOUT));
      }
      return TRUE;
    case IDC_SETUP_BROWSE:
      BrowseForPrintFile(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

// Adds this program's options to the Windows print setup: they are filled in at WM_INITDIALOG, and
// after that the commands go to HandleSetupCommand.
UINT_PTR CALLBACK PrintSetupHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    AddSetupOptions(dialog);
    return FALSE;
  }
  if (DialogContextHelp(message, wParam, lParam, IDD_PRINT_SETUP)) return TRUE;
  if (message == WM_QUERYENDSESSION) {
    ShowMessage(IDS_PRINT_SETUP_AT_END_OF_SESSION, kWarning);
    // The session is kept from ending while the dialog is open; the refusal goes through
    // DWLP_MSGRESULT, as TRUE only says that the message was handled.
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, FALSE);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  return HandleSetupCommand(dialog, LOWORD(wParam), HIWORD(wParam));
}

}  // namespace

bool ShowPrinterFontDialog(HWND owner) {
  PrinterFontDialog dialog;
  // Cancel ends this dialog with IDOK too, so false does not mean that the user cancelled.
  return dialog.RunModal(owner) == IDOK;
}

void ShowPrinterLoggingDialog() {
  PrinterLoggingDialog dialog;
  dialog.RunModal(MainWindow());
}

// Saves the display by printing it to a file. The print file, the print-to-file switch, the form
// feed and the action for an existing file are changed for the run and put back afterwards, so a
// return added in between would leave them changed. The result tells whether a file was chosen,
// even if an open print job then kept it from being written.
bool SaveDisplayAsCommand() {
  // Remembered until the program ends. The filters of a Windows file dialog are counted from 1.
  static int filterIndex = 1;
  // Put back at the very end, after a cancel too.
  const std::string printFile = GetSettingString(S::PrintFile);
  SetSettingTextIn(S::PrintFile, "", CurrentSettings());
  SaveDisplayDialog dialog;
  dialog.save = true;
  dialog.title = LoadLangString(IDS_SAVE_DISPLAY_TITLE);
  dialog.filterId = FilterForShell(IDS_SAVE_DISPLAY_FILTERS);
  dialog.filterIndex = filterIndex;
  dialog.explorerTemplate = IDD_SAVE_DISPLAY;
  dialog.helpContext = kSaveDisplayHelp;
  dialog.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
  char folder[MAX_PATH] = {};
  // If the current folder cannot be read, the text stays empty.
  GetCurrentDirectoryA(sizeof folder, folder);
  dialog.folder = folder;
  const bool chosen = dialog.Run(MainWindow());
  if (chosen) {
    PrintState& p = Printing();
    filterIndex = dialog.filterIndex;
    SetSettingTextIn(S::PrintFile, dialog.name, CurrentSettings());
    // The values are read before the lines below overwrite them.
    const bool formFeed = IsSettingOn(S::AutoFormFeed);
    const bool toDisk = IsSettingOn(S::PrintToDisk);
    const int existing = GetSetting(S::PrintFileExistsAction);
    SetSettingInternal(S::AutoFormFeed, false);
    p.savingDisplay = true;
    SetSettingInternal(S::PrintToDisk, true);
    // An open job would take the display into itself, so nothing is saved while there is one.
    if (IsSettingOn(S::PrinterOpen)) {
      ShowMessage(IDS_PRINT_JOB_OPEN, kWarning);
    } else {
      // fileChoice is still 0 when the chosen file did not exist, because then OnFileOk asked
      // nothing.
      if (p.fileChoice == 0) SetSettingInternal(S::PrintFileExistsAction, 1);
      switch (dialog.choice) {
        case SaveDisplayChoice::All:
          PrintAllCommand();
          break;
        case SaveDisplayChoice::Selection:
          PrintSelectionCommand();
          break;
        // Takes the screen, and None as well.
        default:
          PrintScreenCommand();
          break;
      }
      // The file is complete when the command ends, even where print jobs are otherwise closed by hand.
      ClosePrinterOutput(true);
      SetSettingInternal(S::PrintFileExistsAction, existing);
    }
    // The output is closed by now, so the old destination can return without affecting the saved
    // file.
    SetSettingInternal(S::PrintToDisk, toDisk);
    SetSettingInternal(S::AutoFormFeed, formFeed);
    p.savingDisplay = false;
    // A leftover answer would make SettleExistingPrintFile skip its question for the next print
    // file.
    p.fileChoice = 0;
  }
  SetSettingTextIn(S::PrintFile, printFile, CurrentSettings());
  return chosen;
}

// Asks for the print file and stores it. The answer about an existing file is left in fileChoice,
// so callers do not ask again. False stands for a cancel as well as for a name that the setting
// refused.
bool ChoosePrintFile() {
  static int filterIndex = 1;
  PrintFileDialog dialog;
  dialog.save = true;
  // The current print file is what the dialog proposes.
  dialog.name = GetSettingString(S::PrintFile);
  dialog.title = LoadLangString(IDS_PRINT_FILE_TITLE);
  // A job that is a report of its own names the texts of the dialog that asks for its file.
  const FileDialogTexts& named = PendingDialogTexts();
  // An empty title keeps the general one set above.
  if (!named.title.empty()) dialog.title = named.title;
  dialog.button = named.button;
  dialog.extension = named.extension;
  // The print file is offered the filters of the saved display.
  dialog.filterId = FilterForShell(IDS_SAVE_DISPLAY_FILTERS);
  dialog.filterIndex = filterIndex;
  dialog.explorerTemplate = IDD_SETTINGS_FILE_PROMPT;
  dialog.helpContext = kPrintFileHelp;
  dialog.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof folder, folder);
  dialog.folder = folder;
  // A failed explorer-style dialog is shown once more in the older style.
  if (!dialog.Run(GetActiveWindow() ? GetActiveWindow() : MainWindow())) return false;
  filterIndex = dialog.filterIndex;
  return SetSettingText(S::PrintFile, dialog.name) == SettingError::None;
}

void SetActiveDialogResult(int result) {
  HWND active = GetActiveWindow();
  // The main window is left out: DWLP_MSGRESULT is a slot of dialog windows, and in another window
  // the write would land in that window's own data.
  if (active && active != MainWindow()) SetWindowLongPtrA(active, DWLP_MSGRESULT, result);
}

// Prints by running the chosen command once for each copy.
void ShowPrintDialog() {
  PrintDialog dialog;
  dialog.RunModal(MainWindow());
  PrintState& p = Printing();
  // A cancelled dialog has 0 copies, so the loop does not start; cancelRequested drops the copies
  // still to come.
  for (int copy = 1; copy <= dialog.copies && !p.cancelRequested; ++copy) {
    // For 3 copies this is false, false and then true.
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
  // Put back even when the loop was cut short, so that printing outside it counts as a last copy.
  p.lastCopy = true;
  ClosePrintStatus();
}

// Runs the Windows print setup and stores the chosen printer as one text. The hook stores the
// other options while the dialog is still open. Returns true only if a printer was stored.
bool PrintSetupCommand() {
  PrintState& p = Printing();
  // The print job state is closed before the printer can change.
  ClosePrintJobState();
  // An existing block is kept, so the dialog opens with what was set before.
  if (!p.devMode) GetDefaultPrinterDevMode();
  BuildPrinterDevNames();
  PRINTDLGA request{};
  request.lStructSize = sizeof request;
  // The active window may be the print or logging dialog that opened this one; owning it keeps it
  // blocked meanwhile.
  request.hwndOwner = GetActiveWindow() ? GetActiveWindow() : MainWindow();
  request.hDevMode = p.devMode;
  request.hDevNames = p.devNames;
  request.hInstance = GetLangInstance();
  // Some systems call the print hook in setup mode, and the template's own controls would then go unanswered.
  request.lpfnSetupHook = PrintSetupHook;
  request.lpfnPrintHook = PrintSetupHook;
  request.lpSetupTemplateName = MAKEINTRESOURCEA(IDD_PRINT_SETUP);
  request.Flags =
      PD_PRINTSETUP | PD_NOWARNING | PD_SHOWHELP | PD_ENABLESETUPHOOK | PD_ENABLESETUPTEMPLATE | PD_ENABLEPRINTHOOK;
  // Covers the time until the dialog appears; the former cursor returns afterwards.
  const HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  const BOOL chosen = PrintDlgA(&request);
  SetCursor(cursor);
  // The dialog may have replaced the blocks that it was given.
  p.devMode = request.hDevMode;
  p.devNames = request.hDevNames;
  // A block that the dialog replaced is gone; the printer chosen here starts from its own defaults.
  if (chosen || p.prevDevMode != p.devMode) p.prevDevMode = nullptr;
  if (!chosen) {
    // The error is 0 when the user simply cancelled, and then no message is shown.
    const DWORD error = CommDlgExtendedError();
    // No default printer, or the chosen one is gone: either way there is no printer to set up.
    if (error == PDERR_NODEFAULTPRN || error == PDERR_PRINTERNOTFOUND) {
      ShowMessage(IDS_NO_PRINTER_INSTALLED, kError);
    } else if (error == PDERR_DEFAULTDIFFERENT) {
      // The default printer is no longer the one named in the block, so the command starts over
      // and builds the names again.
      return PrintSetupCommand();
    } else if (error != 0) {
      ShowMessage(IDS_PRINTER_STRING_MALFORMED, kError);
    }
    return false;
  }
  bool stored = false;
  if (const auto* names = p.devNames ? static_cast<const DEVNAMES*>(GlobalLock(p.devNames)) : nullptr) {
    const auto* base = reinterpret_cast<const char*>(names);
    // The offsets of DEVNAMES count characters from the start of the block, which in this ANSI
    // form are bytes. Each name ends in a null and is then cut to its limit.
    const auto part = [base](WORD offset, size_t most) { return std::string(base + offset).substr(0, most); };
    // The three names are joined by commas in the order device, driver, port, for example
    // "Laser,winspool,LPT1:".
    const std::string printer = part(names->wDeviceOffset, kDeviceNameBytes) + "," +
                                part(names->wDriverOffset, kDriverNameBytes) + "," +
                                part(names->wOutputOffset, kPortNameBytes);
    // The names have been copied, so the block can be unlocked before the setting is written.
    GlobalUnlock(p.devNames);
    SetSettingTextIn(S::DefaultPrinter, printer, CurrentSettings());
    stored = true;
  }
  // The chosen printer comes with its own orientation, so the stored one is applied again.
  SetPrinterOrientation(GetSetting(S::PrinterOrientation));
  // Without usable printer fonts only the default font is left.
  if (!SetupPrinterFonts()) SetSettingOn(S::UseDefaultPrinterFont);
  return stored;
}

Measurement GetMeasurementSystem() {
  // Room for the single digit expected and its null.
  char value[4] = {};
  if (App().state.Has(AppState::WindowsNt)) {
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\International", "iMeasure", RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS)
      value[0] = 0;
  } else {
    // A missing entry gives the empty default, with the same outcome.
    GetProfileStringA("intl", "iMeasure", "", value, sizeof value);
  }
  // Only a lone "0" or "1" counts; a longer text that starts with one of them is Unknown.
  if (value[0] == '0' && value[1] == 0) return Measurement::Metric;
  if (value[0] == '1' && value[1] == 0) return Measurement::US;
  return Measurement::Unknown;
}

namespace {

// The fields of the printer's DEVMODE that the page setup may change, as they were before it.
struct PageFields {
  short orientation = 0;
  short paperSize = 0;
  short defaultSource = 0;
  std::string formName;
};

PageFields ReadPageFields(HGLOBAL devMode) {
  PageFields fields;
  // Without a block, or with one that cannot be locked, the fields stay zero and the name empty.
  if (const auto* mode = devMode ? static_cast<const DEVMODEA*>(GlobalLock(devMode)) : nullptr) {
    fields = {mode->dmOrientation, mode->dmPaperSize, mode->dmDefaultSource,
              std::string(reinterpret_cast<const char*>(mode->dmFormName),
                          strnlen(reinterpret_cast<const char*>(mode->dmFormName), CCHFORMNAME))};
    GlobalUnlock(devMode);
  }
  return fields;
}

}  // namespace

// Runs the Windows page setup on the printer's DEVMODE and stores the margins and the orientation.
// On a cancel the page fields are set back to what they were and the margins are not touched.
bool PageSetupCommand() {
  PrintState& p = Printing();
  if (!GetDefaultPrinterDevMode()) return false;
  // Copied out now, because the dialog may change the block or replace it.
  const PageFields before = ReadPageFields(p.devMode);
  const Measurement measurement = GetMeasurementSystem();
  // The dialog's units: thousandths of an inch or hundredths of a millimetre; an unknown system shows no margins. Both
  // ways round to the nearest unit: truncated, a margin left alone would shrink each time the page setup is accepted.
  const int perInch = measurement == Measurement::Metric ? kHundredthsMmPerInch
                      : measurement == Measurement::US   ? kThousandthsPerInch
                                                         : 0;
  // Half an inch, 720 twips, is shown as 1270 hundredths of a millimetre or 500 thousandths of an
  // inch. MulDiv rounds and computes the product in 64 bits, so it cannot overflow on the way.
  const auto toDialog = [&](SettingId id) { return perInch ? MulDiv(GetSetting(id), perInch, kTwipsPerInch) : 0; };
  BuildPrinterDevNames();
  PAGESETUPDLGA request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = GetActiveWindow() ? GetActiveWindow() : MainWindow();
  request.hDevMode = p.devMode;
  request.hDevNames = p.devNames;
  request.hInstance = GetLangInstance();
  request.lpfnPageSetupHook = PageSetupHook;
  request.lpPageSetupTemplateName = MAKEINTRESOURCEA(IDD_PAGE_SETUP);
  request.Flags = PSD_MARGINS | PSD_DISABLEPRINTER | PSD_ENABLEPAGESETUPHOOK | PSD_ENABLEPAGESETUPTEMPLATE;
  request.rtMargin = {toDialog(S::PrinterMarginLeft), toDialog(S::PrinterMarginTop), toDialog(S::PrinterMarginRight),
                      toDialog(S::PrinterMarginBottom)};
  const BOOL accepted = PageSetupDlgA(&request);
  // Taken back before the result is looked at: the old handles may be invalid after a cancel too.
  p.devMode = request.hDevMode;
  p.devNames = request.hDevNames;
  // The chosen page is merged into the next read; a block that the dialog replaced is gone.
  if (accepted) p.prevDevMode = p.devMode;
  // The earlier handle is compared only; one that differs from the current block is dropped and
  // not used again.
  if (p.prevDevMode != p.devMode) p.prevDevMode = nullptr;
  if (!accepted) {
    SetPrinterDevModeFields(before.paperSize, before.formName, before.defaultSource, before.orientation);
    return false;
  }
  // Read from the block that came back, which need not be the one passed in.
  const short chosen = ReadPageFields(p.devMode).orientation;
  if (chosen == before.orientation) {
    SetPrinterOrientation(0);
  } else {
    // The setting is written only if the user turned the page, so a locked or unchanged
    // orientation is left alone.
    SetSetting(S::PrinterOrientation, chosen);
  }
  // A zero margin is stored as it is; with an unknown system only zero margins are.
  const auto toTwips = [&](SettingId id, LONG value) {
    if (value == 0) return SetSetting(id, 0);
    // The reverse of toDialog: 500 twips are shown as 347 thousandths, and 347 * 1440 / 1000 =
    // 499.68 rounds back to 500, where truncation would store 499. With perInch at 0 there is no
    // unit to convert from, and the stored margin stays.
    if (perInch) SetSetting(id, MulDiv(value, kTwipsPerInch, perInch));
  };
  toTwips(S::PrinterMarginLeft, request.rtMargin.left);
  toTwips(S::PrinterMarginTop, request.rtMargin.top);
  toTwips(S::PrinterMarginRight, request.rtMargin.right);
  toTwips(S::PrinterMarginBottom, request.rtMargin.bottom);
  return true;
}

}  // namespace terminal
