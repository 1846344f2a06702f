#include <string_view>

#include "base/byte_writer.h"
#include "xserver/desktop/keymap/key_map_file.h"
#include "xserver/desktop/keymap/key_numbers.h"

namespace xserver {
namespace {

constexpr uint8_t kChangeKeyboardMappingOpcode = 100;
constexpr uint8_t kSetModifierMappingOpcode = 118;
constexpr KeyNumber kFirstKey = 1;
constexpr uint8_t kKeyCount = 246;
constexpr uint8_t kSymbolsPerKey = 2;
constexpr uint8_t kKeysPerModifier = 2;

// Consecutive keys with consecutive symbols.
struct SymbolRun {
  KeyNumber firstKey;
  KeySym firstSymbol;
  bool alsoShifted = false;
  int count = 1;
};
constexpr SymbolRun kSymbolRuns[] = {
    {key::kRightShift, keysym::kShiftRight, true},
    {key::kRightControl, keysym::kControlRight, true},
    {key::kRightAlt, keysym::kAltRight},
    {key::kTab, keysym::kTab, true},
    {key::kLeftAlt, keysym::kAltLeft},
    {key::kClear, keysym::kClear, true},
    {key::kEnter, keysym::kReturn},
    {key::kShift, keysym::kShiftLeft, true},
    {key::kControl, keysym::kControlLeft, true},
    {key::kAlt, keysym::kMenu, true},
    {key::kPause, keysym::kPause, true},
    {key::kCapsLock, keysym::kCapsLock, true},
    {key::kKana, keysym::kKeypadF1, true},
    {key::kEscape, keysym::kEscape, true},
    {key::kSpace, ' '},
    {key::kPageUp, keysym::kPrior, false, 3},
    {key::kHome, keysym::kHome, false, 5},
    {key::kSelect, keysym::kSelect},
    {key::kPrint, keysym::kPrint, true},
    {key::kExecute, keysym::kExecute},
    {key::kInsert, keysym::kInsert},
    {key::kDelete, keysym::kDelete},
    {key::kHelp, keysym::kHelp, true},
    {key::kNumpad0, keysym::kKeypad0, true, 10},
    {key::kNumpad0 + 10, keysym::kKeypadMultiply, true, 6},
    {key::kF1, keysym::kF1, true, 20},
    {key::kNumLock, keysym::kNumLock, true},
    {key::kScrollLock, keysym::kScrollLock, true},
    {key::kKeypadPageUp, keysym::kPrior, false, 3},
    {key::kKeypadHome, keysym::kHome, false, 5},
    {key::kKeypadInsert, keysym::kInsert},
    {key::kKeypadDelete, keysym::kDelete},
    {key::kKeypadEnter, keysym::kKeypadEnter},
    {key::kSecondF11, keysym::kF11, true, 10},
};

// The symbols of printing keys are their Latin-1 characters.
struct CharacterRun {
  KeyNumber firstKey;
  std::string_view plain;
  std::string_view shifted;
};
constexpr CharacterRun kCharacterRuns[] = {
    {'0', "0123456789", ")!@#$%^&*("},
    {'A', "abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    {key::kSemicolon, ";=,-./`", ":+<_>?~"},
    {key::kLeftBracket, "[\\]'", "{|}\""},
};

constexpr KeyNumber kModifierKeys[kModifierCount][kKeysPerModifier] = {
    {key::kRightShift, key::kShift},
    {key::kCapsLock},
    {key::kControl, key::kRightControl},
    {key::kRightAlt, key::kLeftAlt},
};

KeyMapRecord KeyTable() {
  std::array<std::array<KeySym, kSymbolsPerKey>, kFirstKey + kKeyCount> rows{};
  rows[key::kBackspace] = {keysym::kDelete, keysym::kBackSpace};
  for (const SymbolRun& run : kSymbolRuns) {
    for (int i = 0; i < run.count; ++i) {
      const KeySym symbol = run.firstSymbol + i;
      rows[run.firstKey + i] = {symbol, run.alsoShifted ? symbol : kNoSymbol};
    }
  }
  for (const CharacterRun& run : kCharacterRuns) {
    for (size_t i = 0; i < run.plain.size(); ++i) {
      rows[run.firstKey + i] = {static_cast<KeySym>(run.plain[i]), static_cast<KeySym>(run.shifted[i])};
    }
  }

  constexpr uint16_t kRequestLength = 2 + kKeyCount * kSymbolsPerKey;
  base::ByteWriter out;
  out.U8(kChangeKeyboardMappingOpcode);
  out.U8(kKeyCount);
  out.U16(kRequestLength);
  out.U8(kFirstKey);
  out.U8(kSymbolsPerKey);
  out.U16(kRequestLength);
  for (const auto& row : std::span{rows}.subspan(kFirstKey)) {
    for (const KeySym symbol : row) out.U32(symbol);
  }
  return {KeyMapTag::Keys, out.Take()};
}

KeyMapRecord ModifierTable() {
  base::ByteWriter out;
  out.U8(kSetModifierMappingOpcode);
  out.U8(kKeysPerModifier);
  out.U16(1 + 2 * kKeysPerModifier);
  for (const auto& keys : kModifierKeys) out.Bytes(keys);
  return {KeyMapTag::Modifiers, out.Take()};
}

}  // namespace

KeyMapFile BuiltInKeyMap() { return {.records = {KeyTable(), ModifierTable()}}; }

}  // namespace xserver
