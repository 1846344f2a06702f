#include "xserver/desktop/keymap/key_map.h"

#include <algorithm>

#include "base/byte_reader.h"

namespace xserver {
namespace {

using base::ByteReader;
using Bytes = std::span<const uint8_t>;

constexpr int kLowestKeyCode = 9;
constexpr int kLockModifier = 1;
constexpr int kBackspaceRow = 7;

// Windows reports Num Lock as extended and Pause as plain; the files have them the other way round.
constexpr uint16_t kNumLockInFile = 0x8045;
constexpr uint16_t kPauseInFile = 0xE045;
constexpr uint16_t kReportedPause = scan_code::kPresent | scan_code::kNumLockOrPause;
constexpr uint16_t kReportedNumLock = kReportedPause | scan_code::kExtended;

class TableReader {
 public:
  TableReader(const KeyMapFile& file, const KeyMapOptions& options) : file_(file), options_(options) {}

  std::optional<KeyMap> Read() {
    if (!ReadKeys() || !ReadModifiers()) return std::nullopt;
    OrderBackspaceAndDelete(map_.keySyms, options_.backspaceGivesDelete);
    map_.tables.kind = options_.kind;
    map_.tables.oldFormat = file_.oldFormat;
    const Bytes modeSwitchKeys = Data(KeyMapTag::ModeSwitchKeys);
    map_.tables.modeSwitchKeys.assign(modeSwitchKeys.begin(), modeSwitchKeys.end());
    ReadDeadKeys();
    ReadKindOverrides();
    ReadLayers();
    ReadScanCodes();
    ReadMacros();
    ReadKeyBits();
    ReadCombinations();
    return std::move(map_);
  }

 private:
  Bytes Data(KeyMapTag tag) const { return FindKeyMapRecord(file_, tag); }

  bool InMap(uint32_t key) const {
    return key < kKeyCodeCount && map_.keySyms.Contains(map_.tables.KeyCode(static_cast<KeyNumber>(key)));
  }

  static std::vector<KeySym> ReadSymbols(ByteReader& in, size_t count) {
    std::vector<KeySym> symbols(count);
    for (KeySym& symbol : symbols) symbol = in.U32();
    return symbols;
  }

  // The key number that opens an entry of a symbol table; 0 at the table's end.
  static uint32_t NextKey(ByteReader& in) { return in.Remaining() >= sizeof(uint32_t) ? in.U32() : 0; }

  bool ReadKeys() {
    ByteReader in{Data(KeyMapTag::Keys)};
    in.Skip(1);  // the record is the image of a ChangeKeyboardMapping request
    const int count = in.U8();
    in.Skip(2);
    const int first = in.U8();
    const size_t width = in.U8();
    in.Skip(2);
    map_.tables.keyCodeOffset = std::max(kLowestKeyCode - first, 0);
    const int firstCode = first + map_.tables.keyCodeOffset;
    if (count == 0 || width == 0 || firstCode + count > kKeyCodeCount) return false;
    map_.keySyms = {ReadSymbols(in, static_cast<size_t>(count) * width), static_cast<uint8_t>(firstCode),
                    static_cast<uint8_t>(firstCode + count - 1), width};
    return static_cast<bool>(in);
  }

  bool ReadModifiers() {
    ByteReader in{Data(KeyMapTag::Modifiers)};
    in.Skip(1);  // the image of a SetModifierMapping request
    const size_t keysPerModifier = in.U8();
    in.Skip(2);
    for (int modifier = 0; modifier < kModifierCount; ++modifier) {
      for (const KeyNumber key : in.Bytes(keysPerModifier)) {
        if (key == 0 || !InMap(key)) continue;
        map_.modifierMap[map_.tables.KeyCode(key)] |= static_cast<uint8_t>(1 << modifier);
        if (modifier == kLockModifier) map_.lockKeys.Set(key);
      }
    }
    return static_cast<bool>(in);
  }

  // An entry that runs past the end of its record ends the table, as its terminator would.
  void ReadDeadKeys() {
    ByteReader in{Data(KeyMapTag::DeadKeys)};
    while (const KeyNumber key = in.Remaining() ? in.U8() : 0) {
      DeadKey dead{key, in.U8(), {}};
      dead.pairs.resize(in.U8());
      for (DeadKey::Pair& pair : dead.pairs) pair = {in.U8(), in.U8()};
      if (!in) break;
      map_.tables.deadKeys.push_back(std::move(dead));
    }
  }

  void ReadKindOverrides() {
    ByteReader in{Data(KeyMapTag::KindOverrides)};
    while (const uint32_t key = NextKey(in)) {
      KeyOverride entry{static_cast<KeyNumber>(key), ReadSymbols(in, map_.keySyms.mapWidth)};
      if (!in) break;
      if (InMap(key)) map_.tables.kindOverrides.push_back(std::move(entry));
    }
  }

