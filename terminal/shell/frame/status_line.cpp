#include "terminal/shell/frame/status_line.h"

#include <commctrl.h>

#include <array>

#include "base/text.h"
#include "base/win/guards.h"
#include "base/win/handles.h"
#include "base/win/module.h"
#include "base/win/window.h"
#include "terminal/common/app_state.h"
#include "terminal/common/automation_hooks.h"
#include "terminal/common/text.h"
#include "terminal/common/ticks.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/fonts.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/services/setting_controls.h"
#include "terminal/shell/frame/layout.h"

namespace terminal {
namespace {

enum Pane { kMessagePane, kCursorPane, kTypePane, kTimePane, kIndicatorPane, kPaneCount };
// In dialog base units; the message has what is left.
// Above and below the text, in pixels.
constexpr int kStatusLineMargin = 6;
constexpr int kPaneWidths[kPaneCount] = {0, 7, 9, 7, 17};
constexpr size_t kLongestCommand = 1024;

struct SettingIndicator {
  SettingId setting;
  bool shownWhen;
  UINT text;
};

constexpr SettingIndicator kSettingIndicators[] = {
    {SettingId::NumLock, true, IDS_INDICATOR_NUM},         {SettingId::CapsLock, true, IDS_INDICATOR_CAPS},
    {SettingId::HoldScreen, true, IDS_INDICATOR_HOLD},     {SettingId::ComposeActive, true, IDS_INDICATOR_COMPOSE},
    {SettingId::KeyboardLocked, true, IDS_INDICATOR_LOCK}, {SettingId::Online, false, IDS_INDICATOR_LOCAL},
    {SettingId::PrinterOpen, true, IDS_INDICATOR_PRINT},
};

constexpr std::pair<StatusField, UINT> kFieldIndicators[] = {
    {StatusField::Recording, IDS_INDICATOR_RECORDING},
    {StatusField::Trace, IDS_INDICATOR_TRACE},
    {StatusField::TransferServer, IDS_INDICATOR_SERVER},
    {StatusField::Script, IDS_INDICATOR_SCRIPT},
};

struct StatusLine {
  win::Control bar{nullptr};
  win::Control commandLine{nullptr};
  win::Font font;
  bool created = false;
  int textHeight = 0;  // of the font, measured once
  StatusMode mode = StatusMode::Normal;
  std::string message;
  std::optional<std::string> hint;
  std::array<int, static_cast<size_t>(StatusField::Script) + 1> fields{};
  std::array<std::string, kPaneCount> shown;
  vcom::PortHandle timedPort = vcom::kNoPort;
  std::int64_t connectedAt = 0;
} status;

int MeasureTextHeight(HFONT font) {
  win::WindowDc dc{status.bar};
  win::Selected inUse{dc, font};
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  return metrics.tmHeight;
}

win::Font SystemStatusFont() {
  NONCLIENTMETRICSA metrics{.cbSize = sizeof(NONCLIENTMETRICSA)};
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  return win::Font{CreateFontIndirectA(&metrics.lfStatusFont)};
}

// The system's status font stands by, and the terminal's face at the status line's height is made for it.
void UseStatusFont() {
  status.font = SystemStatusFont();
  CreateStatusFaceFont();
}

bool IsShown() { return IsSettingOn(SettingId::ShowStatusBar) || status.mode == StatusMode::CommandLine; }

std::string MessageText() {
  if (status.mode == StatusMode::CommandLine) return LoadLangString(IDS_COMMAND_PROMPT);
  if (status.hint) return *status.hint;
  if (status.mode != StatusMode::Normal || !status.message.empty()) return status.message;
  return IsConnected() ? CurrentConnection().Description() : LoadLangString(IDS_NOT_CONNECTED);
}

std::string ConnectTimeText() {
  const vcom::PortHandle port = IsConnected() ? HostPort() : vcom::kNoPort;
  if (std::exchange(status.timedPort, port) != port) status.connectedAt = NowMilliseconds();
  if (port == vcom::kNoPort || !IsSettingOn(SettingId::ShowConnectTime)) return {};
  return FormatElapsed(static_cast<int>((NowMilliseconds() - status.connectedAt) / 1000));
}

std::string IndicatorText() {
  std::vector<std::string> lit;
  for (const SettingIndicator& indicator : kSettingIndicators) {
    if (IsSettingOn(indicator.setting) == indicator.shownWhen) lit.push_back(LoadLangString(indicator.text));
  }
  for (const auto& [field, text] : kFieldIndicators) {
    const bool paused = field == StatusField::Recording && GetStatusField(field) == kRecordingPaused;
    if (GetStatusField(field) != 0) lit.push_back(LoadLangString(paused ? IDS_INDICATOR_PAUSED : text));
  }
  if (const int signal = GetStatusField(StatusField::Connection)) {
    lit.push_back(GetSettingText(NameForm::Script, SettingId::ConnectionIndicator, signal));
  }
  return base::Join(lit, "  ");
}

void ShowPane(Pane pane, std::string text) {
  if (text == status.shown[pane]) return;
  status.shown[pane] = std::move(text);
  status.bar.Send(SB_SETTEXTA, pane, win::ToParam(status.shown[pane].c_str()));
}

void PlacePanes(int width, int height) {
  const int unit = LOWORD(GetDialogBaseUnits());
  int edges[kPaneCount];
  int right = width;
  for (int pane = kPaneCount - 1; pane >= 0; --pane) {
    edges[pane] = std::max(right, 0);
    right -= kPaneWidths[pane] * unit;
  }
  status.bar.Send(SB_SETPARTS, kPaneCount, win::ToParam(edges));
  const int prompt = 8 * unit;
  MoveWindow(status.commandLine, prompt, 2, width - prompt, height - 2, TRUE);
}

bool FilterCommandLineKey(HWND, MSG& message) {
  if (message.message != WM_KEYDOWN || (message.wParam != VK_RETURN && message.wParam != VK_ESCAPE)) return false;
  const std::string line = status.commandLine.Text();
  SetStatusLineMode(StatusMode::Normal);
  if (message.wParam == VK_RETURN && !line.empty()) Scripts().RunCommandLine(line);
  return true;
}

void ShowCommandLine(bool on) {
  if (!on && GetFocus() == status.commandLine) SetFocus(MainWindow());
  status.commandLine.Show(on);
  LayoutFrame();
  if (!on) return;
  // The last command is offered again.
  status.commandLine.Send(EM_SETSEL, 0, -1);
  SetFocus(status.commandLine);
}

class StatisticsDialog : public HelpedDialog {
 public:
  StatisticsDialog() : HelpedDialog(IDD_STATISTICS, 0) {}

