// The soft and the hard reset, and the clearing commands.
#include "terminal/engine/emulator.h"

namespace terminal {
namespace {

// CursorVisible is missing here because ResetDecModes turns it on.
constexpr SettingId kOffAfterDecReset[] = {
    SettingId::StatusLineActive, SettingId::CursorKeyMode, SettingId::InsertMode,      SettingId::KeyboardLocked,
    SettingId::KeypadMode,       SettingId::OriginMode,    SettingId::SuspendDatacomm, SettingId::VerticalSplitMode};

// The modes that only the host sets, and that no saved setup holds.
constexpr SettingId kOffAfterHardReset[] = {SettingId::AttributeChangeExtent, SettingId::AnsiShowControls,
                                            SettingId::PrinterMode, SettingId::WyseBlockMode, SettingId::WyseLocalEdit};

}  // namespace

// Must have run before a hard reset, which reads the snapshot without asking whether there is one.
// The tab stops are kept apart because they are not part of the settings record.
void Emulator::SnapshotTerminalState() {
  snapshot_ = std::make_unique<SettingsRecord>(CurrentSettings());
  snapshotTabs_ = tabs;
}

// With withFamily the terminal type may change back to another family; without it, such a snapshot
// is left unused.
void Emulator::RestoreSnapshot(bool withFamily) {
  const auto savedType = static_cast<TerminalType>(snapshot_->Number(SettingId::TerminalType));
  if (!withFamily && FamilyOf(savedType) != Family()) return;  // the saved values suit another terminal
  for (const SettingId id : SettingOrder()) {
    if (!GetSettingItem(id).flags.Has(SettingFlag::HardReset)) continue;
    // The values go in quietly one by one, and the single Synchronize below applies them together.
    CopySetting(id, CurrentSettings(), *snapshot_, StoreFlag::Unmarked | StoreFlag::Quiet);
  }
  tabs = snapshotTabs_;
  Synchronize();
}

// The soft reset runs on the emulation in use, before the snapshot may bring in another one. The
// pages are cleared last, under the restored settings.
void Emulator::HardTerminalReset(bool byUser) {
  for (const SettingId id : kOffAfterHardReset) Set(id, 0);
  if (!IsSettingOn(SettingId::PreserveNrc)) Set(SettingId::UseNrc, false);
  SoftTerminalReset();
  RestoreSnapshot(byUser);
  softFont.ClearSoftFonts();
  GiveUsualTabStops();
  userKeys = {};
  labels = {};
  // Emulations that are not in use keep their state for their next turn, so they are reset too.
  for (const auto& emulation : emulations_) {
    if (emulation) emulation->HardReset();
  }
  ReinitializeDisplayPages();
}

void Emulation::SoftReset() {
  terminal.ResetDecModes();
  Reset();
}

void Emulator::SoftTerminalReset() {
  // A sequence cut off by the reset must not swallow the bytes that follow.
  ParserToGround();
  emulation_->SoftReset();
  Synchronize();
}

void Emulator::ResetDecModes() {
  // This also leaves the status line, which has to happen before PublishMargins, since that does
  // nothing while the status line is active.
  for (const SettingId id : kOffAfterDecReset) Set(id, false);
  Set(SettingId::CursorVisible, true);
  screen.ResetMargins();
  PublishMargins();
  ResetSavedCursors();
  // The next switch to the other display then starts from an initial cursor instead of an old one.
  otherDisplay_.reset();
  ResetRendition();
  ResetCharsetDesignations();
}

void Emulator::ResetRendition() {
  colors.Reset(static_cast<uint8_t>(seen_.screenColor));
  if (colors.ansi) hooks.ResetAnsiPalette();
  SetRendition({0, colors.normal});
}

// Unlike ResetRendition, this keeps the flags and changes the colours alone.
void Emulator::ResetAnsiColors() {
  colors.Reset(static_cast<uint8_t>(seen_.screenColor));
  SetRendition({rendition_.flags, colors.normal});
}

void Emulator::ReinitializeDisplayPages() {
  // The page must be the active display before its margins are published and its rendition and
  // character sets reset.
  Set(SettingId::StatusLineActive, false);
  Synchronize();
  screen.ClearAll();
  PublishMargins();
  ResetSavedCursors();
  otherDisplay_.reset();
  SetRendition({0, colors.normal});
  ResetCharsetDesignations();
  view.TrackCursorInView();
}

void Emulator::GiveUsualTabStops() {
  // Hosts of these families count on the stops of a terminal just switched on; Wyse and ADDS hosts set their own.
  const bool expected = Family() == TerminalFamily::Vt || Family() == TerminalFamily::Ansi;
  // Stops that the snapshot brought back are left alone; an empty set is the one case that is
  // replaced.
  if (expected && tabs.IsEmpty()) tabs = {};
}

void Emulator::HomeCursorAndRefresh() {
  screen.ClearPage();
  screen.Address(0, 0);
  view.TrackCursorInView();
}

}  // namespace terminal
