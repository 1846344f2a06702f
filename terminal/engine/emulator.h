// The terminal itself: takes the host's bytes, keeps the display and answers with reports. The modes
// that are also settings live in the session's current settings, which the host changes too.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/bytes.h"
#include "terminal/common/charsets/double_byte.h"
#include "terminal/common/settings/settings.h"
#include "terminal/engine/emulation.h"
#include "terminal/engine/engine_hooks.h"
#include "terminal/engine/local_road.h"
#include "terminal/engine/screen/screen.h"
#include "terminal/engine/screen/view.h"
#include "terminal/engine/state/function_key_strings.h"
#include "terminal/engine/state/glyph_map.h"
#include "terminal/engine/state/rendition.h"
#include "terminal/engine/state/soft_font.h"
#include "terminal/engine/state/tab_stops.h"
#include "terminal/engine/state/translation.h"

namespace terminal {

enum class TerminalFamily { Vt, Ansi, Adds, Wyse, DataGeneral };
TerminalFamily FamilyOf(TerminalType type);

inline constexpr int kUserKeyCount = 15;  // F6 to F20

struct SavedCursor {
  Cursor cursor;
  Rendition rendition;
  Designations designations;
  std::array<bool, kCharsetSlots> userPreferred{};
  int singleShift = 0;
  bool origin = false;
};

// The texts that a Wyse host puts outside the page.
struct WyseLabels {
  static constexpr int kLabelsPerLine = 8;

  std::string message;
  std::array<std::string, 2> lines;  // unshifted and shifted
  std::array<std::string, 2 * kLabelsPerLine> keys;
  bool hidden = false;
};

class Emulator {
 public:
  Emulator();
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  EngineHooks hooks;
  Screen screen;
  View view{screen};
  Translation translation;
  ColorModel colors;
  TabStops tabs;
  SoftFont softFont;
  FunctionKeyStrings functionKeys;
  WyseLabels labels;
  std::array<std::string, kUserKeyCount> userKeys;
  // How protected cells look; for the families that show them alike all over the screen.
  CellAttributes protectedLook = 0;

  // Input.

  // Takes bytes until they end or the caller has something to do: paint after a scroll, or
  // RunPendingRequest, which may itself read from the host. Gives the number taken.
  size_t Feed(base::ByteSpan bytes);
  void RunPendingRequest();
  // Whether so many lines have scrolled that the window must show them; asking starts a new count.
  bool TakePaintRequest() { return std::exchange(paintRequested_, false); }
  // Feeds all the bytes, which must stay where they are meanwhile.
  void ProcessInput(std::string_view bytes);
  // The same for bytes that come from the program instead of the host.
  void ProcessLocalInput(std::string_view bytes);
  // The same, with no national replacement set in the way, by the road chosen.
  void ShowLocalText(std::string_view bytes, LocalRoad road = LocalRoad::Input);
  void ParserToGround();

  // Settings.

  // Brings the terminal in line with the current settings, however they were changed.
  void Synchronize();
  // A change of a setting that the host asked for.
  void Set(SettingId id, SettingValue value);
  TerminalType Type() const { return seen_.type; }
  TerminalFamily Family() const { return FamilyOf(seen_.type); }
  bool Sends8BitControls() const;

  // Resets.

  // Remembers the settings and tab stops to which a hard reset returns.
  void SnapshotTerminalState();
  // The host's reset stays within the terminal family; the user's recalls that too.
  void HardTerminalReset(bool byUser);
  // Runs the reset of the terminal family.
  void SoftTerminalReset();
  // What DECSTR resets: the modes, the margins, the saved cursors, the rendition and the character sets.
  void ResetDecModes();
  // The plain rendition in the configured colours.
  void ResetRendition();
  // The current, default and reverse colours as the configured screen colour gives them; the attributes stay.
  void ResetAnsiColors();
  void ReinitializeDisplayPages();
  // An empty tab-stop table gets the stops of a terminal just switched on, where the family expects them.
  void GiveUsualTabStops();
  void HomeCursorAndRefresh();
  void ResetSavedCursors() { savedCursors_ = {}; }
  void ResetCharsetDesignations();

  // The rows below the page: the status line and the Wyse label lines.

  int ExtraRows() const;
  void ReadExtraRow(int row, std::span<Cell> cells) const;
  // Shown on the indicator status line beside the cursor position.
  std::string indicatorText;

  // For the emulations.

  const Rendition& GetRendition() const { return rendition_; }
  void SetRendition(const Rendition& rendition);
  void SetRenditionFlag(CellAttributes mask, bool on);
  CellAttributes AttributeWord() const { return attributeWord_; }