 private:
  void OnInit() override {
    const vcom::LineCounters counters = vcom::ReadCounters(HostPort());
    Item(IDC_STATISTICS_CONNECTION)
        .SetText(IsConnected() ? CurrentConnection().Description() : LoadLangString(IDS_NOT_CONNECTED));
    Item(IDC_STATISTICS_RECEIVED).SetText(std::to_string(counters.received));
    Item(IDC_STATISTICS_SENT).SetText(std::to_string(counters.sent));
    Item(IDC_STATISTICS_PARITY).SetText(std::to_string(counters.parityErrors));
    Item(IDC_STATISTICS_FRAMING).SetText(std::to_string(counters.framingErrors));
    Item(IDC_STATISTICS_OVERRUNS).SetText(std::to_string(counters.overruns));
    SettingControls(Hwnd()).CheckBoxFromSetting(IDC_STATISTICS_SHOW_TIME, SettingId::ShowConnectTime);
  }

  bool OnOk() override {
    SettingControls(Hwnd()).SettingFromCheckBox(IDC_STATISTICS_SHOW_TIME, SettingId::ShowConnectTime);
    return true;
  }
};

}  // namespace

void CreateStatusLine(HWND frame) {
  InitCommonControls();
  const auto create = [](const char* windowClass, DWORD style, HWND parent, int id) {
    return win::Control{CreateWindowExA(0, windowClass, "", WS_CHILD | style, 0, 0, 0, 0, parent,
                                        win::FromParam<HMENU__>(id), win::ThisModule(), nullptr)};
  };
  status.bar = create(STATUSCLASSNAMEA, WS_CLIPCHILDREN | CCS_NORESIZE | CCS_NOPARENTALIGN, frame, IDC_STATUS_LINE);
  status.commandLine = create("EDIT", WS_BORDER | ES_AUTOHSCROLL, status.bar, IDC_COMMAND_LINE);
  status.commandLine.LimitText(kLongestCommand);
  AddModelessWindow(status.commandLine, FilterCommandLineKey);
  UseStatusFont();
  status.created = true;
  PlacePanes(0, 0);
}

int GetSystemStatusLineHeight() {
  const win::Font font = SystemStatusFont();
  return MeasureTextHeight(font ? font.Get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))) +
         kStatusLineMargin;
}

