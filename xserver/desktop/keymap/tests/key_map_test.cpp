/*
 * Checks how key maps are read and merged, and what the translator then makes of key messages.
 * Load puts a test's own records ahead of the built-in ones, BareKeyboard joins the resulting map
 * to a translator, and Play sends key messages and hands back what reached the device. Held keys,
 * modifier state and a waiting dead key carry over from one Play to the next on the same keyboard,
 * so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include "base/byte_writer.h"
#include "testing/temp_folder.h"
#include "xserver/desktop/keymap/key_layers.h"
#include "xserver/desktop/keymap/tests/bare_keyboard.h"

namespace testing {
namespace {

using namespace xserver;
using enum KeyMapTag;
using Bytes = std::vector<uint8_t>;

// A keycode, not a key number: key 'A' is 65, and its symbols sit 8 higher in the built-in map's
// table.
constexpr int kCodeOfA = 73;

// The built-in map, with these records taking precedence.
std::optional<KeyMap> Load(std::vector<KeyMapRecord> records = {}, const KeyMapOptions& options = {}) {
  KeyMapFile file = BuiltInKeyMap();
  file.records.insert(file.records.begin(), records.begin(), records.end());
  return LoadKeyboardTables(file, options);
}

// Key numbers, negative for a release; and the same for what reaches X.
std::vector<int> Play(BareKeyboard& keyboard, const std::vector<int>& keys) {
  // The sign chooses press or release, so -69 lifts 'E'. Scan code and extended flag stay unset,
  // which makes key::kHome, for one, arrive as the keypad's Home.
  for (const int key : keys)
    keyboard.translator.TranslateKey({.press = key > 0, .virtualKey = static_cast<uint8_t>(std::abs(key))});
  // Emptying the list limits each result to what came since the last call, and lets an empty
  // `keys` collect what direct calls of TranslateKey delivered.
  return std::exchange(keyboard.delivered, {});
}

TEST(KeyMapFiles, TheShippedFileIsTheBuiltInMapAndNoPartOfItIsAMap) {
  const std::string shipped = ReadFileText(SourcePath("xserver/desktop/keymap/maps/us.kmp")).value();
  const Bytes bytes{shipped.begin(), shipped.end()};
  const KeyMap map = LoadKeyboardTables(ReadKeyMapFile(bytes).value(), {}).value();
  EXPECT_EQ(map.keySyms, Load()->keySyms);
  EXPECT_EQ(map.modifierMap, Load()->modifierMap);
  EXPECT_EQ(map.keySyms.At(kCodeOfA, 0), 'a');
  EXPECT_EQ(map.keySyms.At(kCodeOfA, 1), 'A');
  EXPECT_TRUE(map.autoRepeats.Test('A'));
  EXPECT_FALSE(map.autoRepeats.Test(key::kShift));
  for (size_t size = 0; size < bytes.size(); ++size) ASSERT_FALSE(ReadKeyMapFile(std::span{bytes}.first(size))) << size;
}

TEST(KeyMapFiles, AnOldFileIsConverted) {
  base::ByteWriter old;
  old.U8(12).CString("12345keymap").U8(1).Text("T").U8(0).U8(1).Text("M").U16(0);
  old.U8(100).U8(2).U16(0).U8(12).U8(1).U16(0).U32('x').U32('y');
  old.U8(118).U8(1).U16(0).U8(13).Bytes(Bytes(7));
  old.U16(5).Bytes(Bytes{12, 0, 1, 13, 12});
  const KeyMapFile file = ReadKeyMapFile(old.View()).value();
  const KeyMap map = LoadKeyboardTables(file, {}).value();
  EXPECT_TRUE(map.tables.oldFormat);
  EXPECT_EQ(map.keySyms, (KeySymsRec{{'x', 'y'}, 12, 13, 1}));
  EXPECT_EQ(map.modifierMap[13], 1);
  EXPECT_EQ(map.tables.deadKeys.size(), 1);
  // Without auto-repeat bits every key but the modifiers repeats, by its key number.
  EXPECT_TRUE(map.autoRepeats.Test(12));
  EXPECT_FALSE(map.autoRepeats.Test(13));
  EXPECT_FALSE(map.autoRepeats.Test(1));
  EXPECT_EQ(ReadKeyMapFile(WriteKeyMapFile(file)).value().records, file.records);
  EXPECT_FALSE(ReadKeyMapFile(old.View().first(old.Size() - 1)));
}

TEST(KeyMapFiles, ADamagedKeyOrModifierTableRefusesTheMap) {
  const std::vector<KeyMapRecord> cases[] = {
      {{KeyMapTag::Keys, {}}},
      {{KeyMapTag::Keys, {100, 200, 0, 0, 1, 200, 0, 0, 1, 2, 3, 4}}},
      {{Modifiers, {}}},
      {{Modifiers, {118, 9, 0, 0, 16, 17}}},
  };
  // The number printed is the case's index, taken from its address in the array, so `records` has
  // to stay a reference.
  for (const auto& records : cases) EXPECT_FALSE(Load(records)) << &records - cases;
}

// What lies past the end of its record is not read; the entries before it, and the other tables, stay.
TEST(KeyMapFiles, AnOptionalTableLosesOnlyWhatRunsPastItsRecord) {
  const KeyMap map = Load({{DeadKeys, {'A', 0, 1, 'B', 'C', 'D', 0, 9, 'E'}},
                           {Layer1, {'A', 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 'B', 0, 0, 0, 1}},
                           {MacroIndex, {'A', 0, 0x40, 0, 'B', 0, 0xFF, 0xFF, 'C', 0, 4, 0, 'D', 0, 8, 0, 0, 0}},
                           {MacroSequences, {'X', 0, 0, 0, 'Y', 0, 0, 0, 'Z', 0}}})
                         .value();
  // The entry for 'D' announces nine pairs with one byte left, so only 'A', with its single pair,
  // is whole.
  ASSERT_EQ(map.tables.deadKeys.size(), 1);
  EXPECT_EQ(map.tables.deadKeys[0].key, 'A');
  ASSERT_TRUE(map.tables.layers[0]);
  // An entry is a key and four symbols of four bytes each, 20 in all; 'B' has only 5 left.
  ASSERT_EQ(map.tables.layers[0]->size(), 1);
  EXPECT_EQ(map.tables.layers[0]->front().key, 'A');
  // Index offsets count bytes into the 10-byte sequence record. 'A' at 64 and 'B' at 65535 lie
  // outside it, 'D' at 8 finds 'Z' without a closing zero, and 'C' at 4 finds 'Y' and its zero.
  ASSERT_EQ(map.tables.macros.size(), 1);
  EXPECT_EQ(map.tables.macros[0].key, 'C');
  EXPECT_EQ(map.tables.macros[0].strokes.size(), 1);
  EXPECT_EQ(map.keySyms.At(kCodeOfA, 0), 'a');
}

// A modifier key beyond the key table would otherwise land on a keycode that no client is told of.
TEST(KeyMapFiles, AModifierKeyOutsideTheKeyTableIsLeftOut) {
  const KeyMap map = Load({{Modifiers, {118, 1, 3, 0, 250, 0, 0, 0, 0, 0, 0, 0}}}).value();
  EXPECT_EQ(std::ranges::count(map.modifierMap, 0), std::ssize(map.modifierMap));
}

TEST(KeyMapFiles, BackspaceGivesDeleteOnRequest) {
  const int code = Load()->tables.KeyCode(key::kBackspace);
  EXPECT_EQ(Load()->keySyms.At(code, 0), keysym::kBackSpace);
  EXPECT_EQ(Load({}, {.backspaceGivesDelete = true})->keySyms.At(code, 0), keysym::kDelete);
}

TEST(KeyLayers, ALayerHidesSymbolsUntilItIsTakenOut) {
  base::ByteWriter layer;
  for (const uint32_t key : {uint32_t{'A'}, uint32_t{'C'}, uint32_t{'Z'}, 999u})
    layer.U32(key).U32('1').U32('2').U32(0).U32(0);
  KeyMap map = Load({{Layer1, layer.Take()}}).value();
  // A copy, since the switch rewrites the symbols in place and the last check needs them as they
  // were.
  const KeySymsRec plain = map.keySyms;
  KeyBits layered;
  SwitchKeyLayer(map.keySyms, map.tables, kKeyMapJustLoaded, 1, layered);
  EXPECT_EQ(map.keySyms.At(kCodeOfA, 1), '2');
  EXPECT_TRUE(layered.Test('A'));
  // 'B' has no entry yet lies inside the first run, so a run may bridge a gap; 'Z' is far enough
  // off to start its own, and 999 gets none.
  EXPECT_EQ(KeyLayerRuns(map.tables, 1), (std::vector<KeyRun>{{'A', 'C'}, {'Z', 'Z'}}));
  SwitchKeyLayer(map.keySyms, map.tables, 1, kNoKeyLayer, layered);
  EXPECT_EQ(map.keySyms, plain);
}

TEST(KeyTranslation, KeysThatShareAVirtualKeyAreToldApart) {
  // The file writes Num Lock as 0x8045 and Pause as 0xE045; Windows reports the one extended and the other not.
  BareKeyboard keyboard{Load({{ScanCodesKind0, {0x10, 0x80, 'A', 0, 0x45, 0x80, 'N', 0, 0x45, 0xE0, 'P', 0}}}).value()};
  const std::pair<KeyMessage, int> cases[] = {
      {{.virtualKey = key::kEnter}, key::kEnter},
      {{.virtualKey = key::kEnter, .extended = true}, key::kKeypadEnter},
      {{.virtualKey = key::kShift, .scanCode = scan_code::kRightShift}, key::kRightShift},
      {{.virtualKey = key::kControl, .extended = true}, key::kRightControl},
      {{.virtualKey = key::kAlt}, key::kLeftAlt},
      {{.virtualKey = key::kHome}, key::kKeypadHome},
      {{.virtualKey = key::kHome, .extended = true}, key::kHome},
      {{.virtualKey = 'Q', .scanCode = 0x10}, 'A'},
      {{.virtualKey = key::kNumLock, .scanCode = 0x45, .extended = true}, 'N'},
      {{.virtualKey = key::kPause, .scanCode = 0x45}, 'P'},
  };
  for (auto [message, expected] : cases) {
    message.press = true;
    keyboard.translator.TranslateKey(message);
    EXPECT_EQ(Play(keyboard, {}), std::vector{expected});
  }
  EXPECT_TRUE((Play(keyboard, {255, -255}).empty()));
}

TEST(KeyTranslation, HeldKeysRepeatAndStaleOnesAreReleased) {
  BareKeyboard keyboard{Load().value()};
  for (const uint8_t key : {uint8_t{'A'}, uint8_t{key::kShift}})
    keyboard.translator.TranslateKey({.press = true, .virtualKey = key, .repeatCount = 2, .wasDown = true});
  // The repeat count of 2 in a single message makes two presses of 'A', with no release between
  // them.
  EXPECT_EQ(Play(keyboard, {}), (std::vector<int>{'A', 'A'}));
  KeyBits stillDown;
  stillDown.Set('A');
  keyboard.translator.ReleaseStaleKeys(stillDown);
  EXPECT_EQ(Play(keyboard, {}), std::vector<int>{-key::kShift});
}

// Windows keeps the state of such a key under the virtual key that it reports, not under our own number.
TEST(KeyTranslation, AKeyOfOurOwnNumberIsStaleWhenItsVirtualKeyIsUp) {
  BareKeyboard keyboard{Load().value()};
  keyboard.translator.TranslateKey({.press = true, .virtualKey = key::kShift, .scanCode = scan_code::kRightShift});
  keyboard.translator.TranslateKey({.press = true, .virtualKey = key::kHome});
  EXPECT_EQ(Play(keyboard, {}), (std::vector<int>{key::kRightShift, key::kKeypadHome}));
  KeyBits stillDown;
  // The set names Shift and Home as Windows does. Looked up by key number, the right Shift would
  // seem to be up and would be released here.
  stillDown.Set(key::kShift);
  stillDown.Set(key::kHome);
  keyboard.translator.ReleaseStaleKeys(stillDown);
  EXPECT_TRUE(Play(keyboard, {}).empty());
  keyboard.translator.ReleaseStaleKeys({});
  EXPECT_EQ(Play(keyboard, {}), (std::vector<int>{-key::kRightShift, -key::kKeypadHome}));
}

TEST(KeyTranslation, DeadKeysMacrosAndCombinations) {
  constexpr uint8_t kControlBit = 4;
  BareKeyboard keyboard{Load({{DeadKeys, {'D', 0, 1, 'E', 'X', 0}},
                              {MacroIndex, {'M', 0, 2, 0, 0, 0}},
                              {MacroSequences, {0, 0, key::kShift, 0, 'H', 0, 'I', 0, 0, 0}},
                              {ModifierCombinations, {kControlBit, 0, 'C', 'Y', 0, 0, 0, 0}}})
                            .value()};
  using Keys = std::vector<int>;
  // 'D' is held back until the next key. 'E' completes the pair and goes out as 'X', and its
  // release has to be turned into 'X' too, or 'X' would stay down.
  EXPECT_EQ(Play(keyboard, {'D', 'E', -'E'}), (Keys{'X', -'X'}));
  EXPECT_EQ(Play(keyboard, {'E', -'E'}), (Keys{'E', -'E'}));  // the pair is done with, and the key is plain again
  // 'F' forms no pair, so the dead key is typed first, as a press and release of its own.
  EXPECT_EQ(Play(keyboard, {'D', 'F', -'F'}), (Keys{'D', -'D', 'F', -'F'}));
  // The macro runs on the press of 'M', whose own events are swallowed. Its Shift is held for one
  // stroke: 'H' comes shifted and 'I' plain.
  EXPECT_EQ(Play(keyboard, {'M', -'M'}), (Keys{key::kShift, 'H', -'H', -key::kShift, 'I', -'I'}));
  // Control is lifted before 'Y', since clients would otherwise see Control held with the key that
  // replaces Control and 'C'.
  EXPECT_EQ(Play(keyboard, {key::kControl, 'C', -'C'}), (Keys{key::kControl, -key::kControl, 'Y', -'Y'}));
}

TEST(KeyTranslation, TheLockLightFollowsTheSymbolAndNotTheKey) {
  BareKeyboard keyboard{Load().value()};
  Play(keyboard, {key::kScrollLock, -key::kScrollLock});
  EXPECT_TRUE(keyboard.toggled.empty());
  // Gives 'A' the Scroll Lock symbol in the device's live table. Windows knows nothing of this and
  // will not switch the light, so the translator must ask for the toggle, once for press and
  // release together.
  keyboard.keys.curKeySyms.Row(kCodeOfA)[0] = keysym::kScrollLock;
  Play(keyboard, {'A', -'A'});
  EXPECT_EQ(keyboard.toggled, std::vector<int>{key::kScrollLock});
}

}  // namespace
}  // namespace testing
