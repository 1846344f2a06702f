/*
 * Turns a command id into its effect on the session. DispatchCommandKind looks at the kind in the
 * id's descriptor: the key kinds send their bytes through SendKey, and built-in commands go on to
 * RunBuiltInFunction, which tries key bytes and the numbered function keys before the handler map.
 * InstallBuiltInFunctions fills that map from kFunctions, and SetCommandHandler lets other code
 * add or replace entries. Several handlers work by issuing further commands through
 * ExecuteCommandId, so one command can lead to many. The handler map, the soft key lists and the
 * help mode flag live as long as the process and are shared by all callers.
 */
#include "terminal/input/built_in_functions.h"

#include <map>

#include "base/scope_guard.h"
#include "terminal/common/app_state.h"
#include "terminal/common/settings/modified_parts.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/connection/connect_commands.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/engine/ascii.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/bell.h"
#include "terminal/engine/window/copy.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/host_data.h"
#include "terminal/engine/window/selection.h"
#include "terminal/input/executor.h"
#include "terminal/input/input_hooks.h"
#include "terminal/input/key_output.h"
#include "terminal/input/paste.h"

namespace terminal {
namespace {

using Id = CommandId;

// The map is built at the first call, so a handler can be registered during static initialization,
// whatever the order of the source files.
std::map<CommandId, CommandHandler>& Handlers() {
  static std::map<CommandId, CommandHandler> handlers;
  return handlers;
}

// Changed in ToggleHelpMode alone, which keeps the mouse pointer and the toolbar button in step
// with it.
bool helpMode = false;

// True when the key was used up by connecting.
bool ConnectOnReturnKey() {
  // Stays set while ConnectSession runs, so a Return handled in the meantime does not start a
  // second attempt; the scoped value puts it back on leaving.
  static bool connecting = false;
  if (!IsSettingOn(SettingId::Online) || App().state.HasAny(kTransferServerStates) || connecting || IsConnected())
    return false;
  const base::ScopedValue running{connecting, true};
  ConnectSession();
  // The outcome of the attempt does not matter here: the Return that started it is never sent to
  // the host.
  return true;
}

bool SendKey(CommandId id, KeyBytes key) {
  // VtEnter counts as a Return only when its bytes go out as a line; in its other forms it is sent
  // as it is and never starts a connection.
  const bool isReturn = id == Id::Return || id == Id::DGEnter || (id == Id::VtEnter && key.way == KeyBytes::Way::Line);
  if (isReturn && ConnectOnReturnKey()) return true;
  return TransmitKeyString(key);
}

// The keys hold the screen where the connection does its own flow control; else the host gets them.
void HoldOrSendFlowControl(CommandId id) {
  const bool hold = id == Id::VtHoldScreenSet;
  if (IsSettingOn(SettingId::ReceivePacing) && !IsSettingOn(SettingId::TransmitXonXoff)) return SetScreenHold(hold);
  TransmitKeyString({{static_cast<char>(hold ? ascii::kXoff : ascii::kXon)}, KeyBytes::Way::Typed});
}

void SendKeyWithHoldState(CommandId) {
  // Taken before anything is ended, since the calls below clear the very states it reads. Escape
  // reaches the host only if neither help mode nor held host data was there to end; cancelling a
  // selection or a paste does not use the key up.
  const bool endsSomething = helpMode || IsHostDataHeld();
  if (helpMode) ToggleHelpMode();
  CancelSelection();
  CancelPaste();
  SetScreenHold(false);
  if (!endsSomething) ExecuteCommandId(Id::EscKey);
}

// A negative count sends the back key, a positive one the forward key, and zero sends nothing: -3
// gives three times back.
void SendArrowKeys(int count, CommandId back, CommandId forward) {
  for (int i = std::abs(count); i > 0; --i) ExecuteCommandId(count < 0 ? back : forward);
}

// Moves the host's cursor by sending arrow keys, rows first and then columns. From row 5, column
// 10 to row 3, column 14 it sends up twice and right four times.
void MoveCursorByArrows(int row, int column) {
  struct Arrows {
    CommandId up, down, left, right;
  };
  // In the order of the families.
  constexpr Arrows kArrows[] = {{Id::CursorUp, Id::CursorDown, Id::CursorLeft, Id::CursorRight},
                                {Id::CursorUp, Id::CursorDown, Id::CursorLeft, Id::CursorRight},
                                {Id::AddsUp, Id::AddsDown, Id::AddsLeft, Id::AddsRight},
                                {Id::WyseUp, Id::WyseDown, Id::WyseLeft, Id::WyseRight},
                                {Id::DGUp, Id::DGDown, Id::DGLeft, Id::DGRight}};
  if (Engine().screen.IsStatusLineActive()) return TerminalBeep();
  // The family's number is the index, so a new family needs its own row in kArrows at the same
  // position.
  const Arrows& arrows = kArrows[base::ToNumber(Engine().Family())];
  // A copy from before the first key, so both distances are measured from the same starting point
  // even if the cursor moves while the keys are sent.
  const Cursor cursor = Engine().screen.GetCursor();
  SendArrowKeys(row - cursor.row, arrows.up, arrows.down);
  SendArrowKeys(column - cursor.column, arrows.left, arrows.right);
}

void MouseToHostCursor(CommandId) {
  const CellPosition cell = PointToCell(LastMousePosition());
  // Counts the row from the top of the screen: with the top line at 100, cell row 103 becomes 3. A
  // row in the lines above the screen comes out negative and is ignored.
  const int row = cell.row - Engine().screen.ScreenTopLine();
  if (IsOnTerminalRows(LastMousePosition()) && row >= 0 && row < Engine().screen.PageRows())
    MoveCursorByArrows(row, cell.column);
}

void SendWordAtMouse(CommandId id) {
  const std::string word = WordAt(LastMousePosition());
  TypeText(word);
  // Without a word under the mouse no Return is sent either, so a click on blank space does not
  // submit an empty line.
  if (id == Id::MouseSendWordCR && !word.empty()) ExecuteCommandId(Id::Return);
}

void DoEditCommand(CommandId id) {
  const CopyForm form = id == Id::EditCopy        ? CopyForm::RichText
                        : id == Id::EditCopyTable ? CopyForm::Table
                                                  : CopyForm::PlainText;
  // A failed copy ends the command here, so CopyAndPaste does not paste what the clipboard held
  // before.
  if (id != Id::EditPaste && !CopySelection(form)) return TerminalBeep();
  if (id == Id::EditPaste || id == Id::CopyAndPaste) PasteClipboard();
}

void Clear(CommandId id) {
  CancelSelection();
  id == Id::EditClearAll ? Engine().ReinitializeDisplayPages() : Engine().HomeCursorAndRefresh();
  SetScreenHold(false);
}

void ResetTerminal(CommandId id) {
  TerminalBeep();
  // The soft reset ends here with a single beep and leaves the selection and the marks of modified
  // settings alone; only the hard reset goes on.
  if (id == Id::TerminalReset) return Engine().SoftTerminalReset();
  CancelSelection();
  Engine().HardTerminalReset(true);
  // The second beep tells that the reset has ended.
  TerminalBeep();
  // Comes after the reset, so that marks set in its course are cleared as well.
  ClearSettingsModified(SettingsPart::All);
}

void ClearCommunications(CommandId) {
  InputUp().EndPrintJobOnClear();
  Engine().ParserToGround();
  // Only controller mode is taken back; another printer mode stays as the user chose it.
  if (GetSettingAs<PrinterMode>(SettingId::PrinterMode) == PrinterMode::Controller)
    SetSetting(SettingId::PrinterMode, PrinterMode::Normal);
  PendingKey().reset();
  CancelPaste();
  SetSettingOff(SettingId::KeyboardLocked);
  ResetHostInput();
}

// The setting is a template argument, so each instance is a plain function that fits the pointer
// type of kFunctions.
template <SettingId kId>
void Toggle(CommandId) {
  ToggleSetting(kId);
}

template <SettingId kId, bool kOn>
void Switch(CommandId) {
  SetSetting(kId, kOn);
}

template <int kCode>
void ScrollRows(CommandId) {
  UpdateScrollBars(kCode);
}

// The handlers get the id they run for, which lets one function serve several rows, as
// DoEditCommand does. Lambdas here must capture nothing, or they would not convert to the pointer
// type.
constexpr std::pair<CommandId, void (*)(CommandId)> kFunctions[] = {
    {Id::Nothing, [](CommandId) {}},
    {Id::MouseNothing, [](CommandId) {}},
    {Id::Cancel, SendKeyWithHoldState},
    {Id::VtHoldScreen, Toggle<SettingId::HoldScreen>},
    {Id::VtHoldScreenSet, HoldOrSendFlowControl},
    {Id::VtHoldScreenClear, HoldOrSendFlowControl},
    {Id::VtBreak,
     [](CommandId) {
       // With breaks disabled the command does nothing, yet still counts as run.
       if (IsSettingOn(SettingId::BreakEnabled)) BeginBreak();
     }},
    {Id::VtDisconnect, [](CommandId) { DropDtrLine(); }},
    {Id::VtSendAnswerback, [](CommandId) { Engine().SendAnswerback(); }},
    {Id::VtCompose, Toggle<SettingId::ComposeActive>},
    {Id::CapsLockToggle, Toggle<SettingId::CapsLock>},
    {Id::NumLockToggle, Toggle<SettingId::NumLock>},

    {Id::EditCopy, DoEditCommand},
    {Id::EditCopyTable, DoEditCommand},
    {Id::CopyPlainText, DoEditCommand},
    {Id::CopyAndPaste, DoEditCommand},
    {Id::EditPaste, DoEditCommand},
    {Id::EditSelectAll, [](CommandId) { SelectAllPage(); }},
    {Id::EditSelectDisplay, [](CommandId) { SelectAllVisible(); }},
    {Id::EditClearDisplay, Clear},
    {Id::EditClearAll, Clear},

    {Id::ScrollUp, ScrollRows<SB_LINEUP>},
    {Id::ScrollDown, ScrollRows<SB_LINEDOWN>},
    {Id::PrevPage, ScrollRows<SB_PAGEUP>},
    {Id::NextPage, ScrollRows<SB_PAGEDOWN>},
    {Id::HomeUp, ScrollRows<SB_TOP>},
    {Id::ScrollToTop, ScrollRows<SB_TOP>},
    {Id::HomeDown, ScrollRows<SB_BOTTOM>},
    {Id::ScrollToBottom, ScrollRows<SB_BOTTOM>},
    {Id::ScrollLeft, [](CommandId) { ScrollTerminalView(SB_LINELEFT); }},
    {Id::ScrollRight, [](CommandId) { ScrollTerminalView(SB_LINERIGHT); }},
    {Id::TerminalNextPage, [](CommandId) { ShowDisplayPage(Engine().view.Page() + 1); }},
    {Id::TerminalPreviousPage, [](CommandId) { ShowDisplayPage(Engine().view.Page() - 1); }},
    {Id::Repaint, [](CommandId) { InvalidateTerminal(); }},

    {Id::MouseSelect, [](CommandId) { TrackMouseSelection(LastMousePosition(), false, false); }},
    {Id::MouseColumnSelect, [](CommandId) { TrackMouseSelection(LastMousePosition(), false, true); }},
    {Id::MouseExtendSelection, [](CommandId) { TrackMouseSelection(LastMousePosition(), true, false); }},
    {Id::MouseSelectWord, [](CommandId) { SelectWordAtCursor(LastMousePosition()); }},
    {Id::MousePositionCursor, MouseToHostCursor},
    {Id::MousePositionHostCursor, MouseToHostCursor},
    {Id::MouseSendWord, SendWordAtMouse},
    {Id::MouseSendWordCR, SendWordAtMouse},

    {Id::TerminalReset, ResetTerminal},
    {Id::TerminalRecallLastSetup, ResetTerminal},
    {Id::ClearCommunications, ClearCommunications},
    {Id::HelpModeToggle, [](CommandId) { ToggleHelpMode(); }},
    {Id::TerminalOnline, Toggle<SettingId::Online>},
    {Id::ToggleAutoPrint, Toggle<SettingId::PrinterLogging>},
    {Id::TogglePrinterLogging, Toggle<SettingId::PrinterLogging>},
    {Id::ToggleMultiplePages, Toggle<SettingId::MultiplePageTerminal>},
    {Id::ToggleTerminalKeyboard, Toggle<SettingId::ShowTerminalKeyboard>},
    {Id::ShowTerminalKeyboard, Switch<SettingId::ShowTerminalKeyboard, true>},
    {Id::HideTerminalKeyboard, Switch<SettingId::ShowTerminalKeyboard, false>},
    {Id::ToggleToolbar, Toggle<SettingId::ShowToolbar>},
    {Id::ShowToolbar, Switch<SettingId::ShowToolbar, true>},
    {Id::HideToolbar, Switch<SettingId::ShowToolbar, false>},
};

}  // namespace

void SetCommandHandler(CommandId id, CommandHandler handler) { Handlers()[id] = std::move(handler); }

void SetCommandHandler(CommandId first, CommandId last, const CommandHandler& handler) {
  // Both ends are included, and each id gets its own copy of the handler.
  for (CommandId id = first; id <= last; id = id + 1) SetCommandHandler(id, handler);
}

std::array<KeyAction, 8>& SoftKeys() {
  static std::array<KeyAction, 8> keys;
  return keys;
}

void InstallBuiltInFunctions() {
  // try_emplace keeps an entry that is already there, so a handler set before this call wins over
  // the table's.
  for (const auto& [id, function] : kFunctions) Handlers().try_emplace(id, function);
  // Unlike the table, this replaces earlier handlers. The list is looked up when the key is
  // pressed, so changes to SoftKeys take effect without installing again; SoftKey1 runs entry 0.
  SetCommandHandler(Id::SoftKey1, Id::SoftKey8, [](CommandId id) { RunActionList(SoftKeys()[id - Id::SoftKey1]); });
}

// Returns whether the command was carried out. The order of the tests matters: a handler
// registered for an id that has key bytes, or that lies in one of the ranges below, is not reached
// from here.
bool RunBuiltInFunction(CommandId id) {
  if (const auto key = BytesOfKey(id)) return SendKey(id, *key);
  if (id >= Id::VtUdk6 && id <= Id::VtUdk20) return SendUserDefinedKey(id - Id::VtUdk6);
  if (id >= Id::WyseF1 && id <= Id::WyseF16) return SendFunctionKeyString(id - Id::WyseF1);
  // The shifted keys follow the plain ones in the same numbering, so WyseShiftF1 is number
  // kKeysPerBank.
  if (id >= Id::WyseShiftF1 && id <= Id::WyseShiftF16)
    return SendFunctionKeyString(FunctionKeyStrings::kKeysPerBank + (id - Id::WyseShiftF1));

  const auto handler = Handlers().find(id);
  if (handler == Handlers().end()) {
    // Through the shell's hook, which every layer's refusals take.
    Shell().TerminalBeep();
    return false;
  }
  // True is returned whatever the handler did, even if it only beeped. The engine is synchronized
  // after handlers alone; the key paths above return without it.
  handler->second(id);
  Engine().Synchronize();
  return true;
}

bool DispatchCommandKind(CommandId id) {
  switch (FindCommandDescriptor(id).traits.kind) {
    case CommandKind::KeyString:
    case CommandKind::LineString:
    case CommandKind::WyseEditKey: {
      const auto key = BytesOfKey(id);
      // A key command without bytes fails silently here, with no beep and no search of the handler
      // map.
      return key && SendKey(id, *key);
    }
    case CommandKind::BuiltIn:
      break;
  }
  return RunBuiltInFunction(id);
}

bool IsHelpMode() { return helpMode; }

void ToggleHelpMode() {
  helpMode = !helpMode;
  SetCursor(LoadCursorA(nullptr, helpMode ? IDC_HELP : IDC_ARROW));
  Shell().SetToggleButton(ToggleButton::HelpPointer, helpMode);
}

}  // namespace terminal
