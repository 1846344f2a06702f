// The properties that describe the program and its main window rather than a setting.
#include <algorithm>

#include "base/path.h"
#include "base/win/module.h"
#include "terminal/automation/members/members.h"
#include "terminal/automation/members/setting_properties.h"
#include "terminal/automation/object/application.h"
#include "terminal/automation/object/ole_startup.h"
#include "terminal/common/app_state.h"
#include "terminal/common/scrambler.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/companions/usek6x/language.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/script_services.h"
#include "terminal/resources/common_ids.h"
#include "terminal/script/basic/basic_host.h"
#include "terminal/script/cmdwindow/command_window.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/services/product_folders.h"

namespace terminal::automation {
namespace {

constexpr char kVersionText[] = "6.00";
constexpr int kVersionMajor = 6;
constexpr int kVersionMinor = 0;
constexpr char kNativeOs[] = "Windows/32";
constexpr char kSettingsExtension[] = "ksw";

constexpr size_t kMostStatusText = 256;
constexpr size_t kMostEngineVersion = 64;

enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

// The codes by which scripts learn the language of the texts.
enum class LanguageCode { English = 0, French = 3, German = 4, Swedish = 7, Japanese = 26, Other = 255 };

struct LanguageRow {
  WORD primary;
  LanguageCode code;
};
constexpr LanguageRow kLanguages[] = {{LANG_GERMAN, LanguageCode::German},
                                      {LANG_ENGLISH, LanguageCode::English},
                                      {LANG_FRENCH, LanguageCode::French},
                                      {LANG_JAPANESE, LanguageCode::Japanese},
                                      {LANG_SWEDISH, LanguageCode::Swedish}};

void ReadVersionString(Call& call) { call.ReturnText(kVersionText); }
void ReadVersionMajor(Call& call) { call.ReturnInteger(kVersionMajor); }
void ReadVersionMinor(Call& call) { call.ReturnInteger(kVersionMinor); }
void ReadName(Call& call) { call.ReturnText(LoadLangString(IDS_PROGRAM_NAME)); }
void ReadFullName(Call& call) { call.ReturnText(win::ModulePath()); }
void ReadNativeOs(Call& call) { call.ReturnText(kNativeOs); }
void ReadSettingsExtension(Call& call) { call.ReturnText(kSettingsExtension); }
void ReadSettingsFile(Call& call) { call.ReturnText(App().settingsFile); }
void ReadUserDirectory(Call& call) { call.ReturnText(GetUserDirectory()); }
void ReadCommandLine(Call& call) { call.ReturnText(App().commandLine); }

void ReadPath(Call& call) {
  const std::string program = win::ModulePath();
  const auto separator = program.find_last_of("\\/:");
  if (separator == std::string::npos) return call.ReturnText({});
  call.ReturnText(program.substr(0, program[separator] == ':' ? separator + 1 : separator));
}

void ReadInteractive(Call& call) { call.ReturnInteger(call.IsEngineInstance() ? 0 : 1); }
void WriteInteractive(Call& call) {
  if (call.IsEngineInstance()) call.Raise(AutomationError::ReadOnlyProperty);
}

void ReadLanguage(Call& call) {
  const WORD primary = PRIMARYLANGID(usek::LibraryLanguage());
  const auto row = std::ranges::find(kLanguages, primary, &LanguageRow::primary);
  call.ReturnInteger(static_cast<int>(row == std::end(kLanguages) ? LanguageCode::Other : row->code));
}

void ReadCodePage(Call& call) { call.ReturnInteger(static_cast<int>(GetOEMCP())); }

void ReadApplication(Call& call) {
  VARIANT result{};
  if (ApplicationObject* outside = OutsideApplication()) {
    IDispatch* dispatch = nullptr;
    if (SUCCEEDED(outside->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
      V_VT(&result) = VT_DISPATCH;
      V_DISPATCH(&result) = dispatch;
    }
  }
  call.ReturnVariant(result);
}

void ReadVisible(Call& call) { call.ReturnBool(MainWindow() && IsWindowVisible(MainWindow())); }

void WriteVisible(Call& call) {
  const HWND main = MainWindow();
  const bool show = call.NewInteger() != 0;
  if (!main || (IsWindowVisible(main) != 0) == show) return;
  LockForVisibility(show);
  ShowWindow(main, show ? SW_SHOW : SW_HIDE);
  if (show) SetForegroundWindow(main);
  // The command window belongs to the program's face, and goes and comes with it.
  if (const HWND commands = CommandWindowHandle()) ShowWindow(commands, show ? SW_SHOW : SW_HIDE);
}

void ReadWindowState(Call& call) {
  const HWND main = MainWindow();
  const WindowState state = main && IsIconic(main)   ? WindowState::Minimized
                            : main && IsZoomed(main) ? WindowState::Maximized
                                                     : WindowState::Normal;
  call.ReturnInteger(static_cast<int>(state));
}

void WriteWindowState(Call& call) {
  int command = 0;
  switch (static_cast<WindowState>(call.NewInteger())) {
    case WindowState::Normal:
      command = SW_SHOWNORMAL;
      break;
    case WindowState::Minimized:
      command = SW_SHOWMINIMIZED;
      break;
    case WindowState::Maximized:
      command = SW_SHOWMAXIMIZED;
      break;
    default:
      return call.Raise(AutomationError::InvalidPropertyValue);
  }
  const HWND main = MainWindow();
  if (!main) return;
  if (!IsWindowVisible(main) && WasStartedForAutomation()) LockForVisibility(true);
  ShowWindow(main, command);
}

void ReadWindowHandle(Call& call) { call.ReturnLong(static_cast<long>(reinterpret_cast<INT_PTR>(MainWindow()))); }

// The four edges of the main window's restored rectangle.
enum class Edge { Left, Top, Width, Height };

template <Edge edge>
void ReadEdge(Call& call) {
  WINDOWPLACEMENT placement{.length = sizeof placement};
  if (!MainWindow() || !GetWindowPlacement(MainWindow(), &placement)) return call.ReturnInteger(0);
  const RECT& r = placement.rcNormalPosition;
  const long values[] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  call.ReturnInteger(static_cast<int>(values[static_cast<int>(edge)]));
}

template <Edge edge>
void WriteEdge(Call& call) {
  WINDOWPLACEMENT placement{.length = sizeof placement};
  if (!MainWindow() || !GetWindowPlacement(MainWindow(), &placement)) return;
  RECT& r = placement.rcNormalPosition;
  const int value = call.NewInteger();
  switch (edge) {
    case Edge::Left:
      OffsetRect(&r, value - r.left, 0);
      break;
    case Edge::Top:
      OffsetRect(&r, 0, value - r.top);
      break;
    case Edge::Width:
      r.right = r.left + value;
      break;
    case Edge::Height:
      r.bottom = r.top + value;
      break;
  }
  if (!IsWindowVisible(MainWindow())) placement.showCmd = SW_HIDE;
  SetWindowPlacement(MainWindow(), &placement);
}

void ReadConnected(Call& call) {
  call.ReturnBool(IsConnected() || App().state.HasAny(AppState::ScriptServer | AppState::AutomationServer));
}

void ReadConnectionId(Call& call) { call.ReturnLong(static_cast<long>(HostPort())); }

// The setting's own 1 or 0, unlike the booleans that read as -1 or 0.
void ReadProcessDataComm(Call& call) {
  call.ReturnInteger(!call.IsEngineInstance() && IsSettingOn(SettingId::ProcessDataComm) ? 1 : 0);
}

void WriteProcessDataComm(Call& call) {
  if (call.IsEngineInstance()) return call.Raise(AutomationError::ReadOnlyProperty);
  // A refused write is reported, rather than taken for success.
  if (const int error = PutSettingNumber(SettingId::ProcessDataComm, call.NewInteger())) call.Raise(error);
}

void ReadDcd(Call& call) { call.ReturnBool(IsCarrierPresent()); }

// The file version of the BASIC engine library, read without binding it; a missing library fails.
void ReadEngineVersion(Call& call) {
  const auto version = NbGetEngineVersion();
  if (!version) return call.Raise(AutomationError::OperationFailed);
  call.ReturnText(version->substr(0, kMostEngineVersion));
}

void ReadStatusBar(Call& call) {
  call.ReturnText(Shell().GetStatusLineMode() == StatusMode::UserText ? Shell().GetStatusMessageText() : std::string{});
}

void WriteStatusBar(Call& call) {
  const std::string text = call.NewText().substr(0, kMostStatusText);
  Shell().SetStatusLineMode(text.empty() ? StatusMode::Normal : StatusMode::UserText, text);
}

void ReadFtpPassword(Call& call) { call.ReturnText(GetSettingString(SettingId::FtpPassword)); }

// The password is stored scrambled, once, and never in the clear.
void WriteFtpPassword(Call& call) {
  const std::string given = call.NewText();
  const bool keepClear = IsSettingOn(SettingId::FtpAnonymous);
  const std::string plain = IsScrambledPassword(given) ? UnscrambleSessionPassword(given) : given;
  if (const int error = PutSettingFromText(SettingId::FtpPassword, keepClear ? plain : ScrambleSessionPassword(plain)))
    call.Raise(error);
}

void ReadCaption(Call& call) { call.ReturnText(Shell().ExpandTitleTemplate()); }

// The title as it shows stays; any other text becomes the template.
void WriteCaption(Call& call) {
  const std::string text = call.NewText();
  if (text == Shell().ExpandTitleTemplate()) return;
  if (const int error = PutSettingFromText(SettingId::Caption, text)) call.Raise(error);
}

// What printing to a file does with a file that exists: it is replaced.
constexpr int kReplacePrintFile = 2;

void ReadPrintToFile(Call& call) {
  call.ReturnText(IsSettingOn(SettingId::PrintToDisk) ? GetSettingString(SettingId::PrintFile) : std::string{});
}

void WritePrintToFile(Call& call) {
  const std::string file = call.NewText();
  const auto store = [&](int error) {
    if (error) call.Raise(error);
  };
  if (!file.empty()) {
    store(PutSettingNumber(SettingId::PrintToDisk, 1));
    store(PutSettingNumber(SettingId::PrintFileExistsAction, kReplacePrintFile));
  }
  store(PutSettingFromText(SettingId::PrintFile, file));
  if (file.empty()) store(PutSettingNumber(SettingId::PrintToDisk, 0));
}

void ReadPrinterLogging(Call& call) {
  call.ReturnBool(IsSettingOn(SettingId::PrinterLogging) && IsSettingOn(SettingId::ToPrinter));
}

void WritePrinterLogging(Call& call) {
  const int on = call.NewInteger() != 0;
  if (const int error = PutSettingNumber(SettingId::PrinterLogging, on)) call.Raise(error);
  if (on) {
    if (const int error = PutSettingNumber(SettingId::ToPrinter, on)) call.Raise(error);
  }
}

constexpr MemberBinding kBindings[] = {
    {Member::VersionString, ReadVersionString},
    {Member::VersionMajor, ReadVersionMajor},
    {Member::VersionMinor, ReadVersionMinor},
    {Member::Name, ReadName},
    {Member::FullName, ReadFullName},
    {Member::Path, ReadPath},
    {Member::NativeOS, ReadNativeOs},
    {Member::SettingsExtension, ReadSettingsExtension},
    {Member::SettingsFile, ReadSettingsFile},
    {Member::UserDirectory, ReadUserDirectory},
    {Member::CommandLineSwitches, ReadCommandLine},
    {Member::Interactive, ReadInteractive, WriteInteractive},
    {Member::Language, ReadLanguage},
    {Member::CodePage, ReadCodePage},
    {Member::Application, ReadApplication},
    {Member::Parent, ReadApplication},
    {Member::Visible, ReadVisible, WriteVisible},
    {Member::WindowState, ReadWindowState, WriteWindowState},
    {Member::WindowHandle, ReadWindowHandle},
    {Member::Left, ReadEdge<Edge::Left>, WriteEdge<Edge::Left>},
    {Member::Top, ReadEdge<Edge::Top>, WriteEdge<Edge::Top>},
    {Member::Width, ReadEdge<Edge::Width>, WriteEdge<Edge::Width>},
    {Member::Height, ReadEdge<Edge::Height>, WriteEdge<Edge::Height>},
    {Member::Connected, ReadConnected},
    {Member::ConnectionID, ReadConnectionId},
    {Member::ProcessDataComm, ReadProcessDataComm, WriteProcessDataComm},
    {Member::DCD, ReadDcd},
    {Member::Caption, ReadCaption, WriteCaption},
    {Member::PrintToFile, ReadPrintToFile, WritePrintToFile},
    {Member::PrinterLogging, ReadPrinterLogging, WritePrinterLogging},
    {Member::NBVersionString, ReadEngineVersion},
    {Member::StatusBar, ReadStatusBar, WriteStatusBar},
    {Member::FTPPassword, ReadFtpPassword, WriteFtpPassword},
};

}  // namespace

void BindProgramProperties() { BindMembers(kBindings); }

}  // namespace terminal::automation
