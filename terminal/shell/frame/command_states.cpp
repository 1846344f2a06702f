#include "terminal/shell/frame/command_states.h"

#include "terminal/common/settings/settings.h"
#include "terminal/common/text.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/input/executor.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/shell/frame/status_line.h"

namespace terminal {
namespace {

using enum CommandId;

constexpr std::pair<CommandId, SettingId> kSettingSwitches[] = {
    {TerminalOnline, SettingId::Online},
    {ToggleToolbar, SettingId::ShowToolbar},
    {ToggleTerminalKeyboard, SettingId::ShowTerminalKeyboard},
    {ToggleTrace, SettingId::EventTrace},
    {TogglePrinterLogging, SettingId::PrinterLogging},
    {ToggleAutoPrint, SettingId::PrinterLogging},
    {VtHoldScreen, SettingId::HoldScreen},
};

bool HasSomethingToDo(CommandId id) {
  const bool recording = GetStatusField(StatusField::Recording) != 0;
  switch (id) {
    case EditCopy:
    case EditCopyTable:
      return IsSettingOn(SettingId::HaveSelection);
    case ConnectionClose:
    case ConnectionSuspend:
    case VtBreak:
      return IsConnected();
    case StopScript:
      return Scripts().IsScriptRunning();
    case ScriptEditor:
      return Scripts().IsScriptWindowVisible();
    case StartRecordingScript:
      return !recording;
    case PauseRecordingScript:
    case StopRecordingScript:
      return recording;
    case FileClosePrinter:
      return IsSettingOn(SettingId::PrinterOpen) || IsSettingOn(SettingId::ToDisk);
    case FileExit:
      return !IsSettingOn(SettingId::DisableExit);
    default:
      return true;
  }
}

}  // namespace

bool IsCommandOffered(CommandId id) {
  return IsCommandAvailable(id) && FindCommandDescriptor(id).enabled && HasSomethingToDo(id);
}

bool IsCommandChecked(CommandId id) {
  for (const auto& [command, setting] : kSettingSwitches) {
    if (command == id) return IsSettingOn(setting);
  }
  if (id == ToggleConnection) return IsConnected();
  if (id == PauseRecordingScript) return GetStatusField(StatusField::Recording) == kRecordingPaused;
  return id == HelpModeToggle && IsHelpMode();
}

void RunChosenAction(const KeyAction& action, const std::string& name) {
  if (!IsHelpMode() || action.Command() == HelpModeToggle) return ExecuteAction(action);
  ToggleHelpMode();
  ShowHelpKeyword(StripAmpersands(name));
}

std::vector<vcom::PortHandle> SuspendedPorts() {
  std::vector<vcom::PortHandle> ports = vcom::ListPorts();
  std::erase_if(ports, vcom::IsPortAttached);
  return ports;
}

bool MayCloseNow() {
  const auto protocol = GetSettingAs<TransferProtocol>(SettingId::TransferProtocol);
  const bool transferring = App().state.Has(AppState::Transfer) &&
                            (protocol == TransferProtocol::Zyv || protocol == TransferProtocol::Zmodem);
  return !IsSettingOn(SettingId::DisableExit) && FindCommandDescriptor(FileExit).switchedOn &&
         !App().state.Has(AppState::CommandsLocked) && !transferring;
}

void UpdateSystemMenuClose() {
  const HWND top = GetTopLevelWindow();
  if (top) EnableMenuItem(GetSystemMenu(top, FALSE), SC_CLOSE, MayCloseNow() ? MF_ENABLED : MF_GRAYED);
}

}  // namespace terminal
