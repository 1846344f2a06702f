/*
 * Reads the binary key map records with the tags 8, 9 and 13 and turns them into a present-day key
 * map. RecordReader takes the parts in their stored order: entries, then key names, then action
 * lists, which are joined to the entries that refer to them by slot. Old command numbers and key
 * codes are translated on the way. Checking stops after this parse, while reading goes on to
 * replace the named keys and the current map, which are left alone until the whole record has
 * proved readable.
 */
#include "terminal/input/model/older_key_records.h"

#include <map>

#include "terminal/input/model/key_map.h"
#include "terminal/input/model/named_keys.h"

namespace terminal {
namespace {

enum RecordTag { kOldest = 8, kNarrow = 9, kWide = 13 };

// The present command of each number of the narrow records; 0 for one that no longer exists.
constexpr uint16_t kOldCommands[] = {
    0,   361, 273, 323, 121, 118, 120, 119, 76,  194, 79,  195, 75,  322, 279, 64,  114, 207, 187, 0,   318, 270, 65,
    128, 109, 140, 73,  334, 255, 257, 74,  235, 310, 0,   234, 0,   278, 280, 287, 260, 0,   112, 113, 236, 77,  147,
    124, 231, 395, 0,   400, 331, 211, 314, 311, 313, 312, 352, 353, 354, 355, 356, 357, 358, 359, 325, 0,   0,   0,
    253, 67,  0,   269, 148, 0,   0,   0,   0,   0,   0,   258, 175, 174, 214, 243, 0,   0,   149, 230, 70,  238, 239,
    240, 241, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 210, 208, 209, 172, 191, 271, 291, 248, 226, 141, 177,
    107, 242, 253, 196, 324, 394, 242, 261, 382, 386, 0,   286, 392, 115, 116, 156, 157, 158, 159, 160, 161, 162, 163,
    164, 165, 166, 167, 168, 169, 170, 316, 144, 183, 182, 259, 233, 254, 289, 0,   251, 2,   2,   244, 382, 382, 382,
    382, 382, 388, 150, 108, 272, 218, 389, 390, 391, 333, 330, 329, 81,  69,  326, 228, 250, 180, 282, 283, 284, 281,
    247, 225, 230, 232, 68,  100, 102, 399, 99,  105, 139, 103, 106, 82,  83,  84,  85,  86,  87,  88,  89,  90,  91,
    92,  93,  94,  95,  96,  97,  101, 104, 337, 338, 339, 340, 341, 342, 343, 344, 345, 346, 347, 348, 349, 350, 351};

// kGrey contains the bit of kExtended, so a test for grey must compare both bits: 0x2000 alone
// means extended but not grey.
enum EntryFlag : uint16_t { kModifierBits = 0xFF, kExtended = 0x2000, kGrey = 0x6000, kByScanCode = 0x8000 };
enum ActionForm : uint16_t { kNoAction = 0, kCommandAction = 2, kListAction = 4 };
enum ItemTag : uint8_t { kCommandItem = 2, kTextItem = 3 };

struct OlderEntry {
  uint16_t scanCode;
  KeyCode code;
  uint16_t flags;
  KeyAction action;
  std::optional<uint16_t> listSlot;  // instead of the action
};

struct OlderName {
  std::string name;
  uint8_t scanCode;
  // The key code by which this record's entries refer to the name; KeyCodeOf replaces it with the
  // code that the name is given now.
  uint8_t placeholder;
};

struct OlderRecord {
  KeyMapTable table;
  std::vector<OlderEntry> entries;
  std::vector<OlderName> names;
};

class RecordReader {
 public:
  RecordReader(int tag, base::ByteReader& in) : narrow_{tag != kWide}, in_{in} {}

  std::optional<OlderRecord> Read() {
    const KeyTableId base{in_.U16()};
    const uint16_t count = in_.U16();
    // Without a built-in table the record's own entries make the table, with room for as many.
    auto table = base == KeyTableId::None ? KeyMapTable::NewKeyMapTable(count) : KeyMapTable::LoadKeyMapResource(base);
    ReadEntries(count);
    ReadNames();
    ReadLists();
    // A missing table is reported only here, after all parts are read, so that the reader has
    // moved past the record in that case too.
    if (!in_ || !table) return std::nullopt;
    record_.table = std::move(*table);
    return std::move(record_);
  }

