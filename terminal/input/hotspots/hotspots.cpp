#include "terminal/input/hotspots/hotspots.h"

#include <array>
#include <optional>
#include <string>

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
  return FindHotspotHits(CurrentHotspots(), {text.text, blocked, screenRow, IsWordCharacter});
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

}  // namespace

HotspotList& CurrentHotspots() {
  static HotspotList& list = *new HotspotList;  // actions live in a table that outlasts static objects
  return list;
}

void CreateDefaultHotspots(DefaultHotspotsParts parts) {
  if (parts.Has(DefaultHotspotsPart::List)) CurrentHotspots() = DefaultHotspotList();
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
