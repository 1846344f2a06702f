#include "xserver/frontend/capture/capture_dialogs.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/text.h"
#include "base/win/files.h"
#include "base/win/guards.h"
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
#include "xserver/frontend/dialogs/file_dialog.h"
#include "xserver/frontend/dialogs/printer.h"

namespace xserver {
namespace {

// Sent by the export dialog to itself, and by the clipboard bridge. They lie above the dialog manager's own messages,
// which begin at WM_USER.
constexpr UINT kSelectionChosenMessage = WM_APP + 1;
constexpr UINT kRefreshTargetsMessage = WM_APP + 3;
constexpr int kMostNumberedNames = 1000;
constexpr size_t kNumberedStemLength = 5;

enum class OutputMode { Area, Window, Text };

// The data of the output dialog, which it owns until OK hands it on.
struct OutputDialog {
  HWND window = nullptr;
  bool ok = false;
  OutputMode mode = OutputMode::Area;
  std::optional<CapturedImage> image;
  std::string text;
  std::string clipboardText;
};

struct CaptureDialogs {
  bool targetsLoaded = false;
  bool selectionLoaded = false;
  Atom exportSelection = kNone;
  HWND exportDialog = nullptr;
  HWND chooser = nullptr;
  bool exportOk = false;
  bool chooserOk = false;
  OutputDialog output;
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

// At every opening of the export and output dialogs: the targets once, the proposed file names each time.
void RefreshCaptureState() {
  if (!dialogs.targetsLoaded) {
    dialogs.targetsLoaded = true;
    captureOptions.toClipboard = StoredSetting(Setting::CaptureToClipboard) != 0;
    captureOptions.toFile = StoredSetting(Setting::CaptureToFile) != 0;
    captureOptions.toPrinter = StoredSetting(Setting::CaptureToPrinter) != 0;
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
  EnableWindow(GetDlgItem(dialog, IDC_EXPORT_PRINTER), savable && CheckConfiguredPrinter(false));
}

// Asks the owner of the chosen selection for its targets, so that the root's property follows.
void RequestChosenSelection(HWND dialog) {
  SendMessageA(dialog, kRefreshTargetsMessage, 0, 0);
  const Atom chosen = ChosenSelection(GetDlgItem(dialog, IDC_EXPORT_SELECTION));
  const SelectionRec* selection = chosen != kNone ? FindSelection(chosen) : nullptr;
  if (selection && selection->client && RootWindow())
    SendSelectionRequest(*selection, RootWindow()->id, XA_TARGETS, chosen, selection->lastTimeChanged.milliseconds);
}

// The OK step of the export and output dialogs: the checked boxes become the targets. False, after a warning, when
// none is checked.
bool TakeTargets(HWND dialog) {
  const bool clipboard = Checked(dialog, IDC_EXPORT_CLIPBOARD);
  const bool file = Checked(dialog, IDC_EXPORT_FILE);
  const bool printer = Checked(dialog, IDC_EXPORT_PRINTER);
  if (!clipboard && !file && !printer) {
    ReportWarningMessage(dialog, Message::NoCaptureTarget);
    SetFocus(GetDlgItem(dialog, IDC_EXPORT_CLIPBOARD));
    return false;
  }
  captureOptions.toClipboard = clipboard;
  captureOptions.toFile = file;
  captureOptions.toPrinter = printer;
  return true;
}

// The boxes of the export and output dialogs; the printer only when it can be reached.
void ShowTargets(HWND dialog) {
  Check(dialog, IDC_EXPORT_CLIPBOARD, captureOptions.toClipboard);
  Check(dialog, IDC_EXPORT_FILE, captureOptions.toFile);
  if (CheckConfiguredPrinter(false)) {
    Check(dialog, IDC_EXPORT_PRINTER, captureOptions.toPrinter);
  } else {
    EnableWindow(GetDlgItem(dialog, IDC_EXPORT_PRINTER), FALSE);
  }
}

// A capture dialog goes away when the user turns to another window, unless its own OK step took the activation.
void CloseWhenDeactivated(HWND dialog, WPARAM wParam, bool okInProgress) {
  if (LOWORD(wParam) == WA_INACTIVE && !okInProgress) PostMessageA(dialog, WM_CLOSE, 0, 0);
}

void ExportChosen(HWND dialog) {
  dialogs.exportOk = true;
  if (TakeTargets(dialog)) {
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
  ShowTargets(dialog);
  FillSelectionChoices(GetDlgItem(dialog, IDC_EXPORT_SELECTION), ExportSelection());
  dialogs.exportDialog = dialog;
  SendMessageA(dialog, kSelectionChosenMessage, 0, 0);
}

INT_PTR CALLBACK ExportProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR filtered = ztctrl::PreProcessDialogMessage(dialog, message, wParam, lParam, ztctrl::DialogKind::Window);
  switch (message) {
    case WM_INITDIALOG:
      InitExportDialog(dialog);
      return TRUE;
    case WM_ACTIVATE:
      CloseWhenDeactivated(dialog, wParam, dialogs.exportOk);
      return filtered;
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
          return filtered;
      }
    case WM_CLOSE:
      DestroyWindow(dialog);
      dialogs.exportDialog = nullptr;
      dialogs.exportOk = false;
      return TRUE;
    default:
      return filtered;
  }
}

// The picture or text waits in the dialog until OK hands it to the outputs; closing drops what is left.
void SendOutput(HWND dialog) {
  OutputDialog& output = dialogs.output;
  output.ok = true;
  if (TakeTargets(dialog)) {
    const win::WaitCursor waiting;
    if (output.mode == OutputMode::Text) {
      SaveTextToFile(dialog, output.text);
      PrintText(output.text);
      PutClipboardText(dialog, output.clipboardText);
    } else if (output.image) {
      CopyGraphicsToFile(dialog, *output.image);
      CopyGraphicsToPrinter(*output.image);
      PutClipboardBitmap(dialog, *std::exchange(output.image, std::nullopt));
    }
  }
  PostMessageA(dialog, WM_CLOSE, 0, 0);
}

void InitOutputDialog(HWND dialog) {
  if (dialogs.output.mode == OutputMode::Window)
    SetWindowTextA(dialog, FormatMessageString(Message::CopyWindowTitle).c_str());
  if (dialogs.output.mode == OutputMode::Text)
    SetWindowTextA(dialog, FormatMessageString(Message::CopyTextTitle).c_str());
  RefreshCaptureState();
  win::CentreWindow(dialog);
  ShowTargets(dialog);
  dialogs.output.window = dialog;
}

INT_PTR CALLBACK OutputProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR filtered = ztctrl::PreProcessDialogMessage(dialog, message, wParam, lParam, ztctrl::DialogKind::Window);
  switch (message) {
    case WM_INITDIALOG:
      InitOutputDialog(dialog);
      return TRUE;
    case WM_ACTIVATE:
      CloseWhenDeactivated(dialog, wParam, dialogs.output.ok);
      return filtered;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          SendOutput(dialog);
          return TRUE;
        case IDCANCEL:
          PostMessageA(dialog, WM_CLOSE, 0, 0);
          return TRUE;
        default:
          return filtered;
      }
    case WM_CLOSE:
      DestroyWindow(dialog);
      dialogs.output = {};
      return TRUE;
    default:
      return filtered;
  }
}

INT_PTR CALLBACK ChooserProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR filtered =
      ztctrl::PreProcessDialogMessage(dialog, message, wParam, lParam, ztctrl::DialogKind::FilterOrFile);
  switch (message) {
    case WM_INITDIALOG:
      win::CentreWindow(dialog);
      FillSelectionChoices(GetDlgItem(dialog, IDC_CHOOSE_SELECTION_LIST), ExportSelection());
      dialogs.chooser = dialog;
      return TRUE;
    case WM_ACTIVATE:
      CloseWhenDeactivated(dialog, wParam, dialogs.chooserOk);
      return filtered;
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
          return filtered;
      }
    case WM_CLOSE:
      DestroyWindow(dialog);
      dialogs.chooser = nullptr;
      dialogs.chooserOk = false;
      return TRUE;
    default:
      return filtered;
  }
}