 private:
  CommandId MapOldCommandNumber(uint16_t number) const {
    // A narrow number is an index into the table, so 2 becomes 273. One beyond the table's end
    // becomes 0 and so ends as Nothing, like a command that is gone.
    if (narrow_) number = number < std::size(kOldCommands) ? kOldCommands[number] : 0;
    return number == 0 || CommandId{number} >= CommandId::None ? CommandId::Nothing : CommandId{number};
  }

  static KeyCode MapOldKeyCode(KeyCode code) {
    constexpr KeyCode kOldGreyEnter = 43;
    constexpr KeyCode kOldGreyBase = 255;
    if (code == kOldGreyEnter) return key::Grey(key::kEnter);
    // The codes 256 to 510 are the grey twins of 1 to 255: 300 becomes the grey form of 45.
    return code > kOldGreyBase && code <= 2 * kOldGreyBase ? key::Grey(code - kOldGreyBase) : code;
  }

  void ReadEntries(size_t limit) {
    for (size_t count = 0; in_; ++count) {
      // The braces matter: they guarantee evaluation from left to right, so the three reads follow
      // the order of the fields in the record.
      OlderEntry entry{in_.U16(), in_.U16(), in_.U16()};
      const uint16_t form = in_.U16();
      const uint16_t operand = in_.U16();
      // A narrow list ends at key code 0. In a wide one the flags must be 0 as well, since an
      // entry bound by its scan code may have no key code.
      if (entry.code == 0 && (narrow_ || entry.flags == 0)) return;
      // Tested after the end mark, so that a full list passes: with a limit of 2, the third round
      // may find the end mark but no further entry. Skipped entries count too.
      if (count == limit) return in_.Fail();
      if (!narrow_ && form == kNoAction && operand == 0) continue;
      if (narrow_) entry.code = MapOldKeyCode(entry.code);
      entry.action = KeyAction{MapOldCommandNumber(operand)};
      // For a list the operand is a slot, not a command, so the action set above means nothing
      // until ReadLists replaces it.
      if (form == kListAction) entry.listSlot = operand;
      record_.entries.push_back(std::move(entry));
    }
  }

  void ReadNames() {
    constexpr size_t kNameSize = 20;
    while (in_) {
      const std::string_view name = in_.FixedText(kNameSize);
      const uint16_t scanCode = in_.U16();
      const uint8_t placeholder = in_.U8();
      in_.Skip(1);
      // The end mark is a full row of 24 bytes, so it is read whole before leaving; otherwise the
      // lists would be read from the wrong place.
      if (scanCode == 0) return;
      record_.names.push_back({std::string{name}, static_cast<uint8_t>(scanCode), placeholder});
    }
  }

  // A narrow block's items fill it after its header, but for one spare byte at its end. Blocks whose items end where
  // their header's used field says, and not there, are read as far as that field says.
  std::optional<KeyAction> RebuildOlderAction(base::ByteReader block) const {
    constexpr size_t kHeaderBytes = 6;
    constexpr size_t kUnusedHeaderBytes = 4;
    constexpr size_t kSpareBytes = 1;
    const size_t size = block.Remaining();
    const uint16_t used = block.U16();
    block.Skip(kUnusedHeaderBytes);
    if (narrow_ && size > kHeaderBytes + kSpareBytes) {
      // Tried on a copy of the reader, so that a failure leaves the block just behind its header
      // for the second attempt. A block of 12 bytes has 12 - 6 - 1 = 5 bytes of items.
      if (auto whole = RebuildItems(base::ByteReader{block}.Slice(size - kHeaderBytes - kSpareBytes))) return whole;
    }
    return RebuildItems(block.Slice(used));
  }

