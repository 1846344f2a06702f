// The terminal type, with the keyboard and the modes that go with it, and the size of the screen.
#include "terminal/common/app_state.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/connect/connection/connection_items.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/host_data.h"
#include "terminal/engine/window/selection.h"
#include "terminal/input/model/key_map.h"
#include "terminal/settings/apply/change.h"

namespace terminal {
namespace {

using Id = SettingId;

// These row counts hold for the Ansi and Wyse families alone; every other family takes the default
// of DisplayRows.
constexpr int kAnsiRows = 25;
constexpr int kWyseRows = 24;
constexpr int kAnsiClassCode = 3;

// These return to their defaults whenever the terminal's keyboard changes.
constexpr SettingId kKeyboardLanguageSettings[] = {Id::DisplayColumns,
                                                   Id::MultiplePageTerminal,
                                                   Id::LocalEcho,
                                                   Id::UseNrc,
                                                   Id::NationalReplacementSet,
                                                   Id::DisplayMemoryBlocks,
                                                   Id::ShowControlCharacters,
                                                   Id::AutoLineFeed,
                                                   Id::InverseVideo,
                                                   Id::KeyboardLocked,
                                                   Id::UserDefinedKeysLocked,
                                                   Id::UserFeaturesLocked,
                                                   Id::KeypadMode,
                                                   Id::CursorKeyMode,
                                                   Id::CapsLock,
                                                   Id::AutoRepeat,
                                                   Id::MarginBell,
                                                   Id::Bell,
                                                   Id::BreakEnabled,
                                                   Id::AnswerbackConcealed,
                                                   Id::CursorShape,
                                                   Id::CursorVisible,
                                                   Id::VerticalCoupling,
                                                   Id::HorizontalCoupling,
                                                   Id::PageCoupling,
                                                   Id::LinesPerScreen,
                                                   Id::AnsiShowControls,
                                                   Id::WyseLineDrawing,
                                                   Id::AutoScroll,
                                                   Id::WyseLocalEdit,
                                                   Id::RecognizeDel,
                                                   Id::ReceivedCr,
                                                   Id::WyseWriteProtect,
                                                   Id::WyseProtectMode,
                                                   Id::WyseBlockTerminator,
                                                   Id::WyseEnterKey,
                                                   Id::WyseReturnKey,
                                                   Id::WyseStatusLineDisplay,
                                                   Id::WysePrimaryCharset,
                                                   Id::WyseSecondaryCharset,
                                                   Id::Online};

// Folds the VT220 and VT300 types into the VT400 type of the same control width and passes every
// other type through. Old and new value both go through it, so a change from VT300-7 to VT400-7
// compares as no change at all.
TerminalType StoredType(TerminalType type) {
  if (type == TerminalType::Vt220Seven || type == TerminalType::Vt300Seven) return TerminalType::Vt400Seven;
  return type == TerminalType::Vt220Eight || type == TerminalType::Vt300Eight ? TerminalType::Vt400Eight : type;
}

// Writes the modes that follow from the family alone. For the Ansi family that means no transmit
// pacing but XON/XOFF, 25 rows, wrapping at the line end, colour and PC-437. None of the settings
// written here may also stand in kKeyboardLanguageSettings, because SelectKeyboard resets that
// list afterwards and the family's value would be lost.
void StoreFamilyModes(const SettingChange& change, TerminalType type) {
  const TerminalFamily family = FamilyOf(type);
  const bool vt = family == TerminalFamily::Vt;
  const bool wyse = family == TerminalFamily::Wyse;
  const bool dataGeneral = family == TerminalFamily::DataGeneral;
  const bool pcLike = family == TerminalFamily::Ansi || family == TerminalFamily::Adds;
  change.Store(Id::TransmitPacing, vt || wyse);
  // Wyse and Data General leave TransmitXonXoff as it was; VT switches it off, Ansi and ADDS
  // switch it on.
  if (vt || pcLike) change.Store(Id::TransmitXonXoff, pcLike);
  change.Store(Id::DisplayRows, family == TerminalFamily::Ansi ? kAnsiRows
                                : wyse                         ? kWyseRows
                                                               : GetSettingDefault(Id::DisplayRows));
  // Outside the VT family wrapping is forced on; a VT takes the default, whatever was set before.
  change.Store(Id::EndOfLineWrap, !vt || GetSettingDefault(Id::EndOfLineWrap));
  change.Store(Id::VtBackspaceSends, pcLike || wyse || GetSettingDefault(Id::VtBackspaceSends));
  change.Store(Id::UseAnsiColor, family == TerminalFamily::Ansi);
  if (!wyse) change.StoreDefault(Id::HostStatusLine);
  if (wyse || family == TerminalFamily::Adds) {
    change.Store(Id::WyseAttributeMode,
                 type == TerminalType::Wyse60 ? WyseAttributeMode::Character : WyseAttributeMode::Page);
    // The stops cleared here are given back by GiveUsualTabStops later in SelectKeyboard.
    Engine().tabs.ClearAll();
  }
  change.Store(Id::HostCharacterSet, vt            ? HostCharacterSet::DecSupplemental
                                     : dataGeneral ? HostCharacterSet::DgInternational
                                                   : HostCharacterSet::Pc437);
  change.StoreText(Id::TerminalKeyboardName, wyse ? "kbwyust" : "kbvtust");
}

// Runs in a session only, when the new type does not share the old one's keyboard. The settings
// come first and the engine last, so that the key map, the tab stops and the display pages are
// rebuilt from the new values.
void SelectKeyboard(const SettingChange& change, TerminalType type) {
  StoreFamilyModes(change, type);
  Engine().functionKeys.InitFunctionKeyStrings();
  // This is why LOCAL-ECHO YES survives a change from VT400-7 to VT102 but is NO again after a
  // change to WYSE60.
  for (const SettingId id : kKeyboardLanguageSettings)
    ResetSettingToDefault(id, change.record, DefaultSet::BuiltIn, change.flags);
  ReloadKeyMapTable();
  Engine().Synchronize();
  Engine().GiveUsualTabStops();
  Engine().ReinitializeDisplayPages();
  Engine().ResetSavedCursors();
}

// Eight-bit controls would collide with the characters of these sets.
bool NeedsSevenBitControls(const SettingsRecord& record) {
  const auto set = record.As<CharsetCode>(Id::PreferredSupplementalSet);
  const WinCharset charset = CharsetCodeToWinCharset(set);
  // Shift-JIS and Big5 have lead bytes between 0x80 and 0x9F, where the eight-bit controls lie:
  // 0x9B, for example, starts a Shift-JIS character but is also the control CSI.
  return UsesC1Area(set) || charset == WinCharset::ShiftJis || charset == WinCharset::Big5;
}

// Coming from a VT102, only the character set and the cursor are put right, on the record and so
// outside a session too. Coming from any other type, the engine is soft reset instead, which needs
// a session.
void EnterVt52(const SettingChange& change, TerminalType old) {
  if (old != TerminalType::Vt102) return change.InSession() ? Engine().SoftTerminalReset() : void();
  change.Store(Id::G0, change.record.IsOn(Id::NationalSetActive) ? CharsetCode::National : CharsetCode::Ascii);
  change.Store(Id::GL, Id::G0);
  change.Store(Id::CursorVisible, true);
}

// The record is brought in step first; the engine, the connection and the status line are touched
// only in a session. A type outside the DEC class has just itself stored.
void ApplyTerminalClass(const SettingChange& change) {
  const TerminalType old = StoredType(TerminalType{change.oldValue});
  TerminalType type = StoredType(TerminalType{change.value});
  // The folded type replaces the one asked for, so VT300-7 reads back as VT400-7.
  change.StoreAlone(Id::TerminalType, type);
  if (!change.InDecClass()) {
    if (change.InSession()) Shell().SetStatusLineMode(StatusMode::Normal, {});
    return;
  }
  // Types of a family share one keyboard, except for Wyse, where each type counts as its own.
  // Setting the same type again therefore resets nothing, while going from one Wyse type to
  // another does.
  const bool sharesKeyboard =
      FamilyOf(type) == FamilyOf(old) && (FamilyOf(type) != TerminalFamily::Wyse || type == old);
  if (change.InSession() && !sharesKeyboard) SelectKeyboard(change, type);
  change.StoreAlone(Id::AddsViewpoint, type == TerminalType::AddsVp2);
  change.Store(Id::AnsiScreenColor, AnsiScreenColor::Black);
  // Works on the folded type, so a request for VT220-8 with a Shift-JIS supplemental set ends as
  // VT400-7. It has to precede UpdateSevenBit, which is to see the final type.
  if (type == TerminalType::Vt400Eight && NeedsSevenBitControls(change.record)) {
    change.StoreAlone(Id::TerminalType, type = TerminalType::Vt400Seven);
  }
  if (change.InSession()) Engine().Synchronize();
  // The new emulation shows control characters only once it is told so again.
  if (change.record.IsOn(Id::ShowControlCharacters)) {
    change.Store(Id::ShowControlCharacters, false);
    change.Store(Id::ShowControlCharacters, true);
  }
  if (type == TerminalType::Vt52) EnterVt52(change, old);
  UpdateSevenBit(change);
  if (!change.InSession()) return;
  ApplyConnectionSettingChange(change.id);
  Shell().SetStatusLineMode(StatusMode::Normal, {});
}

// Codes up to 1 double as the value of InhibitHandshake. Code 3 takes a VT to SCO-ANSI, and any
// other code takes an Ansi terminal back to VT400-7; the remaining families keep their type.
void ApplyClassCode(const SettingChange& change) {
  if (change.value <= 1) change.Store(Id::InhibitHandshake, change.value);
  const bool wantsAnsi = change.value == kAnsiClassCode;
  if (wantsAnsi && Engine().Family() == TerminalFamily::Vt) SetSetting(Id::TerminalType, TerminalType::ScoAnsi);
  if (!wantsAnsi && Engine().Family() == TerminalFamily::Ansi) SetSetting(Id::TerminalType, TerminalType::Vt400Seven);
}

// Without a selection the hold is left alone, so that a screen held for another reason stays held.
void ReleaseSelection() {
  if (!IsSettingOn(Id::HaveSelection)) return;
  CancelSelection();
  SetScreenHold(false);
}

void ApplyScreenRows(const SettingChange& change) {
  ReleaseSelection();
  // The limit is written to the record but not to change.value, so the rows are read back from the
  // record below. A request for 200 rows ends as 172 in the record, in the margins and in
  // MaxUserRows if that was smaller.
  if (change.value > kMaximumRows) change.StoreAlone(Id::DisplayRows, kMaximumRows);
  const int rows = change.record.Number(Id::DisplayRows);
  if (change.record.Number(Id::MaxUserRows) < rows) change.Store(Id::MaxUserRows, rows);
  // The maxima move before the margins are stored: when a screen grows from 24 to 50 rows, a
  // bottom margin of 50 would lie above a maximum still at 24.
  GetSettingItem(Id::TopMargin).maximum = GetSettingItem(Id::BottomMargin).maximum = rows;
  // The scrolling margins take in the whole new screen.
  change.Store(Id::TopMargin, 1);
  change.Store(Id::LeftMargin, 1);
  change.Store(Id::BottomMargin, rows);
  change.Store(Id::RightMargin, change.record.Number(Id::DisplayColumns));
  SendWindowSize();
}

void ApplyScreenColumns(const SettingChange& change) {
  ReleaseSelection();
  Engine().Synchronize();
  // Other families, and a Wyse without WidthChangeClear, keep their display pages when the width
  // changes.
  if (Engine().Family() == TerminalFamily::Wyse && IsSettingOn(Id::WidthChangeClear))
    Engine().ReinitializeDisplayPages();
  // The printer follows the screen's width, so 132 columns on the screen give 132 on the printer,
  // replacing a width set for it before. While an older file is loading, the printer's own width
  // stays.
  if (!App().state.Has(AppState::OlderFileLoading)) change.Store(Id::PrinterColumns, change.value);
  SendWindowSize();
}

// Reached only in a session, so these handlers may use the engine and the live settings without
// asking again.
void ApplyToSession(const SettingChange& change) {
  switch (change.id) {
    case Id::TerminalClassCode:
      return ApplyClassCode(change);
    case Id::DisplayRows:
      return ApplyScreenRows(change);
    case Id::DisplayColumns:
      return ApplyScreenColumns(change);
    case Id::HostStatusLine:
      if (HostStatusLine{change.value} != HostStatusLine::HostWritable) change.Store(Id::StatusLineActive, false);
      break;
    case Id::InsertMode:
    case Id::WyseProtectMode:
      return UpdateSlowOutput();
    // Either way the character delay is overwritten: with 6 when limiting goes on, with 0 when it
    // goes off.
    case Id::TransmitRateLimiting: {
      constexpr int kLimitedCharacterDelay = 6;
      return change.Store(Id::CharacterDelay, change.IsOn() ? kLimitedCharacterDelay : 0);
    }
    default:
      break;
  }
}

}  // namespace

// The cases named here work on the record in hand, even outside a session; whatever falls to the
// default needs a session.
void ApplyTerminalChange(const SettingChange& change) {
  switch (change.id) {
    case Id::TerminalType:
      return ApplyTerminalClass(change);
    case Id::AddsViewpoint:
      if (change.IsOn()) change.Store(Id::TerminalType, TerminalType::AddsVp2);
      break;
    case Id::TerminalId:
      if (!change.InDecClass()) return;
      return change.StoreText(Id::TerminalIdName, GetSettingText(NameForm::Script, change.id, change.value));
    case Id::CursorBlink:
      return change.Store(Id::WindowsTimer, true);
    case Id::HostTriggerCharacter:
      return change.Store(Id::HostPrompt, change.IsOn());
    case Id::RealSound:
      // Whatever value is set, the setting ends as off.
      return change.Store(Id::RealSound, false);
    case Id::LeftMargin:
      // Without the split mode the left margin can only be 1; a margin of 10 is put back at once.
      if (!change.record.IsOn(Id::VerticalSplitMode)) change.Store(Id::LeftMargin, 1);
      break;
    case Id::HoldScreen:
      // Without flow control the host could not be made to wait.
      if (change.IsOn() && GetSetting(Id::ReceivePacing) == 0) change.StoreAlone(Id::HoldScreen, false);
      break;
    case Id::HotspotText:
      return change.Store(Id::HotspotLength, change.value);
    default:
      if (change.InSession()) ApplyToSession(change);
  }
}

}  // namespace terminal
