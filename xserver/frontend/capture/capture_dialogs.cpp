#include "xserver/frontend/capture/capture_dialogs.h"

#include <algorithm>

#include "base/text.h"
#include "base/win/window.h"
#include "xserver/companions/ztctrl/user_interface.h"
#include "xserver/core/properties/properties.h"
#include "xserver/core/properties/selections.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/capture/outputs.h"
#include "xserver/desktop/clipboard/bridge.h"
#include "xserver/desktop/clipboard/text_conversion.h"
#include "xserver/desktop/frontend_link.h"
#include "xserver/frontend/capture/capture_dialog_ids.h"

namespace xserver {
namespace {

// Sent by the export dialog to itself, and by the clipboard bridge. They lie above the dialog manager's own messages,
// which begin at WM_USER.
constexpr UINT kSelectionChosenMessage = WM_APP + 1;
constexpr UINT kRefreshTargetsMessage = WM_APP + 3;
constexpr int kMostNumberedNames = 1000;
constexpr size_t kNumberedStemLength = 5;

struct CaptureDialogs {
  bool targetsLoaded = false;
  bool selectionLoaded = false;
  Atom exportSelection = kNone;
  HWND exportDialog = nullptr;
  HWND chooser = nullptr;
  bool exportOk = false;
  bool chooserOk = false;
};

CaptureDialogs dialogs;

// The bridge's main selection until the user chooses another.
Atom ExportSelection() {
  if (!dialogs.selectionLoaded) {
    dialogs.selectionLoaded = true;
    dialogs.exportSelection = MainSelection();
  }
  return dialogs.exportSelection;
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// At every opening of the export dialog: the targets and selection once, the file names each time.
void RefreshCaptureState() {
  if (!dialogs.targetsLoaded) {
    dialogs.targetsLoaded = true;
    for (const Setting target : {Setting::CaptureToClipboard, Setting::CaptureToFile, Setting::CaptureToPrinter})
      ActiveSetting(target) = StoredSetting(target);
  }
  const std::string base = ActiveSetting(StringSetting::CaptureFileName);
  captureOptions.bitmapFileName = ProposeCaptureFileName(base, "bmp");
  captureOptions.textFileName = ProposeCaptureFileName(base, "txt");
}

void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Fills a combo box with the selections that can be chosen, the current one selected or else the first.
void FillSelectionChoices(HWND combo, Atom current) {
  int chosen = 0;
  for (const SelectionChoice& choice : SelectionChoices()) {
    const auto index =
        static_cast<int>(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.name.c_str())));
    if (index < 0) continue;
    SendMessageA(combo, CB_SETITEMDATA, index, static_cast<LPARAM>(choice.atom));
    if (choice.atom == current) chosen = index;
  }
  SendMessageA(combo, CB_SETCURSEL, chosen, 0);
}

Atom ChosenSelection(HWND combo) {
  const auto index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return kNone;
  return static_cast<Atom>(SendMessageA(combo, CB_GETITEMDATA, index, 0));
}

bool CanBeSavedOrPrinted(Atom type) { return type == XA_BITMAP || type == XA_PIXMAP || IsTextType(type); }

void RefreshTargets(HWND dialog) {
  const Atom chosen = ChosenSelection(GetDlgItem(dialog, IDC_EXPORT_SELECTION));
  const PropertyRec* property = RootWindow() && chosen != kNone ? FindProperty(*RootWindow(), chosen) : nullptr;
  const bool savable = property && CanBeSavedOrPrinted(property->type);
  EnableWindow(GetDlgItem(dialog, IDC_EXPORT_CLIPBOARD), property != nullptr);
  EnableWindow(GetDlgItem(dialog, IDC_EXPORT_FILE), savable);
  EnableWindow(GetDlgItem(dialog, IDC_EXPORT_PRINTER), savable && CheckConfiguredPrinter());
}

// Asks the owner of the chosen selection for its targets, so that the root's property follows.
void RequestChosenSelection(HWND dialog) {
  SendMessageA(dialog, kRefreshTargetsMessage, 0, 0);
  const Atom chosen = ChosenSelection(GetDlgItem(dialog, IDC_EXPORT_SELECTION));
  const SelectionRec* selection = chosen != kNone ? FindSelection(chosen) : nullptr;
  if (selection && selection->client && RootWindow())
    SendSelectionRequest(*selection, RootWindow()->id, XA_TARGETS, chosen, selection->lastTimeChanged.milliseconds);
}

void ExportChosen(HWND dialog) {
  dialogs.exportOk = true;
  const bool clipboard = Checked(dialog, IDC_EXPORT_CLIPBOARD);
  const bool file = Checked(dialog, IDC_EXPORT_FILE);
  const bool printer = Checked(dialog, IDC_EXPORT_PRINTER);
  if (!clipboard && !file && !printer) {
    ReportWarningMessage(dialog, Message::NoCaptureTarget);
    SetFocus(GetDlgItem(dialog, IDC_EXPORT_CLIPBOARD));
  } else {
    ActiveSetting(Setting::CaptureToClipboard) = clipboard;
    ActiveSetting(Setting::CaptureToFile) = file;
    ActiveSetting(Setting::CaptureToPrinter) = printer;
    const Atom chosen = ChosenSelection(GetDlgItem(dialog, IDC_EXPORT_SELECTION));
    if (chosen != kNone) {
      dialogs.exportSelection = chosen;
      ExportSelectionData(dialog, chosen);
    }
  }
  PostMessageA(dialog, WM_CLOSE, 0, 0);
}

void InitExportDialog(HWND dialog) {
  RefreshCaptureState();
  win::CentreWindow(dialog);
  Check(dialog, IDC_EXPORT_CLIPBOARD, SettingOn(Setting::CaptureToClipboard));
  Check(dialog, IDC_EXPORT_FILE, SettingOn(Setting::CaptureToFile));
  if (CheckConfiguredPrinter()) {
    Check(dialog, IDC_EXPORT_PRINTER, SettingOn(Setting::CaptureToPrinter));
  } else {
    EnableWindow(GetDlgItem(dialog, IDC_EXPORT_PRINTER), FALSE);
  }
  FillSelectionChoices(GetDlgItem(dialog, IDC_EXPORT_SELECTION), ExportSelection());
  dialogs.exportDialog = dialog;
  SendMessageA(dialog, kSelectionChosenMessage, 0, 0);
}

// A capture dialog goes away when the user turns to another window, unless its own OK step took the activation.
void CloseWhenDeactivated(HWND dialog, WPARAM wParam, bool okInProgress) {
  if (LOWORD(wParam) == WA_INACTIVE && !okInProgress) PostMessageA(dialog, WM_CLOSE, 0, 0);
}

INT_PTR CALLBACK ExportProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitExportDialog(dialog);
      return TRUE;
    case WM_ACTIVATE:
      CloseWhenDeactivated(dialog, wParam, dialogs.exportOk);
      return FALSE;
    case kSelectionChosenMessage:
      RequestChosenSelection(dialog);
      return TRUE;
    case kRefreshTargetsMessage:
      RefreshTargets(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_EXPORT_SELECTION:
          if (HIWORD(wParam) == CBN_SELCHANGE) SendMessageA(dialog, kSelectionChosenMessage, 0, 0);
          return TRUE;
        case IDOK:
          ExportChosen(dialog);
          return TRUE;
        case IDCANCEL:
          PostMessageA(dialog, WM_CLOSE, 0, 0);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_CLOSE:
      DestroyWindow(dialog);
      dialogs.exportDialog = nullptr;
      dialogs.exportOk = false;
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK ChooserProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      win::CentreWindow(dialog);
      FillSelectionChoices(GetDlgItem(dialog, IDC_CHOOSE_SELECTION_LIST), ExportSelection());
      dialogs.chooser = dialog;
      return TRUE;
    case WM_ACTIVATE:
      CloseWhenDeactivated(dialog, wParam, dialogs.chooserOk);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          dialogs.chooserOk = true;
          const Atom chosen = ChosenSelection(GetDlgItem(dialog, IDC_CHOOSE_SELECTION_LIST));
          if (chosen != kNone) dialogs.exportSelection = chosen;
          PostMessageA(dialog, WM_CLOSE, 0, 0);
          return TRUE;
        }
        case IDCANCEL:
          PostMessageA(dialog, WM_CLOSE, 0, 0);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_CLOSE:
      DestroyWindow(dialog);
      dialogs.chooser = nullptr;
      dialogs.chooserOk = false;
      return TRUE;
    default:
      return FALSE;
  }
}

