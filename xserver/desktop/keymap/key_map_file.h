// The bytes of a keyboard map file (.kmp): a name field and a sequence of tagged records.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace xserver {

enum class KeyMapTag : uint16_t {
  Title = 0xFE01,
  FileName = 0xFE02,
  Model = 0xFE03,
  Keys = 0xFE04,
  Modifiers = 0xFE05,
  DeadKeys = 0xFE06,
  Layer1 = 0xFE10,
  Layer2 = 0xFE11,
  Layer3 = 0xFE12,
  Layer4 = 0xFE13,
  Layer5 = 0xFE14,
  MacroSequences = 0xFE20,
  MacroIndex = 0xFE21,
  AutoRepeats = 0xFE22,
  LockingKeys = 0xFE23,
  ModifierCombinations = 0xFE24,
  ScanCodesKind0 = 0xFE25,
  ScanCodesKind1Windows95 = 0xFE26,
  ScanCodesKind1WindowsNt = 0xFE27,
  ScanCodesKind2 = 0xFE28,
  KindOverrides = 0xFE29,
  Layer1Kind1 = 0xFE32,
  ModeSwitchKeys = 0xFE33,
  Pad = 0xFEED,
  End = 0xFEFF,
};

struct KeyMapRecord {
  KeyMapTag tag;
  std::vector<uint8_t> data;

  bool operator==(const KeyMapRecord&) const = default;
};

// Records with tags unknown here are kept, so that a map can be written back whole.
struct KeyMapFile {
  std::vector<KeyMapRecord> records;
  bool oldFormat = false;
};

// Reads either format; none for anything else or a damaged file.
std::optional<KeyMapFile> ReadKeyMapFile(std::span<const uint8_t> bytes);

// Whether the bytes name themselves an old map, converted or not.
bool IsOldKeyMap(std::span<const uint8_t> bytes);

// False for an old map with a table too long for a record.
bool FitsCurrentFormat(const KeyMapFile& file);

// Writes the current format.
std::vector<uint8_t> WriteKeyMapFile(const KeyMapFile& file);

// The data of the first record with the tag; empty when there is none.
std::span<const uint8_t> FindKeyMapRecord(const KeyMapFile& file, KeyMapTag tag);

// A US keyboard, used when no file can be.
KeyMapFile BuiltInKeyMap();

}  // namespace xserver
