// A keyboard map file, and typing with it. The input is tried as a whole file and as records added to a sound one.
#include "base/byte_reader.h"
#include "xserver/desktop/keymap/key_layers.h"
#include "xserver/desktop/keymap/tests/bare_keyboard.h"

namespace {

using namespace xserver;

// The reader is a copy, so what is read here does not move the caller's position.
void Use(const KeyMapFile& file, base::ByteReader in) {
  auto map = LoadKeyboardTables(file, {KeyboardKind(in.U8() % 3), in.U8() % 2 != 0, in.U8() % 2 != 0});
  if (!map) return;
  testing::BareKeyboard keyboard{std::move(*map)};
  KeyBits layered;
  // The remainder is taken by one more than the layer count, so the count itself is also tried.
  const int layer = in.U8() % (kKeyLayerCount + 1);
  SwitchKeyLayer(keyboard.keys.curKeySyms, keyboard.map.tables, kKeyMapJustLoaded, layer, layered);
  KeyLayerRuns(keyboard.map.tables, layer);
  // Each key takes three bytes: the flags, then two values, read in that order because a braced
  // list is evaluated from left to right.
  while (in.Remaining() >= 3) {
    const uint8_t flags = in.U8();
    keyboard.translator.TranslateKey({(flags & 1) != 0, in.U8(), 2, in.U8(), (flags & 2) != 0, (flags & 4) != 0});
  }
  keyboard.translator.ReleaseStaleKeys({});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  base::ByteReader in{{data, size}};
  if (const auto file = ReadKeyMapFile({data, size})) Use(*file, in);

  static const KeyMapFile sound = BuiltInKeyMap();
  // The sound map is built once and copied, so that added records do not pile up from run to run.
  KeyMapFile file = sound;
  for (int records = in.U8() % 4; records > 0; --records) {
    // Tags run from 0xFE00 to 0xFE33.
    const auto tag = KeyMapTag(0xFE00 + in.U8() % 0x34);
    const base::ByteSpan bytes = in.Bytes(in.U8());
    // New records go to the front, so the one added last comes first and all stand before the
    // built-in ones.
    file.records.insert(file.records.begin(), {tag, {bytes.begin(), bytes.end()}});
  }
  Use(file, in);
  return 0;
}