  const Designations& GetDesignations() const { return seen_.designations; }
  void Designate(int slot, CharsetCode set, bool userPreferred = false);
  bool IsUserPreferred(int slot) const { return userPreferred_[slot]; }
  // The mark of a slot named by its setting, G0 to G3: whether it holds the user-preferred supplemental set as such,
  // and so follows a change of the host's set. kReadSlotMark reads the mark; 0 or 1 sets it. Gives the mark.
  static constexpr int kReadSlotMark = 2;
  int CharsetSlotState(SettingId slot, int value);
  void InvokeLeft(int slot);
  void InvokeRight(int slot);
  int singleShift = 0;  // the slot of the next character, or 0

  // The cell that a text byte shows with the current rendition; a single shift is used up.
  Glyph TakeGlyph(uint8_t byte);
  void PrintByte(uint8_t byte);

  void SetMargins(CellRect margins);
  void SelectPage(int page);
  void LineFeed(uint8_t control);
  void Tab(int count);
  // Prints lines of display memory as a job of their own.
  void PrintLines(int first, int last);
  void PrintCursorLine();
  SavedCursor CaptureCursor() const;
  void ApplyCursor(const SavedCursor& saved);
  void SaveCursor() { savedCursors_[screen.IsStatusLineActive()] = CaptureCursor(); }
  void RestoreSavedCursor();

  // C1 controls in the text go out in their 7-bit form where that applies.
  void Report(std::string_view text);
  void SendAnswerback();
  // Has the caller of Feed run something once the bytes so far are taken.
  void Request(std::function<void()> request);
  // Has the caller of Feed look at its clock before the next byte is taken, as after a step that took long.
  void YieldFeed() { yield_ = true; }
  // Whether what changes now was asked for by the host, in the bytes that Feed is taking.
  bool IsTakingHostData() const { return feeding_ && !fedLocally_; }
  bool IsFedLocally() const { return fedLocally_; }

 private:
  // The settings whose changes have consequences here.
  struct Seen {
    TerminalType type{};
    int rows = 0;
    int columns = 0;
    int pages = 0;
    int blocks = 0;
    int extraRows = 0;
    int statusLine = 0;
    bool onStatusLine = false;
    bool columnMargins = false;
    int hostCharset = 0;
    Designations designations;
    CharsetEnvironment environment;
    bool nationalActive = false;
    bool kanaInRight = false;
    bool romanInG0 = false;
    bool ansiColor = false;
    int screenColor = 0;
    bool writeProtect = false;
    Coupling coupling;
    bool operator==(const Seen&) const = default;
  };

  // Where a byte goes first.
  enum class Road { Parser, Printer, ShowControls };

  Seen ReadSettings() const;
  void InstallParserTables(bool newFamily);
  void ApplyGeometry(const Seen& before);
  // Brings display memory to the configured number of blocks; the setting then tells the number in use.
  void EnsureLineBlocks();
  void ApplyStatusLine(const Seen& before);
  void ApplyHostCharset(const Seen& before);
  void ApplyColorModel(const Seen& before);
  void ConvertCellsToColorModel();
  void ApplyModes();
  void StoreDesignations(const Designations& designations);
  Designations DefaultDesignations() const;
  SavedCursor InitSavedCursor() const;
  void PublishMargins();
  void RestoreSnapshot(bool withFamily);

  void ProcessInputByte(uint8_t byte);
  void Parse(uint8_t byte);
  void ParseLocalRaw(std::string_view bytes, LocalRoad road);
  bool TakeZmodemStart(uint8_t byte);
  bool TakeTrailByte(uint8_t byte);
  void PassToPrinter(uint8_t byte);
  void ShowControl(uint8_t byte);
  void AutoPrintLine(uint8_t control);
  void CountScroll();
  void ReadWyseRow(int row, std::span<Cell> cells) const;

  Seen seen_;
  std::array<std::unique_ptr<Emulation>, 6> emulations_;
  Emulation* emulation_ = nullptr;
  GlyphMap glyphs_;
  Rendition rendition_;
  CellAttributes attributeWord_ = 0;
  std::array<bool, kCharsetSlots> userPreferred_{};
  std::array<std::optional<SavedCursor>, 2> savedCursors_;  // of the page and of the status line
  std::optional<SavedCursor> otherDisplay_;
  bool otherCursorVisible_ = true;
  std::unique_ptr<SettingsRecord> snapshot_;
  TabStops snapshotTabs_;

  Road road_ = Road::Parser;
  bool autoPrint_ = false;  // the printer mode, as the settings were last applied
  bool fedLocally_ = false;
  bool feeding_ = false;
  uint8_t lastByte_ = 0;
  std::string held_;  // the start of what may be the Zmodem start or the end of a mode
  uint8_t leadByte_ = 0;
  int linesPerPaint_ = 0;
  int linesScrolled_ = 0;
  bool paintRequested_ = false;
  bool yield_ = false;
  std::function<void()> request_;
};

// The session's terminal, made on first use from the settings, which must be loaded by then.
Emulator& Engine();

}  // namespace terminal