  std::shared_ptr<KeyLayer> ReadLayer(KeyMapTag tag) {
    if (Data(tag).empty()) return nullptr;
    ByteReader in{Data(tag)};
    auto layer = std::make_shared<KeyLayer>();
    const size_t width = map_.keySyms.mapWidth;
    while (const uint32_t key = NextKey(in)) {
      LayerKey entry{static_cast<KeyNumber>(key), ReadSymbols(in, width), ReadSymbols(in, width)};
      if (!in) break;
      if (InMap(key)) layer->push_back(std::move(entry));
    }
    return layer;
  }

  void ReadLayers() {
    auto& [first, second, third, fourth, fifth] = map_.tables.layers;
    second = ReadLayer(KeyMapTag::Layer2);
    third = ReadLayer(KeyMapTag::Layer3);
    if (!third) third = second;
    if (options_.kind == KeyboardKind::Terminal) return;
    first = ReadLayer(options_.kind == KeyboardKind::Alternate ? KeyMapTag::Layer1Kind1 : KeyMapTag::Layer1);
    fourth = ReadLayer(KeyMapTag::Layer4);
    fifth = ReadLayer(KeyMapTag::Layer5);
  }

  KeyMapTag ScanCodeTag() const {
    if (options_.kind == KeyboardKind::Terminal) return KeyMapTag::ScanCodesKind2;
    if (options_.kind != KeyboardKind::Alternate) return KeyMapTag::ScanCodesKind0;
    return options_.windows95 ? KeyMapTag::ScanCodesKind1Windows95 : KeyMapTag::ScanCodesKind1WindowsNt;
  }

  void ReadScanCodes() {
    for (ByteReader in{Data(ScanCodeTag())}; in.Remaining() >= 2 * sizeof(uint16_t);) {
      uint16_t code = in.U16();
      const uint16_t key = in.U16();
      code = code == kNumLockInFile ? kReportedNumLock : code == kPauseInFile ? kReportedPause : code;
      if (key < kKeyCodeCount) map_.tables.scanCodes.push_back({code, static_cast<KeyNumber>(key)});
    }
  }

  void ReadMacros() {
    const Bytes sequences = Data(KeyMapTag::MacroSequences);
    ByteReader index{Data(KeyMapTag::MacroIndex)};
    while (const KeyNumber key = index.Remaining() ? index.U8() : 0) {
      KeyMacro macro{key, index.U8(), {}};
      const auto offset = index.I16();
      if (!index) break;
      // A sequence that lies outside its record is left out; the other macros stay.
      ByteReader in{sequences};
      in.Skip(offset < 0 ? sequences.size() + 1 : static_cast<size_t>(offset));
      while (const KeyNumber stroke = in.U8()) macro.strokes.push_back({stroke, in.U8()});
      if (!in) continue;
      // Only the first macro of a key and state can ever run, which also bounds the table.
      const auto same = [&](const KeyMacro& other) { return other.key == key && other.state == macro.state; };
      if (std::ranges::none_of(map_.tables.macros, same)) map_.tables.macros.push_back(std::move(macro));
    }
  }

  bool ReadBits(KeyMapTag tag, KeyBits& bits) const {
    const Bytes data = Data(tag);
    if (data.empty()) return false;
    bits = {};
    std::ranges::copy(data.first(std::min(data.size(), bits.bytes.size())), bits.bytes.begin());
    return true;
  }

  void ReadKeyBits() {
    ReadBits(KeyMapTag::LockingKeys, map_.lockKeys);
    if (ReadBits(KeyMapTag::AutoRepeats, map_.autoRepeats)) return;
    for (int code = map_.keySyms.minKeyCode; code <= map_.keySyms.maxKeyCode; ++code) {
      map_.autoRepeats.Set(static_cast<KeyNumber>(code - map_.tables.keyCodeOffset), map_.modifierMap[code] == 0);
    }
  }

  void ReadCombinations() {
    for (ByteReader in{Data(KeyMapTag::ModifierCombinations)}; in.Remaining() >= sizeof(uint32_t);) {
      const ModifierCombination combination{in.U16(), in.U8(), in.U8()};
      if (combination.modifiers == 0) break;
      map_.tables.combinations.push_back(combination);
    }
  }

  const KeyMapFile& file_;
  const KeyMapOptions& options_;
  KeyMap map_;
};

}  // namespace

std::optional<KeyMap> LoadKeyboardTables(const KeyMapFile& file, const KeyMapOptions& options) {
  return TableReader{file, options}.Read();
}

void OrderBackspaceAndDelete(KeySymsRec& keySyms, bool backspaceGivesDelete) {
  constexpr size_t kColumns = 4;
  const KeySym wanted = backspaceGivesDelete ? keysym::kDelete : keysym::kBackSpace;
  const KeySym other = backspaceGivesDelete ? keysym::kBackSpace : keysym::kDelete;
  const std::span<KeySym> row = keySyms.Row(keySyms.minKeyCode + kBackspaceRow);
  for (size_t column = 0; column + 1 < std::min(row.size(), kColumns); column += 2) {
    if (row[column] == other && row[column + 1] == wanted) std::swap(row[column], row[column + 1]);
  }
}

}  // namespace xserver
