// How the terminal follows the settings.
#include <algorithm>

#include "base/scope_guard.h"
#include "terminal/common/app_state.h"
#include "terminal/common/session_state.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/families/adds.h"
#include "terminal/engine/families/data_general.h"
#include "terminal/engine/families/pc_ansi.h"
#include "terminal/engine/families/vt52.h"
#include "terminal/engine/families/wyse.h"
#include "terminal/engine/vt/vt_emulation.h"

namespace terminal {
namespace {

// Smaller values in the settings are raised to these when they are read, without being written
// back.
constexpr int kMinimumRows = 24;
constexpr int kMinimumColumns = 80;
constexpr int kWysePages = 6;
// The lines that the pages share.
constexpr int kPageMemoryLines = kMaximumPages * kMinimumRows;

// The index is the slot number, so the order must stay G0 to G3.
constexpr SettingId kSlotSettings[kCharsetSlots] = {SettingId::G0, SettingId::G1, SettingId::G2, SettingId::G3};

// GL and GR hold the number of the slot's own setting.
int SlotNamedBy(SettingId half) {
  // GL holding the number of G2 gives slot 2. The clamp turns a stray value into a valid index.
  return std::clamp(GetSetting(half) - static_cast<int>(SettingId::G0), 0, kCharsetSlots - 1);
}

CharsetCode CodeIn(SettingId id) { return static_cast<CharsetCode>(GetSetting(id)); }

CharsetCode LocalCode() {
  // Plain ASCII as the local set is taken as Windows Latin 1.
  const CharsetCode code = CodeIn(SettingId::WindowsCharsetCode);
  return code == CharsetCode::Ascii ? CharsetCode::WindowsLatin1 : code;
}

// ApplyHostCharset treats a change between these two as a change of the preferred set, not of the
// kind of host.
bool IsLatinSupplement(CharsetCode code) {
  return code == CharsetCode::DecSupplemental || code == CharsetCode::IsoLatin1;
}

// How many scrolled lines the window may skip; 0 for any number.
int ComputeJumpScrollLines(int rows) {
  const auto speed = GetSettingAs<JumpScrollSpeed>(SettingId::JumpScrollSpeed);
  // Smooth scrolling and slow output come before the chosen speed, because both need a paint for
  // each line.
  if (IsSettingOn(SettingId::SmoothScroll) || Session().slowOutput) return 1;
  if (speed == JumpScrollSpeed::Unlimited) return 0;
  // The steps are powers of two: By1 gives 1 << 0, which is 1, and the value three above it gives
  // 8.
  return speed == JumpScrollSpeed::Page ? rows : 1 << (base::ToNumber(speed) - base::ToNumber(JumpScrollSpeed::By1));
}

template <typename Family>
Emulation* Install(std::unique_ptr<Emulation>& slot, Emulator& emulator) {
  // Made at first use and kept, so an emulation that comes back still has its earlier state.
  if (!slot) slot = std::make_unique<Family>(emulator);
  return slot.get();
}

}  // namespace

// It is no change to the user's document, and nothing for the script recorder.
void Emulator::Set(SettingId id, SettingValue value) {
  // An unchanged value costs nothing and does not synchronize, which also lets handlers set the
  // same value again without looping.
  if (GetSetting(id) == value.number) return;
  const base::ScopedValue unrecorded{Scripts().recordingSuppressed, true};
  const ScopedFlags unmarked{App().mode, AppMode::MarkingSuspended};
  PutSettingValue(id, value, CurrentSettings(), StoreFlag::Unmarked | StoreFlag::Quiet);
  // The effects are in place when Set returns, so a command may rely on them in its next step.
  Synchronize();
}

// Reads the settings into one comparable value and changes nothing. Synchronize finds out what to
// do by comparing two of these, so a value that an apply step needs must be in here, already
// clamped.
Emulator::Seen Emulator::ReadSettings() const {
  Seen now;
  now.type = GetSettingAs<TerminalType>(SettingId::TerminalType);
  const TerminalFamily family = FamilyOf(now.type);
  now.rows = std::clamp(GetSetting(SettingId::DisplayRows), kMinimumRows, kMaximumRows);
  now.columns = std::clamp(GetSetting(SettingId::DisplayColumns), kMinimumColumns, kMaximumColumns);
  const int pageLimit = family == TerminalFamily::Wyse ? kWysePages : kMaximumPages;
  // The pages share a fixed number of lines: at 48 rows there is room for half as many pages as at
  // 24. Wyse terminals have a lower limit besides.
  now.pages = IsSettingOn(SettingId::MultiplePageTerminal) ? std::min(kPageMemoryLines / now.rows, pageLimit) : 1;
  now.blocks = GetSetting(SettingId::DisplayMemoryBlocks);

  const bool hasStatusRow = family != TerminalFamily::Wyse && family != TerminalFamily::DataGeneral;
  // With no status row the value is 0, so a change to one of these families also takes the cursor
  // off the status line.
  now.statusLine = hasStatusRow ? GetSetting(SettingId::HostStatusLine) : 0;
  now.onStatusLine =
      HostStatusLine(now.statusLine) == HostStatusLine::HostWritable && IsSettingOn(SettingId::StatusLineActive);
  now.extraRows = now.statusLine != 0;
  if (family == TerminalFamily::Wyse) {
    // The limit keeps each label row a valid index into labels.lines. Two label lines and a status
    // line give 3 extra rows, of which row 2 is the status line.
    now.extraRows = std::min<int>(GetSetting(SettingId::WyseLabelLines), labels.lines.size()) +
                    IsSettingOn(SettingId::WyseStatusLineDisplay);
  }
  now.columnMargins = IsSettingOn(SettingId::VerticalSplitMode);

  now.hostCharset = GetSetting(SettingId::HostCharacterSet);
  std::ranges::transform(kSlotSettings, now.designations.slots.begin(), CodeIn);
  now.designations.left = SlotNamedBy(SettingId::GL);
  now.designations.right = SlotNamedBy(SettingId::GR);
  // The host set is read from the preferred supplemental set; ApplyHostCharset replaces it when
  // the host character set itself has changed.
  now.environment = {CodeIn(SettingId::PreferredSupplementalSet), GetSetting(SettingId::NationalReplacementSet),
                     IsSettingOn(SettingId::DoubleByteInUse), IsSettingOn(SettingId::ForceC1Controls),
                     IsSettingOn(SettingId::SevenBit)};
  now.nationalActive = IsSettingOn(SettingId::NationalSetActive);
  now.kanaInRight = IsSettingOn(SettingId::KatakanaDisplay);
  now.romanInG0 = IsSettingOn(SettingId::JisRomanG0);

  now.ansiColor = IsSettingOn(SettingId::UseAnsiColor);
  now.screenColor = GetSetting(SettingId::AnsiScreenColor);
  now.writeProtect = IsSettingOn(SettingId::WyseWriteProtect);
  now.coupling = {IsSettingOn(SettingId::VerticalCoupling), IsSettingOn(SettingId::HorizontalCoupling),
                  IsSettingOn(SettingId::PageCoupling)};
  return now;
}

// The steps store settings only internally, so that no change handler comes back here in between.
void Emulator::Synchronize() {
  // From here on seen_ holds the new state, and each step compares it with the copy in before. The
  // steps may correct seen_ where the terminal could not follow a setting.
  const Seen before = std::exchange(seen_, ReadSettings());
  // The first call has no emulation yet and counts as a change of type and of family.
  const bool typeChanged = !emulation_ || seen_.type != before.type;
  if (seen_ != before) {
    ApplyGeometry(before);
    ApplyHostCharset(before);
    ApplyColorModel(before);
    ApplyStatusLine(before);
  }
  if (typeChanged) InstallParserTables(!emulation_ || Family() != FamilyOf(before.type));
  // Runs on each call, because modes such as insert and origin are not part of Seen and would not
  // show up in the comparison. It needs an emulation, so it follows the installation.
  ApplyModes();

  // Told last, when the screen, the emulation and the modes already agree. A change in the number
  // of pages alone is not reported.
  if (seen_.rows != before.rows || seen_.columns != before.columns || seen_.extraRows != before.extraRows) {
    hooks.GeometryChanged();
  }
}

// An emulation lives on after its turn, because it may be the one that is changing the type.
void Emulator::InstallParserTables(bool newFamily) {
  // The names bind by position, so they must follow the order of the slots in emulations_.
  auto& [vt52, vt, ansi, adds, wyse, dataGeneral] = emulations_;
  switch (Family()) {
    case TerminalFamily::Vt:
      // This family has two parsers, so a change of type within it can still change the emulation.
      emulation_ = seen_.type == TerminalType::Vt52 ? Install<Vt52>(vt52, *this) : Install<VtEmulation>(vt, *this);
      break;
    case TerminalFamily::Ansi:
      emulation_ = Install<PcAnsi>(ansi, *this);
      break;
    case TerminalFamily::Adds:
      emulation_ = Install<Adds>(adds, *this);
      break;
    case TerminalFamily::Wyse:
      emulation_ = Install<Wyse>(wyse, *this);
      break;
    case TerminalFamily::DataGeneral:
      emulation_ = Install<DataGeneral>(dataGeneral, *this);
      break;
  }
  ParserToGround();
  // Within a family, the margins and the look of protected text survive a change of type; the
  // half-received input dropped above does not.
  if (!newFamily) return;
  protectedLook = 0;
  screen.ResetMargins();
  PublishMargins();
  emulation_->Reset();
}

void Emulator::ApplyGeometry(const Seen& before) {
  if (seen_.rows != before.rows || seen_.columns != before.columns || seen_.pages != before.pages) {
    screen.SetGeometry(seen_.rows, seen_.columns, seen_.pages);
    view.TrackCursorInView();
    PublishMargins();
  }
  // The block budget is applied after the geometry.
  if (seen_.blocks != before.blocks) EnsureLineBlocks();
  if (seen_.coupling != before.coupling) view.FollowCursor(seen_.coupling);
  if (seen_.columnMargins == before.columnMargins) return;
  if (seen_.columnMargins) {
    // Lines of double width do not go with column margins, so the lines of the page are made
    // single when the margins are allowed.
    screen.MakeLinesSingle(0, screen.Rows() - 1);
  } else {
    // Once the mode is off the host's column margins must not linger, neither on the screen nor in
    // the settings.
    screen.ResetColumnMargins();
    PublishMargins();
  }
}

void Emulator::EnsureLineBlocks() {
  DisplayMemory& memory = screen.Memory();
  if (!memory.SetBlockBudget(seen_.blocks)) hooks.ShowOutOfMemory();
  // What memory really holds is written back to both places. If 8 blocks are wanted and 5 are in
  // use, the setting becomes 5, and the next Synchronize sees no difference and does not try
  // again.
  seen_.blocks = std::min(memory.BlocksInUse(), DisplayMemory::kMaximumBlocks);
  SetSettingInternal(SettingId::DisplayMemoryBlocks, seen_.blocks);
}

void Emulator::PublishMargins() {
  // The settings describe the page, so they keep its margins while the status line is active.
  if (screen.IsStatusLineActive()) return;
  const CellRect margins = screen.Margins();
  // The screen counts from 0 and the settings from 1: rows 0 to 23 are stored as 1 and 24.
  SetSettingInternal(SettingId::TopMargin, margins.top + 1);
  SetSettingInternal(SettingId::BottomMargin, margins.bottom + 1);
  SetSettingInternal(SettingId::LeftMargin, margins.left + 1);
  SetSettingInternal(SettingId::RightMargin, margins.right + 1);
}

// The page and the status line each have their own cursor, rendition and character sets.
void Emulator::ApplyStatusLine(const Seen& before) {
  if (seen_.onStatusLine != before.onStatusLine) {
    // The state of the display being left must be captured before the screen switches. The first
    // visit to the other display finds nothing stored and starts from an initial state.
    const std::optional<SavedCursor> other = std::exchange(otherDisplay_, CaptureCursor());
    screen.SetStatusLineActive(seen_.onStatusLine);
    SavedCursor next = other.value_or(InitSavedCursor());
    // The screen already knows the position on the display just entered, so that wins over the
    // stored one.
    next.cursor = screen.GetCursor();
    ApplyCursor(next);
    SetSettingInternal(SettingId::CursorVisible,
                       std::exchange(otherCursorVisible_, IsSettingOn(SettingId::CursorVisible)));
  }
  if (seen_.statusLine != before.statusLine) {
    screen.ClearStatusLine();
    // The last saved cursor goes with the status line, whose contents have just been cleared.
    savedCursors_.back().reset();
  }
}

void Emulator::ApplyHostCharset(const Seen& before) {
  if (seen_.hostCharset != before.hostCharset) {
    // A new host character set overrides the preferred supplemental set and is written back, so
    // that the next reading gives the same host code.
    seen_.environment.host = HostCharsetCode(seen_.hostCharset);
    SetSettingInternal(SettingId::PreferredSupplementalSet, static_cast<int>(seen_.environment.host));
  }
  const CharsetCode host = seen_.environment.host;
  const CharsetCode earlier = before.environment.host;
  const bool otherKind = host != earlier && !(IsLatinSupplement(host) && IsLatinSupplement(earlier));
  // Any of these makes the current designations meaningless, so the defaults come back and the
  // saved cursors go. The test for no emulation covers the first call.
  if (otherKind || !emulation_ || seen_.nationalActive != before.nationalActive ||
      seen_.kanaInRight != before.kanaInRight || seen_.romanInG0 != before.romanInG0) {
    ResetSavedCursors();
    return ResetCharsetDesignations();
  }

  // Between the two Latin supplements, every slot that holds the preferred set as such follows it.
  Designations designations = seen_.designations;
  // The loop does nothing when the host code is unchanged. On a change from DEC Supplemental to
  // ISO Latin 1, a marked slot becomes ISO Latin 1, while a slot that was designated explicitly
  // stays.
  for (int slot = 0; slot < kCharsetSlots && host != earlier; ++slot) {
    if (userPreferred_[slot]) designations.slots[slot] = host;
  }
  // Stored even when no slot has changed, because the glyph table also depends on the environment.
  StoreDesignations(designations);
}

// Settings, seen_ and the glyph table must change together; a designation written elsewhere would
// leave them at odds. Only settings that differ are written.
void Emulator::StoreDesignations(const Designations& designations) {
  const auto store = [](SettingId id, auto value) {
    if (GetSetting(id) != static_cast<int>(value)) SetSettingInternal(id, static_cast<int>(value));
  };
  for (int slot = 0; slot < kCharsetSlots; ++slot) store(kSlotSettings[slot], designations.slots[slot]);
  // The half is stored as the number of the slot's setting, the reverse of SlotNamedBy: left = 2
  // is written as the number of G2.
  store(SettingId::GL, kSlotSettings[designations.left]);
  store(SettingId::GR, kSlotSettings[designations.right]);
  seen_.designations = designations;
  glyphs_.Update(designations, seen_.environment);
}

Designations Emulator::DefaultDesignations() const {
  using enum CharsetCode;
  if (seen_.nationalActive) return {{National, National, National, National}};
  const CharsetCode host = seen_.environment.host;
  // Outside Japanese, G0 and G1 hold ASCII, and G2 and G3 hold the host set.
  if (CharsetCodeToWinCharset(host) != WinCharset::ShiftJis) return {{Ascii, Ascii, host, host}};

  const CharsetCode roman = seen_.romanInG0 ? JisRoman : Ascii;
  // Here the host set is in G1 and is reached through the right half.
  if (host == ShiftJis || host == EucKanji) return {{roman, host, JisKatakana, host}, 0, 1};
  const bool kanjiInRight = (host == DecKanji1983 || host == DecKanji1978) && !seen_.kanaInRight;
  // Slot 3 puts the DEC Kanji set in the right half, slot 2 puts Katakana there. DEC Kanji 1983
  // with Katakana display off gives 3, and with it on gives 2.
  return {{roman, JisKatakana, JisKatakana, host}, 0, kanjiInRight ? 3 : 2};
}

void Emulator::ResetCharsetDesignations() {
  // The marks of the preferred slots and the designations come from the same initial state, so
  // that they agree.
  const SavedCursor initial = InitSavedCursor();
  userPreferred_ = initial.userPreferred;
  singleShift = 0;
  StoreDesignations(initial.designations);
}

void Emulator::ApplyColorModel(const Seen& before) {
  // Protection does not depend on the colours, so it is handled before the early return.
  if (seen_.writeProtect != before.writeProtect) SetRenditionFlag(attribute::kProtected, seen_.writeProtect);
  if (seen_.ansiColor == before.ansiColor && seen_.screenColor == before.screenColor) return;
  // The cells already in memory are rewritten first, or their upper bytes would be read under the
  // wrong model.
  if (seen_.ansiColor != before.ansiColor) ConvertCellsToColorModel();
  colors.ansi = seen_.ansiColor;
  colors.Reset(static_cast<uint8_t>(seen_.screenColor));
  // Protection is the one flag that outlives a change of colours.
  SetRendition({static_cast<CellAttributes>(rendition_.flags & attribute::kProtected), colors.normal});
  ResetSavedCursors();
  if (seen_.ansiColor && !before.ansiColor) hooks.ResetAnsiPalette();
}

// The upper byte of an attribute word means something else in each model.
void Emulator::ConvertCellsToColorModel() {
  // A model of its own, set up from the new settings, because colors still describes the old ones
  // at this point.
  ColorModel model{seen_.ansiColor};
  model.Reset(static_cast<uint8_t>(seen_.screenColor));
  DisplayMemory& memory = screen.Memory();
  std::vector<Cell> cells;
  // Lines keep their length, so no scrollback is discarded on the way.
  for (int index = 0; index < memory.LineCount(); ++index) {
    const LineHandle line = memory.GetLineHandle(index);
    cells.resize(memory.AttributeLength(line));
    memory.Read(line, 0, cells);
    for (Cell& cell : cells) {
      cell.attributes =
          (cell.attributes & attribute::kClass) |
          model.WordOf({static_cast<CellAttributes>(cell.attributes & (attribute::kVideo | attribute::kProtected)),
                        model.normal});
    }
    memory.Write(line, 0, cells);
  }
}

void Emulator::ApplyModes() {
  const TerminalFamily family = Family();
  // On Wyse and ADDS terminals the host can turn scrolling off. The others ignore that setting,
  // though an emulation may still forbid scrolling.
  const bool scrollsByChoice = family == TerminalFamily::Wyse || family == TerminalFamily::Adds;
  screen.modes = {
      .autoWrap = IsSettingOn(SettingId::EndOfLineWrap),
      .wrapAtOnce = family != TerminalFamily::Vt,
      .autoScroll = (!scrollsByChoice || IsSettingOn(SettingId::AutoScroll)) && emulation_->AllowsScrolling(),
      .insert = IsSettingOn(SettingId::InsertMode),
      .origin = IsSettingOn(SettingId::OriginMode),
      .saveFromRegion = IsSettingOn(SettingId::SaveFromScrollingRegion),
      .saveOnClear = IsSettingOn(SettingId::NewPageOnClear),
      .compressBlankLines = IsSettingOn(SettingId::CompressBlankLines)};
  linesPerPaint_ = ComputeJumpScrollLines(seen_.rows);

  Road road = Road::Parser;
  if (IsSettingOn(SettingId::ShowControlCharacters) || IsSettingOn(SettingId::AnsiShowControls))
    road = Road::ShowControls;
  const auto printerMode = GetSettingAs<PrinterMode>(SettingId::PrinterMode);
  // Printer controller mode comes after the test for shown controls and so wins over it.
  if (printerMode == PrinterMode::Controller) road = Road::Printer;
  autoPrint_ = printerMode == PrinterMode::AutoPrint;
  // Held bytes were kept for the endings of the old road and mean nothing on the new one.
  if (std::exchange(road_, road) != road) held_.clear();

  const Translation::Sets sets{seen_.environment.host, LocalCode(), seen_.environment.nationalSet, seen_.nationalActive,
                               seen_.environment.doubleByte};
  // This function runs on each Synchronize, so the tables are rebuilt only for a new combination
  // of sets.
  if (sets != translation.GetSets()) translation.BuildCharsetTranslationTables(sets);
}

}  // namespace terminal
