#include "terminal/input/hotspots/hotspots.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "base/text.h"
#include "terminal/common/periphery_hooks.h"
#include "terminal/common/settings/setting_table.h"
#include "terminal/common/settings/settings.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/display_window.h"
#include "terminal/engine/window/selection.h"
#include "terminal/input/executor.h"
#include "terminal/input/hotspots/hotspot_sheet.h"
#include "terminal/input/hotspots/model/hotspot_matching.h"
#include "terminal/input/hotspots/model/stored_hotspots.h"
#include "terminal/resources/hotspots_ids.h"
#include "terminal/services/messages.h"

namespace terminal {
namespace {

constexpr int kFunctionKeyHotspots = 12;

constexpr SettingId kOptionSettings[] = {SettingId::HotspotsEnabled, SettingId::HotspotsVisible,
                                         SettingId::HotspotsChord, SettingId::HotspotsModifiers};

struct AddressHotspot {
  const char* scheme;
  UINT name;
  UINT description;
};
constexpr AddressHotspot kAddresses[] = {
    {"telnet://", IDS_HOTSPOT_TELNET_NAME, IDS_HOTSPOT_TELNET_DESCRIPTION},
    {"http://", IDS_HOTSPOT_HTTP_NAME, IDS_HOTSPOT_HTTP_DESCRIPTION},
    {"ftp://", IDS_HOTSPOT_FTP_NAME, IDS_HOTSPOT_FTP_DESCRIPTION},
};

// The BASIC command of the address hotspots. The shell opens what it is given as an address, since it begins with
// the address's scheme, and never searches for a program of that name.
constexpr char kOpenAddressCommand[] = ".Shell .HotspotText";

Hotspot Described(std::string text, UINT name, UINT description, const usek::Inserts& inserts = {}) {
  Hotspot record;
  record.text = std::move(text);
  record.matchCase = false;
  record.thirdText = LoadLangString(name, inserts).substr(0, kHotspotThirdTextLimit);
  record.description = LoadLangString(description, inserts).substr(0, kHotspotDescriptionLimit);
  return record;
}

HotspotList DefaultHotspotList() {
  HotspotList list;
  for (const AddressHotspot& address : kAddresses) {
    Hotspot record = Described(address.scheme, address.name, address.description);
    record.extend = true;
    record.action = *MakeAction({ActionItem::Of(ActionItem::Kind::BasicCommand, kOpenAddressCommand)});
    list.AddHotspot(std::move(record));
  }
  for (int i = 1; i <= kFunctionKeyHotspots; ++i) {
    const std::string number = std::to_string(i);
    Hotspot record =
        Described("F" + number, IDS_HOTSPOT_FUNCTION_KEY_NAME, IDS_HOTSPOT_FUNCTION_KEY_DESCRIPTION, {number});
    record.wholeWord = true;
    const std::string command = "SendKeys \"{F" + number + "}\"";
    record.action = *MakeAction({ActionItem::Of(ActionItem::Kind::BasicCommand, command)});
    list.AddHotspot(std::move(record));
  }
  return list;
}

HotspotOptions CurrentOptions() {
  return {IsSettingOn(SettingId::HotspotsEnabled), IsSettingOn(SettingId::HotspotsVisible),
          static_cast<uint16_t>(GetSetting(SettingId::HotspotsChord)),
          static_cast<uint16_t>(GetSetting(SettingId::HotspotsModifiers))};
}

std::vector<base::ByteVector> SaveHotspots() {
  const HotspotList& list = CurrentHotspots();
  std::vector<base::ByteVector> items{MakeHotspotHeader(CurrentOptions(), list.GetHotspotCount())};
  for (const Hotspot& record : list.Records()) items.push_back(MakeHotspotItem(record));
  return items;
}

bool LoadHotspots(const std::vector<base::ByteVector>& items, bool siteDefaults) {
  auto stored = ReadHotspotItems(items);
  if (!stored) return false;
  const std::array<int, 4> values{stored->options.enabled, stored->options.visible, stored->options.chord,
                                  stored->options.modifiers};
  SettingsRecord* site = siteDefaults ? SiteDefaultsRecord().get() : nullptr;
  for (size_t i = 0; i < values.size(); ++i) {
    site ? PutSettingValue(kOptionSettings[i], values[i], *site, StoreFlag::Unmarked)
         : SetSetting(kOptionSettings[i], values[i]);
  }
  CurrentHotspots() = std::move(stored->list);
  InvalidateTerminal();
  return true;
}

// The text of a display line as the hotspots read it, one character for each cell.
struct LineText {
  std::string text;
  std::vector<char> notText;  // line drawing and the pictures of controls match nothing
};

LineText ReadLine(int line, size_t columns) {
  const DisplayMemory& memory = Engine().screen.Memory();
  LineText result;
  result.text = RangeText(memory, Engine().translation, WholeLines(line, line), {.lineEnd = ""});
  result.text.resize(columns, ' ');
  result.notText.resize(columns);
  std::array<Cell, 1> cell{};
  const LineHandle handle = memory.GetLineHandle(line);
  for (size_t column = 0; column < columns; ++column) {
    cell[0] = memory.CellAt(handle, static_cast<int>(column));
    result.notText[column] = cell[0].Class() == CellClass::Graphics || cell[0].Class() == CellClass::Control;
  }
  return result;
}

bool IsWordCharacter(char c) { return CharClass(c) == CharacterClass::Word; }

std::vector<HotspotHit> HitsOnLine(int line, const LineText& text) {
  const std::span<const bool> blocked{reinterpret_cast<const bool*>(text.notText.data()), text.notText.size()};
  const int screenRow = line - Engine().screen.ScreenTopLine();
  const auto isLeadByte = IsSettingOn(SettingId::DoubleByteInUse)
                              ? +[](char c) { return IsDBCSLeadByte(static_cast<BYTE>(c)) != 0; }
                              : nullptr;
  return FindHotspotHits(CurrentHotspots(), {text.text, blocked, screenRow, IsWordCharacter, isLeadByte});
}

// Only the screen has hotspots; the scrollback above it has none.
std::optional<int> ScreenRowOf(int line) {
  const int row = line - Engine().screen.ScreenTopLine();
  return row >= 0 && row < Engine().screen.PageRows() ? std::optional(row) : std::nullopt;
}

void MarkHotspots(int viewRow, std::span<const Cell> cells, std::span<bool> marked) {
  const int line = Engine().view.TopLine() + viewRow;
  if (!ScreenRowOf(line)) return;
  const LineText text = ReadLine(line, cells.size());
  for (const HotspotHit& hit : HitsOnLine(line, text)) {
    std::fill(marked.begin() + hit.first, marked.begin() + hit.end, true);
  }
}

bool ActivateHotspot(MouseEvent event, CellPosition cell) {
  const auto chord = static_cast<HotspotChord>(GetSetting(SettingId::HotspotsChord));
  if (!IsSettingOn(SettingId::HotspotsEnabled) || static_cast<int>(event.button) != ChordButton(chord) ||
      event.doubleClick != IsSecondClickChord(chord) ||
      event.modifiers.Bits() != GetSetting(SettingId::HotspotsModifiers))
    return false;
  const std::optional<int> screenRow = ScreenRowOf(cell.row);
  if (!screenRow) return false;
  const LineText text = ReadLine(cell.row, Engine().screen.Columns());
  for (const HotspotHit& hit : HitsOnLine(cell.row, text)) {
    if (static_cast<size_t>(cell.column) < hit.first || static_cast<size_t>(cell.column) >= hit.end) continue;
    const Hotspot* record = CurrentHotspots().FindHotspot(hit.id);
    if (!record) return false;
    const KeyAction action = record->action;  // the action may replace the list
    SetSetting(SettingId::HotspotRow, *screenRow + 1);
    SetSetting(SettingId::HotspotColumn, static_cast<int>(hit.first) + 1);
    SetSettingText(SettingId::HotspotText, std::string_view{text.text}.substr(hit.first, hit.end - hit.first));
    SetSetting(SettingId::HotspotLength, static_cast<int>(record->text.size()));
    ExecuteAction(action);
    return true;
  }
  return false;
}

// The name of a key that the terminal's keyboard has and the PC's has not: its hotspot presses it.
bool NamesFunctionKey(std::string_view text) {
  const std::string name = base::ToLower(base::Trim(text, " "));
  if (name.size() < 2 || name.size() > 3) return false;
  const bool pf = name.starts_with("pf");
  const auto number = base::ParseNumber<int>(std::string_view{name}.substr(pf ? 2 : 1));
  if (!number || !base::IsDigit(name.back()) || !base::IsDigit(name[pf ? 2 : 1])) return false;
  return pf ? *number >= 1 && *number <= 4 : name.front() == 'f' && *number >= 6 && *number <= 20;
}

}  // namespace

std::optional<Hotspot> HotspotFromSelection() {
  constexpr int kLongestTaken = 80;
  const std::optional<TextRange> selection = CurrentSelection();
  if (!selection || IsSelectionCopied() || selection->startRow != selection->endRow) return std::nullopt;
  const std::optional<int> row = ScreenRowOf(selection->startRow);
  const int first = selection->startColumn;
  const int end = std::min(selection->endColumn, first + kLongestTaken);
  if (!row || first < 0 || end <= first) return std::nullopt;
  const LineText line = ReadLine(selection->startRow, Engine().screen.Columns());
  if (static_cast<size_t>(end) > line.text.size()) return std::nullopt;
  const std::string_view text = std::string_view{line.text}.substr(first, end - first);
  Hotspot record;
  record.text = std::string{text};
  // One whole word: it starts and ends at the word's bounds.
  const bool wordInside = std::ranges::all_of(text, IsWordCharacter);
  const bool startsWord = first == 0 || !IsWordCharacter(line.text[first - 1]);
  const bool endsWord = static_cast<size_t>(end) == line.text.size() || !IsWordCharacter(line.text[end]);
  record.wholeWord = wordInside && startsWord && endsWord;
  record.row = static_cast<uint16_t>(*row);
  record.column = static_cast<int16_t>(first);
  if (!NamesFunctionKey(text))
    record.action = *MakeAction({ActionItem::Of(ActionItem::Kind::Text, record.text + "\r")});
  return record;
}

HotspotList& CurrentHotspots() {
  static HotspotList& list = *new HotspotList;  // actions live in a table that outlasts static objects
  return list;
}

// The site's document, when it holds hotspots, gives the list in place of the built-in one.
void CreateDefaultHotspots(DefaultHotspotsParts parts) {
  if (parts.Has(DefaultHotspotsPart::List) && !Periphery().LoadSiteHotspots()) CurrentHotspots() = DefaultHotspotList();
  if (parts.Has(DefaultHotspotsPart::Options)) {
    for (const SettingId id : kOptionSettings) SetSetting(id, GetSettingDefault(id));
  }
  InvalidateTerminal();
}

void InstallHotspots() {
  PeripheryHooks& periphery = Periphery();
  periphery.SaveHotspots = SaveHotspots;
  periphery.LoadHotspots = LoadHotspots;
  periphery.CreateDefaultHotspots = [] {
    CreateDefaultHotspots(DefaultHotspotsPart::Options | DefaultHotspotsPart::List);
  };
  Display().MarkHotspots = MarkHotspots;
  Display().ActivateHotspot = ActivateHotspot;
  // HotspotsDefined and HotspotsSettings only say which pages the sheet has; run as commands they beep.
  SetCommandHandler(CommandId::HotspotsSetup, [](CommandId) { ShowHotspotSheet(); });
}

}  // namespace terminal