  // A script is stored as its command followed by its texts.
  std::optional<KeyAction> RebuildItems(base::ByteReader in) const {
    std::vector<ActionItem> items;
    int textsAwaited = 0;
    while (!in.AtEnd()) {
      const uint8_t tag = in.U8();
      // For a command this is its number, for a text its length in bytes.
      const uint16_t number = narrow_ ? in.U8() : in.U16();
      if (tag == kCommandItem) {
        const CommandId command = MapOldCommandNumber(number);
        const auto script = ScriptKindOf(command);
        items.push_back(script ? ActionItem::Of(*script, "") : ActionItem::Of(command));
        // A script with an argument awaits two texts, another script one. Any later command starts
        // the count afresh, so texts that are absent stay empty.
        textsAwaited = script ? 1 + items.back().HasArgument() : 0;
      } else if (tag != kTextItem) {
        in.Fail();
      } else if (textsAwaited == 0) {
        items.push_back(ActionItem::Of(ActionItem::Kind::Text, std::string{in.FixedText(number)}));
      } else {
        // The last item is still the script, since awaited texts are stored in it and not added as
        // items. With two awaited, the first becomes its text and the second its argument.
        ActionItem& script = items.back();
        (--textsAwaited == 0 && script.HasArgument() ? script.argument : script.text) = in.FixedText(number);
      }
    }
    return in ? MakeAction(std::move(items)) : std::nullopt;
  }

  void ReadLists() {
    const uint16_t slotCount = in_.U16();
    const uint16_t listCount = in_.U16();
    if (listCount > slotCount) in_.Fail();
    std::map<uint16_t, KeyAction> lists;
    for (int i = 0; i < listCount && in_; ++i) {
      const uint16_t slot = in_.U16();
      auto action = RebuildOlderAction(in_.Slice(in_.U16()));
      if (slot >= slotCount || !action) return in_.Fail();
      lists[slot] = std::move(*action);
    }
    for (OlderEntry& entry : record_.entries) {
      if (!entry.listSlot) continue;
      // Tested first because the map's index operator would quietly create an empty action for a
      // slot that no list has filled.
      if (!lists.contains(*entry.listSlot)) return in_.Fail();
      // Copied rather than moved, as several entries may share a slot.
      entry.action = lists[*entry.listSlot];
    }
  }

  bool narrow_;
  // The caller's own reader, so that reading here moves it past the record.
  base::ByteReader& in_;
  OlderRecord record_;
};

std::optional<OlderRecord> ReadRecord(int tag, base::ByteReader& in) {
  if (tag != kOldest && tag != kNarrow && tag != kWide) return std::nullopt;
  return RecordReader{tag, in}.Read();
}

// A scan code flag takes precedence over names, and names over the plain code. Gives nothing when
// no key code is left for a new name; the caller then drops that entry and keeps the rest.
std::optional<KeyCode> KeyCodeOf(const OlderEntry& entry, const std::vector<OlderName>& names) {
  if (entry.flags & kByScanCode) return DefineScanCodeKey({entry.scanCode, (entry.flags & kExtended) != 0});
  for (const OlderName& name : names) {
    const bool keepsItsCode = entry.code == key::kAdd && name.name == "KpPlus";
    if (entry.code == name.placeholder && !keepsItsCode) return DefineKeyName(name.name, {name.scanCode});
  }
  return ((entry.flags & kGrey) == kGrey ? key::Grey(entry.code) : entry.code) & key::kLast;
}

}  // namespace

bool CheckKeyMapItem(int tag, base::ByteReader& in) { return ReadRecord(tag, in).has_value(); }

bool ReadKeyMapSection(int tag, base::ByteReader& in) {
  std::optional<OlderRecord> record = ReadRecord(tag, in);
  if (!record) return false;
  // Must come after the parse, so that a damaged record costs no names, and before the loop, whose
  // calls to KeyCodeOf define the new ones.
  FreeKeyNames();
  for (OlderEntry& entry : record->entries) {
    const auto code = KeyCodeOf(entry, record->names);
    if (code)
      record->table.SetKeyMapEntry({*code, Modifiers::FromBits(entry.flags & kModifierBits)}, std::move(entry.action),
                                   /*force*/ true);
  }
  SetCurrentKeyMap(std::move(record->table));
  return true;
}

}  // namespace terminal