HWND OpenModeless(int templateId, HWND owner, DLGPROC procedure) {
  const HWND dialog = CreateDialogParamA(ztctrl::LanguageLibrary(), MAKEINTRESOURCEA(templateId),
                                         IsWindow(owner) ? owner : nullptr, procedure, 0);
  if (!dialog) return nullptr;
  ztctrl::RegisterModelessDialog(dialog);
  ShowWindow(dialog, SW_SHOW);
  return dialog;
}

}  // namespace

std::string ProposeCaptureFileName(const std::string& base, const char* extension) {
  const size_t component = base.find_last_of("\\/:");
  const size_t nameStart = component == std::string::npos ? 0 : component + 1;
  const size_t dot = base.rfind('.');
  std::string stem = dot != std::string::npos && dot >= nameStart ? base.substr(0, dot) : base;
  if (!SettingOn(Setting::NumberCaptureFiles)) return stem + "." + extension;

  stem = stem.substr(0, nameStart + std::min(stem.size() - nameStart, kNumberedStemLength));
  for (int number = 0; number < kMostNumberedNames; ++number) {
    const std::string name = stem + base::Format("%03d.", number) + extension;
    if (!FileExists(name)) return name;
  }
  const std::string fallback = base.substr(0, base.find('.')) + "." + extension;
  LogInformationMessage(Message::CaptureNamesExhausted, base, fallback);
  return fallback;
}

bool CheckConfiguredPrinter() {
  HDC context = CreateICA(ActiveSetting(StringSetting::PrinterDriver).c_str(),
                          ActiveSetting(StringSetting::PrinterDevice).c_str(),
                          ActiveSetting(StringSetting::PrinterPort).c_str(), nullptr);
  if (!context) return false;
  DeleteDC(context);
  return true;
}

void OpenExportDialog(HWND owner) {
  if (IsWindow(dialogs.exportDialog)) {
    SetForegroundWindow(dialogs.exportDialog);
    return;
  }
  OpenModeless(IDD_EXPORT, owner, &ExportProcedure);
}

void OpenSelectionChooser(HWND owner) {
  if (IsWindow(dialogs.chooser)) {
    SetForegroundWindow(dialogs.chooser);
    return;
  }
  OpenModeless(IDD_CHOOSE_SELECTION, owner, &ChooserProcedure);
}

void InstallCaptureDialogs() {
  frontendLink.ExportDialogOpen = [] { return IsWindow(dialogs.exportDialog) != FALSE; };
  frontendLink.NotifyCaptureDialog = [] {
    if (IsWindow(dialogs.exportDialog)) SendMessageA(dialogs.exportDialog, kRefreshTargetsMessage, 0, 0);
  };
  frontendLink.CloseCaptureDialogs = [] {
    for (const HWND dialog : {dialogs.exportDialog, dialogs.chooser})
      if (IsWindow(dialog)) SendMessageA(dialog, WM_CLOSE, 0, 0);
  };
}

}  // namespace xserver
