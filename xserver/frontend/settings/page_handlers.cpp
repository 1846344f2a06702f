#include "xserver/frontend/settings/page_handlers.h"

#include <commdlg.h>

#include <algorithm>
#include <span>
#include <utility>

#include "base/win/clipboard.h"
#include "base/win/handles.h"
#include "xserver/companions/ztctrl/settings_store.h"
#include "xserver/core/connection/listeners.h"
#include "xserver/core/dispatch/client.h"
#include "xserver/core/hooks/desktop_hooks.h"
#include "xserver/core/properties/selections.h"
#include "xserver/core/protocol/predefined_atoms.h"
#include "xserver/core/records/screen.h"
#include "xserver/core/report/report.h"
#include "xserver/core/settings/settings.h"
#include "xserver/desktop/capture/outputs.h"
#include "xserver/desktop/clipboard/bridge.h"
#include "xserver/desktop/clipboard/text_conversion.h"
#include "xserver/desktop/desktop_state.h"
#include "xserver/desktop/input/ime.h"
#include "xserver/desktop/input/mouse.h"
#include "xserver/desktop/windows/screen_window.h"
#include "xserver/frontend/database/resources_page.h"
#include "xserver/frontend/program/local_window_manager.h"
#include "xserver/frontend/settings/font_page.h"
#include "xserver/frontend/settings/keyboard_page.h"
#include "xserver/frontend/settings/settings_relay.h"
#include "xserver/frontend/settings/window_manager_page.h"
#include "xserver/frontend/starter/client_starter_link.h"
#include "xserver/gdi/color/foreground_palette.h"
#include "xserver/gdi/display/display_metrics.h"
#include "xserver/gdi/gc/validation.h"
#include "xserver/gdi/pixmaps/reclaim.h"

namespace xserver {
namespace {

constexpr long kStateChanged = 1;  // for the client starter: the window mode or state changed

// What a stored change means.
enum class Answer : uint8_t {
  Nothing,
  Take,          // into the working copy, at once
  Reset,         // at the next reset
  Restart,       // at the next start of the program
  TakeAndReset,  // some readers take it at once, others at the reset
  Act,           // the page's own procedure
};

// A numeric or a string setting, by its id.
struct SettingId {
  constexpr SettingId(Setting id) : value(static_cast<int>(id)) {}
  constexpr SettingId(StringSetting id) : value(static_cast<int>(id)) {}
  constexpr explicit SettingId(int id) : value(id) {}
  constexpr bool operator==(int id) const { return value == id; }