void UseStatusFaceFont(HFONT face) {
  if (!status.bar) return;
  const auto inUse = reinterpret_cast<WPARAM>(face          ? face
                                              : status.font ? status.font.Get()
                                                            : GetStockObject(DEFAULT_GUI_FONT));
  // The typed command shares the strip, so it takes the same font.
  status.bar.Send(WM_SETFONT, inUse);
  status.commandLine.Send(WM_SETFONT, inUse);
  ResetStatusTextHeight();
}

void LayOutStatusLine() {
  if (status.created) LayoutFrame();
}

void LayoutStatusFont() { UseStatusFont(); }

void ResetStatusTextHeight() {
  status.textHeight = 0;
  GetStatusLineHeight();
}

int GetStatusLineHeight() {
  if (!status.textHeight) {
    const auto font = reinterpret_cast<HFONT>(status.bar.Send(WM_GETFONT, 0, 0));
    status.textHeight = MeasureTextHeight(font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  }
  return status.textHeight + kStatusLineMargin;
}

void TakeStatusLineRoom(RECT& room, bool place) {
  if (place) status.bar.Show(IsShown());
  if (!IsShown()) return;
  const int height = GetStatusLineHeight();
  room.bottom -= height;
  if (!place) return;
  MoveWindow(status.bar, room.left, room.bottom, win::Width(room), height, TRUE);
  PlacePanes(win::Width(room), height);
}

int GetStatusField(StatusField field) { return status.fields[static_cast<size_t>(field)]; }

int SetStatusField(StatusField field, int value) {
  const int earlier = std::exchange(status.fields[static_cast<size_t>(field)], value);
  if (value != earlier) RefreshStatusLine();
  return earlier;
}

StatusMode SetStatusLineMode(StatusMode mode, std::string_view text) {
  const StatusMode earlier = std::exchange(status.mode, mode);
  status.message = text;
  if (mode == StatusMode::CommandLine || earlier == StatusMode::CommandLine)
    ShowCommandLine(mode == StatusMode::CommandLine);
  // A script's statements follow each other far faster than anybody reads; the idle step shows the latest.
  if (mode != StatusMode::Statement) RefreshStatusLine();
  return earlier;
}

StatusMode GetStatusLineMode() { return status.mode; }

std::string GetStatusMessageText() { return status.message; }

void ShowStatusHint(std::optional<std::string> hint) {
  // An embedded session's menus are in the container's menu bar, so their hints go to its status bar too.
  if (App().mode.Has(AppMode::ShownInPlace)) Automation().DocSetContainerStatusText(hint.value_or(std::string{}));
  status.hint = std::move(hint);
  RefreshStatusLine();
}

void RefreshStatusLine() {
  if (!status.bar) return;
  const Cursor& cursor = Engine().screen.PageCursor();
  ShowPane(kMessagePane, MessageText());
  ShowPane(kCursorPane, base::Format("%d, %d", cursor.row + 1, cursor.column + 1));
  ShowPane(kTypePane, GetSettingString(SettingId::TerminalType));
  ShowPane(kTimePane, ConnectTimeText());
  ShowPane(kIndicatorPane, IndicatorText());
}

void ShowStatusLineDialog() { StatisticsDialog().Run(); }

}  // namespace terminal
