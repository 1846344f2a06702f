/*
 * Reads settings files of an older format, a run of tagged records that starts with a version and
 * ends with a zero tag. ReadOlderFile collects the records in an OlderFile and stops at the first
 * error, keeping what it had read by then. FillRecord is the second step: it lays the collected
 * settings over the defaults and converts values whose meaning has changed since. OlderFileTitle
 * works on its own and looks at the first two records alone.
 */
#include "terminal/settings/format/older_file.h"

#include <algorithm>

#include "terminal/common/settings/settings.h"
#include "terminal/common/text.h"

namespace terminal {
namespace {

using Id = SettingId;

// The byte that starts a record. NoKeys has nothing after it, the keys and the toolbar have
// layouts of their own, and the other records go on with a 16-bit length and that many bytes.
enum class Tag : std::uint8_t {
  End = 0,
  Version = 1,
  ByteSettings = 2,
  Setting = 3,
  TabStops = 4,
  Placement = 5,
  NoKeys = 6,
  Toolbar = 7,
  FirstKeys = 8,
  SecondKeys = 9,
  DisabledCommand = 10,
  ConnectionSettings = 11,
  ConnectionType = 12,
  ThirdKeys = 13,
};

// The entries inside a toolbar record. Each has a 16-bit length and its data, up to End, which is
// 255 here and not 0 as for the records.
enum class ToolbarTag : std::uint8_t {
  Description = 1,
  Button = 2,
  Command = 3,
  Tooltip = 4,
  Picture = 5,
  Text = 8,
  SmallPicture = 9,
  LargePicture = 10,
  Option = 11,
  CommandName = 12,
  Argument = 13,
  End = 255,
};

// Product, terminal state and format, one byte each.
constexpr size_t kVersionSize = 3;
constexpr int kLastFormat = 6;
constexpr int kCurrentProduct = 6;
constexpr int kLastProductWithOldValues = 4;
// One edition numbered itself and its terminal states in a way of its own.
constexpr int kOtherEdition = 48;
constexpr int kOtherEditionProduct = 3;
// The state as stored, then the one it stands for: 80 is read as 50.
constexpr std::pair<int, int> kOtherEditionStates[] = {{80, 50}, {81, 51}, {112, 70}, {113, 71}};
constexpr size_t kLongestConnectionType = 67;
constexpr size_t kLongestConnectionSettings = 2047;

// The most bytes that an entry may have. Tags not named here get the largest 16-bit length, which
// is no limit in practice.
size_t LongestData(ToolbarTag tag) {
  switch (tag) {
    case ToolbarTag::Description:
      return 86;
    case ToolbarTag::Button:
      return 28;
    case ToolbarTag::Command:
      return 260;
    case ToolbarTag::Tooltip:
      return 35;
    case ToolbarTag::Text:
      return 64;
    case ToolbarTag::Option:
      return 1;
    case ToolbarTag::CommandName:
      return 128;
    case ToolbarTag::Argument:
      return 259;
    default:
      return UINT16_MAX;
  }
}

std::string TextOf(base::ByteSpan data) { return std::string(TruncateAtChar(base::AsText(data), '\0')); }

void TakeButtonData(ToolbarTag tag, base::ByteSpan data, OlderButton& older) {
  if (tag == ToolbarTag::Command) older.command = TextOf(data);
  if (tag == ToolbarTag::Argument) older.argument = TextOf(data);
  if (tag == ToolbarTag::Tooltip) older.button.tooltip = TextOf(data);
  if (tag == ToolbarTag::Text) older.button.text = TextOf(data);
  if (tag == ToolbarTag::CommandName) older.button.description = TextOf(data);
  if (tag == ToolbarTag::Picture) older.picture.assign(data.begin(), data.end());
  if (tag == ToolbarTag::SmallPicture) older.button.smallPicture.assign(data.begin(), data.end());
  if (tag == ToolbarTag::LargePicture) older.button.largePicture.assign(data.begin(), data.end());
}

OlderToolbar ReadToolbarBlock(base::ByteReader& in) {
  OlderToolbar toolbar;
  in.Skip(sizeof(std::uint16_t));
  for (ToolbarTag tag{in.U8()}; in && tag != ToolbarTag::End; tag = ToolbarTag{in.U8()}) {
    const base::ByteSpan data = in.Bytes(in.U16());
    // The failed reader ends the loop at its next test, and ReadRecord then reports the file as
    // damaged.
    if (data.size() > LongestData(tag)) in.Fail();
    if (tag == ToolbarTag::Description) toolbar.description = ToolbarInfoFromSaved(data);
    if (tag == ToolbarTag::Button) toolbar.buttons.push_back({ReadButtonRecord(data)});
    // An entry belongs to the last button begun. Entries before the first button are dropped, and
    // without the test `back()` would be called on an empty list.
    if (!toolbar.buttons.empty()) TakeButtonData(tag, data, toolbar.buttons.back());
  }
  // Waits until the whole block is read, as a button's command and text come in entries after its
  // record.
  for (OlderButton& older : toolbar.buttons) {
    // A function key's button shows the key's label, which is the text that the button runs.
    if (older.record.IsFunctionKey() && !older.command.empty()) older.button.text = older.command;
    FinishButton(older.button, older.record);
  }
  return toolbar;
}

// Colour texts are taken whatever their flags say, files and folders are refused even when
// flagged. The colour test covers an id range, so a setting placed inside that range would be
// taken as well.
bool MayBeTaken(const SettingItem& item, size_t length) {
  const bool color =
      item.id == Id::ColorSchemeName || (item.id >= Id::PaletteText && item.id <= Id::AttributeOptionsText);
  const bool stored = color || item.flags.HasAny(SettingFlag::InDocument | SettingFlag::ConnectionItem);
  const bool path = item.type == SettingType::File || item.type == SettingType::Folder;
  return stored && !path && length <= static_cast<size_t>(item.size);
}

void TakeSetting(int number, base::ByteSpan value, OlderFile& file) {
  // Unknown numbers and empty values are passed over without an error. The later code relies on
  // this: the number is a valid id, and the value has a first byte.
  if (number == 0 || !IsSettingNumber(number) || value.empty()) return;
  const SettingItem& item = GetSettingItem(SettingId(number));
  if (!MayBeTaken(item, value.size())) return;
  OlderSetting setting{item.id};
  if (item.type == SettingType::CountedText) {
    // The first byte is the length, and `substr` cuts it to what is there: 3 before "abcd" gives
    // "abc", 9 gives "abcd".
    setting.text = base::AsText(value.subspan(1)).substr(0, value.front());
  } else if (IsTextSetting(item.id)) {
    setting.text = TextOf(value);
  } else {
    std::uint32_t bits = 0;
    // Goes from the last byte to the first, since the lowest byte is stored first: 0x34, 0x12
    // gives 0x1234. The sign is not extended, so a single 0xFF is 255, while four of them give -1.
    for (auto byte = value.rbegin(); byte != value.rend(); ++byte) bits = bits << 8 | *byte;
    setting.number = static_cast<int>(bits);
  }
  file.settings.push_back(std::move(setting));
}

OlderFileError TakeVersion(base::ByteSpan data, OlderFile& file) {
  if (data.size() != kVersionSize) return OlderFileError::BadVersionRecord;
  file.product = data[0];
  file.terminalState = data[1];
  if (file.product == kOtherEdition) {
    file.product = kOtherEditionProduct;
    const auto* state = std::ranges::find(kOtherEditionStates, file.terminalState, &std::pair<int, int>::first);
    // A state that is not in the table keeps its number.
    if (state != std::end(kOtherEditionStates)) file.terminalState = state->second;
  }
  // Checked before the product, so a file that fails both tests is reported as a newer format.
  if (data[2] > kLastFormat) return OlderFileError::NewerFormat;
  return file.product > kCurrentProduct ? OlderFileError::OtherProduct : OlderFileError::None;
}

// False when the record's length does not suit it.
bool TakeRecord(Tag tag, base::ByteSpan data, OlderFile& file) {
  base::ByteReader in(data);
  const size_t settingsBefore = file.settings.size();
  // The kind of record decides this, even when none of its settings is taken.
  file.clearsRestrictions |= tag == Tag::ByteSettings || tag == Tag::Setting || tag == Tag::DisabledCommand;
  switch (tag) {
    case Tag::ByteSettings:
      while (!in.AtEnd()) {
        // Read in a statement of its own, because the order in which a call's arguments are
        // evaluated is not fixed and the value could be read before the number.
        const int number = in.U16();
        TakeSetting(number, in.Bytes(1), file);
      }
      break;
    case Tag::Setting: {
      const int number = in.U16();
      TakeSetting(number, in.Rest(), file);
      break;
    }
    case Tag::TabStops:
      // Even an empty record sets the tab stops, and their presence is what makes the file a
      // session in Type.
      file.tabStops.emplace(data.begin(), data.end());
      break;
    case Tag::Placement:
      // A placement that cannot be unpacked is ignored and leaves an earlier one in place.
      if (const auto placement = UnpackCompactRecord(data)) file.placement = placement;
      break;
    case Tag::DisabledCommand:
      file.disabledCommands.push_back(in.U16());
      return in && file.disabledCommands.back() < kStoredCommandLimit;
    case Tag::ConnectionSettings:
      file.connectionSettings = TextOf(data);
      // Marks the place in the list: settings from this index on came after the connection
      // settings.
      file.settingsBeforeConnectionSettings = file.settings.size();
      return file.connectionSettings->size() <= kLongestConnectionSettings;
    case Tag::ConnectionType:
      file.connectionType = TextOf(data);
      return file.connectionType->size() <= kLongestConnectionType;
    default:
      break;
  }
  // Counts records, not settings: a ByteSettings record that yields five settings adds one.
  if (file.settings.size() > settingsBefore) ++file.settingRecords;
  return static_cast<bool>(in);
}

OlderFileError ReadRecord(Tag tag, base::ByteReader& in, KeyRecordChecker checkKeyRecord, OlderFile& file) {
  if (tag == Tag::NoKeys) {
    file.hasKeyBindings = true;
  } else if (tag == Tag::FirstKeys || tag == Tag::SecondKeys || tag == Tag::ThirdKeys) {
    // The checker moves `in` past the record, so a copy of the reader keeps the start. The
    // distance between the two is the record's length: from 10 to 58 it is 48 bytes, without the
    // tag.
    base::ByteReader start = in;
    if (!checkKeyRecord(static_cast<int>(tag), in)) return OlderFileError::Damaged;
    file.keyRecords.push_back({static_cast<int>(tag), start.Bytes(in.Position() - start.Position())});
    file.hasKeyBindings = true;
  } else if (tag == Tag::Toolbar) {
    file.toolbars.push_back(ReadToolbarBlock(in));
    // Depends on the order in the file: it is true when a tab stop record was read before this
    // toolbar.
    file.toolbars.back().afterTabStops = file.tabStops.has_value();
  } else {
    const base::ByteSpan data = in.Bytes(in.U16());
    if (tag == Tag::Version) return TakeVersion(data, file);
    if (!TakeRecord(tag, data, file)) return OlderFileError::Damaged;
  }
  return in ? OlderFileError::None : OlderFileError::Damaged;
}

void Store(SettingsRecord& record, SettingId id, SettingValue value) {
  PutSettingValue(id, value, record, StoreFlag::Internal);
}

// Must run once for a record, after the file's settings are in it: a second run would turn
// InverseVideo back.
void ConvertOldValues(SettingsRecord& record) {
  constexpr int kWideColumnMode = 1;
  constexpr int kOldAliasOffset = 2;
  const SettingItem& blocks = GetSettingItem(Id::DisplayMemoryBlocks);
  Store(record, blocks.id, std::clamp(record.Number(blocks.id), blocks.minimum, blocks.maximum));
  Store(record, Id::InverseVideo, !record.IsOn(Id::InverseVideo));
  // A default value means that the file asked for no column mode, so DisplayColumns is left alone.
  if (!SettingIsDefault(Id::OldColumnMode, record, DefaultSet::BuiltIn)) {
    Store(record, Id::DisplayColumns, record.Number(Id::OldColumnMode) == kWideColumnMode ? 132 : 80);
  }
  if (!SettingIsDefault(Id::OldTerminalType, record, DefaultSet::BuiltIn)) {
    // The two numbers after the VT400 types were other names for them.
    const auto type = record.As<TerminalType>(Id::OldTerminalType);
    const bool alias = type == TerminalType::BbsAnsi || type == TerminalType::ScoAnsi;
    // An alias lies two above the type it stands for, so 2 is taken off.
    Store(record, Id::TerminalType, static_cast<int>(type) - (alias ? kOldAliasOffset : 0));
  }
  // Empty colour texts stand for the default colours.
  for (const SettingId id : {Id::OldColumnMode, Id::OldTerminalType, Id::PaletteText, Id::AttributeColorsText}) {
    // Comes last, as the two old settings are read above and would be lost if reset sooner.
    ResetSettingToDefault(id, record, DefaultSet::BuiltIn, StoreFlag::Internal);
  }
}

}  // namespace

// The order of the tests matters: a file with tab stops is a session even if it has toolbars and
// keys, and one with toolbars counts as toolbars even if it has keys.
DocumentType OlderFile::Type() const {
  if (error != OlderFileError::None) return DocumentType::Unknown;
  if (tabStops) return DocumentType::Session;
  if (!toolbars.empty()) return DocumentType::Toolbars;
  return hasKeyBindings ? DocumentType::KeyMap : DocumentType::Unknown;
}

OlderFile ReadOlderFile(base::ByteSpan bytes, KeyRecordChecker checkKeyRecord) {
  OlderFile file;
  if (bytes.empty() || Tag{bytes.front()} != Tag::Version) {
    // With the error set, the loop below does not run and the file is returned without records.
    file.error = bytes.empty() ? OlderFileError::Empty : OlderFileError::NotSettings;
  }
  base::ByteReader in(bytes);
  for (Tag tag{in.U8()}; tag != Tag::End && file.error == OlderFileError::None; tag = Tag{in.U8()}) {
    file.error = ReadRecord(tag, in, checkKeyRecord, file);
  }
  return file;
}

void FillRecord(const OlderFile& file, SettingsRecord& record) {
  // Settings that the file does not mention keep these defaults. Where it gives one twice, the
  // later value is stored over the earlier.
  ResetSettings(record, DefaultSet::BuiltIn);
  for (const OlderSetting& setting : file.settings) {
    if (!GetSettingItem(setting.id).flags.Has(SettingFlag::PerSession)) continue;
    if (IsTextSetting(setting.id)) {
      PutSettingText(setting.id, setting.text, record, StoreFlag::Internal);
    } else {
      Store(record, setting.id, setting.number);
    }
  }
  // The conversion works on the loaded values, so it has to follow the loop.
  if (file.product <= kLastProductWithOldValues) ConvertOldValues(record);
  const int charset = record.Number(Id::PrinterFontCharSet);
  // Files of the current product keep their number as it is; for earlier ones a number out of
  // range gives way to the default.
  if (file.product < kCurrentProduct && (charset < 0 || charset > GetSettingMaximum(Id::PrinterFontCharSet))) {
    Store(record, Id::PrinterFontCharSet, GetSettingDefault(Id::PrinterFontCharSet));
  }
}

// Gives the title only when it is the first record after a version record of the last format, and
// an empty text otherwise. Eleven bytes precede the title: 1 + 2 + 3 for the version record, then
// 1 + 2 + 2 for tag, length and setting number.
std::string OlderFileTitle(base::ByteSpan bytes) {
  base::ByteReader in(bytes);
  if (Tag{in.U8()} != Tag::Version || in.U16() != kVersionSize) return {};
  in.Skip(kVersionSize - 1);
  if (in.U8() != kLastFormat || Tag{in.U8()} != Tag::Setting) return {};
  // The slice ends with the record, so `Rest` does not run on into the next one.
  base::ByteReader setting = in.Slice(in.U16());
  return SettingId(setting.U16()) == Id::SettingsTitle ? TextOf(setting.Rest()) : std::string();
}

}  // namespace terminal