  int value;
};

struct ApplyRow {
  SettingId setting;
  Answer answer;
  Message change = Message::Literal;
};

// The desktop-windows page's options 1079 to 1084 belong to the settings library alone; the server only tells it when
// they changed.
constexpr SettingId kFirstLibraryDesktopOption{Setting::LibraryDesktopOption1};
constexpr SettingId kLastLibraryDesktopOption{Setting::LibraryDesktopOption6};

// Whether an option of the desktop-windows page changed while it was open: the settings library hears of it once, as
// the page closes, however many changed.
struct DesktopWindowsPage {
  bool changed = false;
};

DesktopWindowsPage desktopWindowsPage;

constexpr ApplyRow kWindowManagerRows[] = {
    {Setting::FramesInTaskBar, Answer::Reset, Message::ChangeFramesInTaskBar},
};

constexpr ApplyRow kScreenRows[] = {
    {Setting::WindowManagerDisplay, Answer::Restart, Message::ChangeWindowManagerDisplay},
    {Setting::ScreenHeightMm, Answer::Reset, Message::ChangeScreenHeightMm},
    {Setting::ScreenWidthMm, Answer::Reset, Message::ChangeScreenWidthMm},
    {Setting::KeepWindowsInWorkArea, Answer::Nothing},
    {Setting::ScreenWidth, Answer::Reset, Message::ChangeScreenWidth},
    {Setting::ScreenHeight, Answer::Reset, Message::ChangeScreenHeight},
    {Setting::ShowScreenWindow, Answer::Act},
    {Setting::SettingsPageOption, Answer::Act},
    {Setting::AttentionNotify, Answer::Take},
    {Setting::AttentionBeeps, Answer::Take},
    {Setting::AttentionRepeatTicks, Answer::Take},
};

constexpr ApplyRow kServerRows[] = {
    {Setting::BackingStoreMode, Answer::Reset, Message::ChangeBackingStore},
    {Setting::ConfirmExit, Answer::Nothing},
    {Setting::KeepRunningAfterLastClient, Answer::Take},
    {Setting::PermitOldBugs, Answer::Take},
    {Setting::BackingStoreWithoutExposures, Answer::Take},
    {Setting::SaveUnders, Answer::Act},
    {Setting::ExitWithLastClient, Answer::Take},
    {Setting::EnableGlx, Answer::TakeAndReset, Message::ChangeGlx},
    {Setting::EnableXie, Answer::TakeAndReset, Message::ChangeXie},
    {StringSetting::InterfaceLanguage, Answer::Restart, Message::ChangeInterfaceLanguage},
};

constexpr ApplyRow kDrawingRows[] = {
    {Setting::GdiLines, Answer::Act},
    {Setting::ThinWidthOneLines, Answer::Act},
    {Setting::CopyBatching, Answer::Take},
    {Setting::FreeGdiThreshold, Answer::Take},
    {Setting::RepeatedRectangleShortcuts, Answer::Take},
    {Setting::RepeatBatching, Answer::Take},
    {Setting::BackingStoreAllPlanes, Answer::Take},
};

constexpr ApplyRow kMouseRows[] = {{Setting::AltClickCopiesGraphics, Answer::Take},
                                   {Setting::Emulate3Buttons, Answer::Act},
                                   {Setting::Emulate3Timeout, Answer::Act}};

constexpr ApplyRow kClipboardRows[] = {
    {Setting::ClipboardConvertLineEnds, Answer::Take},
    {Setting::MainSelection, Answer::Act},
    {Setting::NumberCaptureFiles, Answer::Take},
    {Setting::CaptureToClipboard, Answer::Act},
    {Setting::CaptureToFile, Answer::Act},
    {Setting::CaptureToPrinter, Answer::Act},
    {Setting::ImportClipboard, Answer::Act},
    {StringSetting::CaptureFileName, Answer::Take},
};

constexpr ApplyRow kColourRows[] = {
    {Setting::DirectColormapWrites, Answer::Take},
    {Setting::FitSystemPalette, Answer::Take},
    {Setting::DefaultVisualClass, Answer::Reset, Message::ChangeDefaultVisual},
    {Setting::KeepStaticColors, Answer::Reset, Message::ChangeStaticColors},
    {Setting::PresetStaticCells, Answer::Reset, Message::ChangeStaticColors},
    {StringSetting::ColorDatabaseFile, Answer::Restart, Message::ChangeColorDatabase},
};

constexpr ApplyRow kHostAccessRows[] = {
    {Setting::AccessControl, Answer::Act},
    {StringSetting::HostAccessFile, Answer::Reset, Message::ChangeHostList},
};

constexpr ApplyRow kDesktopWindowRows[] = {{Setting::FramedScreenWindow, Answer::Act}};

constexpr ApplyRow kPrintingRows[] = {
    {Setting::PrintScaling, Answer::Take},
    {Setting::PrintMode, Answer::Act},
    {StringSetting::PrinterDriver, Answer::Take},
    {StringSetting::PrinterDevice, Answer::Take},
    {StringSetting::PrinterSpoolerDriver, Answer::Take},
    {StringSetting::PrinterPort, Answer::Take},
    {StringSetting::PrintAccessText, Answer::Take},
};

constexpr ApplyRow kNetworkRows[] = {
    {Setting::BindAnyAddress, Answer::Restart, Message::ChangeBindAnyAddress},
    {Setting::DisableTcp, Answer::Restart, Message::ChangeDisableTcp},
    {Setting::DisableDecnet, Answer::Restart, Message::ChangeDecnet},
    {Setting::HideTerminalEmulator, Answer::Restart, Message::ChangeHideTerminalEmulator},
    {StringSetting::LocalTcpAddress, Answer::Restart, Message::ChangeTcpAddress},
    {StringSetting::LocalLoopbackAddress, Answer::Restart, Message::ChangeLoopbackAddress},
};

constexpr ApplyRow kInputMethodRows[] = {{Setting::UseDetectedCodeSet, Answer::Take},
                                         {Setting::ClipboardCodeSet, Answer::Act},
                                         {Setting::DisableLocalIme, Answer::Take}};

constexpr ApplyRow kResourceRows[] = {{Setting::LoadResourceDatabase, Answer::Take},
                                      {StringSetting::ResourceDatabaseFile, Answer::Take}};

constexpr ApplyRow kExtensionRows[] = {
    {Setting::HideInsecureExtensions, Answer::Reset, Message::ChangeInsecureExtensions},
    {Setting::KeepApplicationGroupMembers, Answer::Take},
    {Setting::EnableAdminExtension, Answer::Reset, Message::ChangeAdminExtension},
};

int32_t printModeInUse = -1;

// Working copies that keep only the low 16 bits of the stored value.
constexpr Setting kSixteenBitCopies[] = {Setting::FreeGdiThreshold, Setting::PrintMode, Setting::ClipboardCodeSet};

void Take(int setting) {
  if (setting >= kFirstStringSetting) {
    ActiveSetting(StringSetting{setting}) = ztctrl::GetString(StringSetting{setting});
    return;
  }
  const int32_t value = ztctrl::GetNumeric(Setting{setting});
  const bool sixteenBits = std::ranges::count(kSixteenBitCopies, Setting{setting}) != 0;
  ActiveSetting(Setting{setting}) = sixteenBits ? static_cast<uint16_t>(value) : value;
}

int32_t Stored(Setting id) { return ztctrl::GetNumeric(id); }

// The server owns a selection through the root window.
void SetServerOwnership(Atom selection, bool own) {
  const WindowRec* root = RootWindow();
  if (!root) return;
  const bool owned = SelectionOwnerId(selection) == root->id;
  if (owned != own) OwnSelection(own ? root->id : kNone, selection);
}

// The selection of the bridge takes the clipboard's data at once, and gives it up when the import stops.
void ApplyClipboardImport() {
  Take(static_cast<int>(Setting::ImportClipboard));
  std::vector<Atom>& bridged = clipboardBridge.selections;
  std::erase(bridged, XA_CLIPBOARD_MANAGER);
  if (SettingOn(Setting::ImportClipboard)) {
    bridged.push_back(XA_CLIPBOARD_MANAGER);
    GetClipboardIntoSelections();
    SetServerOwnership(XA_CLIPBOARD_MANAGER, true);
  } else {
    SetServerOwnership(XA_CLIPBOARD_MANAGER, false);
    SetServerOwnership(MainSelection(), false);
  }
}

void ApplyMainSelection() {
  Take(static_cast<int>(Setting::MainSelection));
  SetServerOwnership(MainSelection(), false);
  if (SettingOn(Setting::ImportClipboard)) GetClipboardIntoSelections();
}

void Act(int setting) {
  PendingChanges& changes = SettingsChanges();
  switch (Setting{setting}) {
    case Setting::ImportClipboard:
      return ApplyClipboardImport();
    case Setting::Emulate3Buttons:
      SetEmulate3Buttons(Stored(Setting::Emulate3Buttons) != 0);
      break;
    case Setting::Emulate3Timeout:
      SetEmulate3Timeout(Stored(Setting::Emulate3Timeout));
      break;
    case Setting::MainSelection:
      return ApplyMainSelection();
    case Setting::CaptureToClipboard:
      Take(setting);
      captureOptions.toClipboard = SettingOn(Setting::CaptureToClipboard);
      break;
    case Setting::CaptureToFile:
      Take(setting);
      captureOptions.toFile = SettingOn(Setting::CaptureToFile);
      break;
    case Setting::CaptureToPrinter:
      Take(setting);
      captureOptions.toPrinter = SettingOn(Setting::CaptureToPrinter);
      break;
    case Setting::ShowScreenWindow: {
      const HWND screen = ScreenWindow();
      if (screen && (Stored(Setting::ShowScreenWindow) != 0) != (IsWindowVisible(screen) != FALSE))
        ToggleScreenWindow();
      break;
    }
    // The client starter hears that the server's state has changed.
    case Setting::SettingsPageOption:
      Take(setting);
      ClientStarterUpdateState(kStateChanged, 0);
      break;
    // The working copy is the value in use: the loader makes it 0 while backing store is off.
    case Setting::SaveUnders:
      if (Stored(Setting::SaveUnders) != ActiveSetting(Setting::SaveUnders))
        changes.NoteResetNeeded(Message::ChangeSaveUnders);
      break;
    // The GDI layer chooses its drawing operations again at the next validation of a GC.
    case Setting::GdiLines:
      Take(setting);
      revalidateGCFlag = true;
      break;
    // Its value is read when the settings are loaded again; the change itself asks only for the validation.
    case Setting::ThinWidthOneLines:
      revalidateGCFlag = true;
      break;
    case Setting::AccessControl: {
      const int32_t mode = Stored(Setting::AccessControl);
      changes.NoteResetNeeded(mode == 0   ? Message::ChangeAccessControlOff
                              : mode == 1 ? Message::ChangeAccessControlOn
                                          : Message::ChangeAccessControlCookies);
      break;
    }
    case Setting::FramedScreenWindow:
      Take(setting);
      if (SettingOn(Setting::ScreenWindowMode)) changes.NoteResetNeeded(Message::ChangeScreenFrame);
      break;
    // Mismatches of the new code set with the clipboard's text are worth telling again.
    case Setting::ClipboardCodeSet:
      Take(setting);
      ForgetCodeSetMismatches();
      break;
    case Setting::PrintMode: {
      const int32_t earlier = printModeInUse < 0 ? ActiveSetting(Setting::PrintMode) : printModeInUse;
      const int32_t now = Stored(Setting::PrintMode);
      Take(setting);
      printModeInUse = now;
      if (!(earlier == 2 && now != 0)) changes.NoteResetNeeded(Message::ChangePrintMode);
      break;
    }
    default:
      break;
  }
}

bool ApplyFrom(std::span<const ApplyRow> rows, int setting) {
  const auto row = std::ranges::find_if(rows, [setting](const ApplyRow& each) { return each.setting == setting; });
  if (row == rows.end()) return false;
  PendingChanges& changes = SettingsChanges();
  switch (row->answer) {
    case Answer::Nothing:
      break;
    case Answer::Take:
      Take(setting);
      break;
    case Answer::Reset:
      changes.NoteResetNeeded(row->change);
      break;
    case Answer::Restart:
      changes.NoteRestartNeeded(row->change);
      break;
    case Answer::TakeAndReset:
      Take(setting);
      changes.NoteResetNeeded(row->change);
      break;
    case Answer::Act:
      Act(setting);
      break;
  }
  return true;
}

void NoSelect(HWND) {}
void NoClose(int) {}
LRESULT NoCommand(int, LPARAM) { return 1; }
LRESULT NoQuery(int, LPARAM) { return 1; }
LRESULT NoSet(int, LPARAM) { return 1; }

template <const auto& rows>
bool ApplyRows(int setting) {
  return ApplyFrom(rows, setting);
}

void SelectDesktopWindowsPage(HWND) { desktopWindowsPage.changed = false; }

void CloseDesktopWindowsPage(int) {
  if (std::exchange(desktopWindowsPage.changed, false)) ztctrl::DesktopWindowOptionsChanged();
}

bool ApplyDesktopWindowSetting(int setting) {
  const bool libraryOption = setting >= kFirstLibraryDesktopOption.value && setting <= kLastLibraryDesktopOption.value;
  if (!libraryOption && !ApplyFrom(kDesktopWindowRows, setting)) return false;
  desktopWindowsPage.changed = true;
  return true;
}

bool ApplyWindowManagerPageSetting(int setting) {
  return ApplyWindowManagerSetting(setting) || ApplyFrom(kWindowManagerRows, setting);
}

LRESULT ScreenQuery(int item, LPARAM data) {
  int32_t ignored = 0;
  int32_t& value = data ? *reinterpret_cast<int32_t*>(data) : ignored;
  if (item == kQueryTerminalServer) value = IsTerminalServerSession() ? 1 : 0;
  if (item == kQueryListeningDisplay) value = static_cast<int16_t>(listenerStatus.activeDisplayNumber);
  return 1;
}

LRESULT ServerQuery(int item, LPARAM data) {
  int32_t ignored = 0;
  int32_t& value = data ? *reinterpret_cast<int32_t*>(data) : ignored;
  if (item == kQueryScreenDepth) value = gdiGetScreenDepth();
  return 1;
}

// The answer for a display that supports no visual class.
constexpr int32_t kNoVisualClass = -1;

LRESULT ColourQuery(int item, LPARAM data) {
  int32_t ignored = 0;
  int32_t& value = data ? *reinterpret_cast<int32_t*>(data) : ignored;
  if (item == kQueryDefaultVisualClass) {
    const auto visualClass = gdiDefaultVisualClass();
    value = visualClass ? static_cast<int32_t>(*visualClass) : kNoVisualClass;
  }
  if (item == kQueryVisualClassMask) value = static_cast<int32_t>(gdiVisualClassMask());
  if (item == kQueryColourDepth) value = gdiGetScreenDepth();
  return 1;
}

// The printer set-up that the page chose: the copy-graphics printer and the print extension print with its DEVMODE.
LRESULT PrintingSet(int item, LPARAM data) {
  if (item != kSetPrinterSetup || !data) return 1;
  const auto& setup = *reinterpret_cast<const PRINTDLGA*>(data);
  const win::GlobalMemory names{setup.hDevNames};
  const win::GlobalMemory mode{setup.hDevMode};
  if (mode) captureOptions.printerMode = win::CopyFromGlobal(mode);
  if (names) captureOptions.printerNames = win::CopyFromGlobal(names);
  return 1;
}

// Without an input method there is no local front end to switch off.
void SelectInputMethodPage(HWND pageWindow) {
  if (!ImeAvailable()) EnableWindow(GetDlgItem(pageWindow, kInputMethodOffCheck), FALSE);
}

LRESULT DrawingCommand(int id, LPARAM) {
  if (id == kCommandFreeGdiResources) gdiReclaimGdiResources();
  return 1;
}

LRESULT ColourCommand(int id, LPARAM) {
  if (id == kCommandVisualsRestart) SettingsChanges().NoteRestartNeeded(Message::ChangeVisuals);
  if (id == kCommandReapplyPalette) gdiApplyStaticSetting();
  return 1;
}

LRESULT HostAccessCommand(int id, LPARAM) {
  if (id == kCommandReadHostFile) SettingsChanges().NoteResetNeeded(Message::ChangeHostFileRead);
  return 1;
}

// The server's own client may own the selection too; closing it would end the server.
LRESULT ClipboardCommand(int id, LPARAM data) {
  if (id != kCommandCloseClipboardManager) return 1;
  SelectionRec* manager = FindSelection(XA_CLIPBOARD_MANAGER);
  if (!manager || !manager->client || manager->client->IsServer()) return 1;
  const auto owner = reinterpret_cast<HWND>(data);
  if (!AskYesNoMessage(IsWindow(owner) ? owner : nullptr, Message::AskCloseClipboardManager)) return 1;
  manager = FindSelection(XA_CLIPBOARD_MANAGER);
  if (manager && manager->client && !manager->client->IsServer()) CloseDownClient(*manager->client);
  return 1;
}

constexpr PageHandlers kPageTable[] = {
    {SettingsPage::WindowManager, SelectWindowManagerPage, CloseWindowManagerPage, NoCommand, NoQuery, NoSet,
     ApplyWindowManagerPageSetting},
    {SettingsPage::Screen, NoSelect, NoClose, NoCommand, ScreenQuery, NoSet, ApplyRows<kScreenRows>},
    {SettingsPage::Server, NoSelect, NoClose, NoCommand, ServerQuery, NoSet, ApplyRows<kServerRows>},
    {SettingsPage::Fonts, NoSelect, NoClose, NoCommand, FontPageQuery, NoSet, ApplyFontSetting},
    {SettingsPage::DesktopWindows, SelectDesktopWindowsPage, CloseDesktopWindowsPage, NoCommand, NoQuery, NoSet,
     ApplyDesktopWindowSetting},
    {SettingsPage::Colours, NoSelect, NoClose, ColourCommand, ColourQuery, NoSet, ApplyRows<kColourRows>},
    {SettingsPage::Drawing, NoSelect, NoClose, DrawingCommand, NoQuery, NoSet, ApplyRows<kDrawingRows>},
    {SettingsPage::HostAccess, NoSelect, NoClose, HostAccessCommand, NoQuery, NoSet, ApplyRows<kHostAccessRows>},
    {SettingsPage::Network, NoSelect, NoClose, NoCommand, NoQuery, NoSet, ApplyRows<kNetworkRows>},
    {SettingsPage::Keyboard, SelectKeyboardPage, CloseKeyboardPage, KeyboardPageCommand, KeyboardPageQuery,
     KeyboardPageSet, ApplyKeyboardSetting},
    {SettingsPage::Mouse, NoSelect, NoClose, NoCommand, NoQuery, NoSet, ApplyRows<kMouseRows>},
    {SettingsPage::Printing, NoSelect, NoClose, NoCommand, NoQuery, PrintingSet, ApplyRows<kPrintingRows>},
    {SettingsPage::Clipboard, NoSelect, NoClose, ClipboardCommand, NoQuery, NoSet, ApplyRows<kClipboardRows>},
    {SettingsPage::InputMethod, SelectInputMethodPage, NoClose, NoCommand, NoQuery, NoSet, ApplyRows<kInputMethodRows>},
    {SettingsPage::Resources, SelectResourcesPage, NoClose,
     [](int id, LPARAM page) { return RunResourcesPageCommand(id, reinterpret_cast<HWND>(page)); }, NoQuery, NoSet,
     ApplyRows<kResourceRows>},
    {SettingsPage::Extensions, NoSelect, NoClose, NoCommand, NoQuery, NoSet, ApplyRows<kExtensionRows>},
};

}  // namespace

const PageHandlers* FindPageHandlers(SettingsPage page) {
  const auto* row = std::ranges::find(kPageTable, page, &PageHandlers::page);
  return row == std::end(kPageTable) ? nullptr : row;
}

const PageHandlers& FirstPageHandlers() { return kPageTable[0]; }

}  // namespace xserver
