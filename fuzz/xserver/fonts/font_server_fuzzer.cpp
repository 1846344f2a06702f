/*
 * Parses the input as raw font server messages, then patches valid bitmaps, extents and info
 * replies with it and builds a font from them. The info goes into the font first, then the
 * extents, and the bitmaps last; a refusal at any of these steps ends the run before the font is
 * used.
 */
#include "fuzz/xserver/fonts/font_fuzzing.h"
#include "xserver/fonts/protocol/server_glyphs.h"
#include "xserver/fonts/testing/fs_script.h"
#include "xserver/fonts/testing/sample_fonts.h"

using namespace xserver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const base::ByteSpan input(data, size);
  // Parity picks the version, so no input byte is spent on it.
  const int version = size % 2 == 0 ? 2 : 1;
  fs::SetupReply setup;
  size_t setupSize = 0;
  fs::ParseSetupReply(input, setup, setupSize);
  if (fs::ServerMessage message; fs::ParseMessage(input, message) == fs::Framing::Complete) {
    fs::ParseOpenReply(message);
    fs::ParseListReply(message);
    fs::ParseListInfoReply(message, version);
  }

  // The three replies that make a font, each with a third of the changes.
  using namespace samples;
  static const auto original = ReadBdf(TerminalBdf());
  // For 20 bytes each part is 6 long, two patches, and the last 2 bytes patch nothing.
  const auto changes = [&](size_t part) { return input.subspan(part * (size / 3), size / 3); };
  const base::ByteVector bitmapsBody = Patched(FsBitmapsBody(*original, AllCodes(*original), true), changes(0));
  const auto bitmaps = fs::ParseBitmapsReply({.body = bitmapsBody});
  const auto extents = fs::ParseExtentsReply({.body = Patched(FsExtentsBody(*original), changes(1))});
  const auto info = fs::ParseInfoReply({.body = Patched(FsInfoBody(*original), changes(2))}, version);
  if (!info || !extents || !bitmaps) return 0;
  FontRec font;
  font.info = *info;
  ServerGlyphs glyphs(font);
  if (!glyphs.TakeExtents(*extents, version)) return 0;
  glyphs.MissingRanges(input, FontEncoding::Linear8Bit);
  if (glyphs.TakeBitmaps(*bitmaps, {})) UseFont(font);
  return 0;
}
