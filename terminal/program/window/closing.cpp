/*
 * Decides whether the program may end, and puts the session away once it may. RequestExit normally
 * just marks the close as pending; the main loop then posts WM_CLOSE, and MayClose stops scripts,
 * settles unsaved changes and gives the final word. Windows' own shutdown takes the shorter way
 * through MayEndSession, which has to answer at once. The calls are tied together by closePending,
 * closeRequested and the Closing state in App().
 */
#include "terminal/program/window/closing.h"

#include "terminal/common/automation_hooks.h"
#include "terminal/common/periphery_hooks.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connection/connect_commands.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/library_transfer/transfer_services.h"
#include "terminal/input/keyboard.h"
#include "terminal/input/keymap/keyboard_window.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/help.h"
#include "terminal/services/messages.h"
#include "terminal/settings/documents/document_commands.h"
#include "terminal/shell/frame/command_states.h"
#include "terminal/shell/frame/session_table.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal {
namespace {

bool ConfirmExit() {
  const bool connected = !vcom::ListPorts().empty();
  const bool logging = IsSettingOn(SettingId::PrinterLogging) || IsSettingOn(SettingId::ToDisk);
  if ((!connected && !logging) || !App().askBeforeClosing || !IsSettingOn(SettingId::ConfirmExit)) return true;
  // Past the test above at least one of the two is true, so without logging there must be a
  // connection.
  const UINT question = !logging ? IDS_EXIT_CONNECTED : connected ? IDS_EXIT_CONNECTED_AND_LOGGING : IDS_EXIT_LOGGING;
  return ShowMessage(question, Question(Buttons::OkCancel)) == Answer::Ok;
}

bool SettleChanges() {
  // Nobody is there to answer for a window that has never been shown.
  const bool silent = App().state.HasAny(AppState::Abandoning | AppState::Closing) || !IsWindowVisible(MainWindow());
  if (silent || !FindCommandDescriptor(CommandId::FileSave).switchedOn || !AnySettingsModified()) return true;
  const auto policy = GetSettingAs<SaveChanges>(SettingId::SaveChanges);
  // A false result keeps the window open. Never drops the changes, and Always closes only if
  // SaveDocument succeeds.
  return policy == SaveChanges::Never || (policy == SaveChanges::Always ? SaveDocument() : AskSaveChanges());
}

}  // namespace

// ExitAtOnce skips ConfirmExit, and the Closing state it sets also silences SettleChanges. With
// DisableExit on, the other exit commands end just the connection.
void RequestExit(CommandId command) {
  if (command == CommandId::ExitAtOnce) {
    App().state.Set(AppState::Closing);
  } else if (IsSettingOn(SettingId::DisableExit)) {
    RequestDisconnect(true);
  } else if (ConfirmExit()) {
    App().closePending = true;
  }
}

bool MayClose() {
  const bool ordered = App().closePending || App().closeRequested || App().state.Has(AppState::Closing);
  // A close nobody has ordered yet, such as a click on the close box, is refused and turned into a
  // FileExit. If that is confirmed, WM_CLOSE comes again from the main loop.
  if (!ordered) {
    MayCloseNow() ? RequestExit(CommandId::FileExit) : Shell().TerminalBeep();
    if (App().closePending) Scripts().StopAllScripts();
    return false;
  }
  // The close is asked for again once whatever runs has come to its end.
  App().closeRequested = false;
  if (Scripts().IsScriptRunning() || App().state.Has(AppState::Transfer)) {
    App().closePending = true;
    Scripts().StopAllScripts();
    return false;
  }
  App().closePending = false;
  // While the questions below are open, idle work may run. With closeRequested true it posts no
  // second WM_CLOSE.
  const base::ScopedValue asking(App().closeRequested, true);
  const bool engineAgrees = !Scripts().MayCloseBasicEngine || Scripts().MayCloseBasicEngine();
  if (engineAgrees && (!Scripts().PrepareToClose || Scripts().PrepareToClose()) && SettleChanges()) return true;
  // The exit was refused. If Closing stayed set, the main loop would go on asking for the close.
  App().state.Clear(AppState::Closing);
  App().endSession = false;
  return false;
}

bool MayEndSession() {
  if (Scripts().MayEndWindowsSession && !Scripts().MayEndWindowsSession()) return false;
  return MayCloseNow() && ConfirmExit() && SettleChanges();
}

void EndSession() {
  // Both are set before the steps below, so that idle work run by one of them does not post
  // another close.
  App().closeRequested = true;
  App().state.Set(AppState::Closing);
  RunDisconnectString();
  Periphery().ClosePrinterOutput(true);
  Scripts().EndEventTrace();
  Automation().DdeClientTerminateAll();
  Automation().DdeServerShutdown();
  if (Scripts().StopTransferServer) Scripts().StopTransferServer();
  // The host channel takes the connection with it, and goes last.
  for (int channel = kChannelCount - 1; channel >= kHostChannel; --channel) {
    if (IsChannelOpen(channel)) CloseChannel(channel);
  }
  ForgetTransferLogon();
  DestroyAllToolbars();
  DestroyKeyboardWindow();
  EndKeyboard();
  LeaveSessionTable();
  CloseHelp();
}

}  // namespace terminal