HWND OpenModeless(int templateId, HWND owner, DLGPROC procedure) {
  const HWND dialog = CreateDialogParamA(ztctrl::LanguageLibrary(), MAKEINTRESOURCEA(templateId),
                                         IsWindow(owner) ? owner : nullptr, procedure, 0);
  if (!dialog) return nullptr;
  // The pre-processing knows the chooser as a choice, not as a modeless window, but its keys still move between its
  // controls.
  if (procedure == &ChooserProcedure) ztctrl::RegisterModelessDialog(dialog);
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
    if (!win::FileExists(name) && CanWriteFile(name)) return name;
  }
  // The name without any of its extensions; a '.' in a folder's name stays.
  const std::string fallback = base.substr(0, base.find('.', nameStart)) + "." + extension;
  LogInformationMessage(Message::CaptureNamesExhausted, base, fallback);
  return fallback;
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

// A new capture takes the place of one that still waits.
void OpenOutputDialog(OutputDialog data) {
  if (IsWindow(dialogs.output.window)) SendMessageA(dialogs.output.window, WM_CLOSE, 0, 0);
  dialogs.output = std::move(data);
  if (!OpenModeless(IDD_OUTPUT, nullptr, &OutputProcedure)) dialogs.output = {};
}

void OpenTextOutputDialog(std::string text, std::string clipboardText) {
  OpenOutputDialog({.mode = OutputMode::Text, .text = std::move(text), .clipboardText = std::move(clipboardText)});
}

void InstallCaptureDialogs() {
  frontendLink.ExportDialogOpen = [] { return IsWindow(dialogs.exportDialog) != FALSE; };
  frontendLink.OutputDialogOpen = [] { return IsWindow(dialogs.output.window) != FALSE; };
  frontendLink.NotifyCaptureDialog = [] {
    if (IsWindow(dialogs.exportDialog)) SendMessageA(dialogs.exportDialog, kRefreshTargetsMessage, 0, 0);
  };
  frontendLink.CloseCaptureDialogs = [] {
    for (const HWND dialog : {dialogs.exportDialog, dialogs.output.window, dialogs.chooser})
      if (IsWindow(dialog)) SendMessageA(dialog, WM_CLOSE, 0, 0);
  };
  frontendLink.OpenCopyOutputDialog = [](CaptureKind kind, CapturedImage image) {
    OpenOutputDialog(
        {.mode = kind == CaptureKind::Window ? OutputMode::Window : OutputMode::Area, .image = std::move(image)});
  };
}

}  // namespace xserver
