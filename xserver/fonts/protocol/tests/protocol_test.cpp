/*
 * Compares request bytes with literals, feeds the parsers whole, cut and contradictory replies,
 * and rebuilds sample fonts through ServerGlyphs. The reply bodies are made from fonts read from
 * BDF text, so that a rebuilt font can be compared with its source.
 */
#include <gtest/gtest.h>

#include "xserver/fonts/protocol/server_glyphs.h"
#include "xserver/fonts/testing/fs_script.h"
#include "xserver/fonts/testing/sample_fonts.h"

namespace xserver {
namespace {

using namespace samples;
using namespace std::string_view_literals;

// The message is a view of the body, so the bytes must outlive its use. A temporary passed here
// lasts until the end of the full expression.
fs::ServerMessage Reply(base::ByteSpan body, uint8_t detail = 0) { return {.detail = detail, .body = body}; }

TEST(FsRequests, HaveTheWireLayout) {
  EXPECT_EQ(base::AsText(fs::ClientPrefix()), "l\0\2\0\0\0\0\0"sv);
  const FontResolution kTwo[] = {{75, 100}, {100, 100, 140}};
  // The escapes are octal, so 13 is opcode 11. K, d and x are 75, 100 and 120, the last being the
  // point size that kTwo leaves at its default. The 10 bytes are padded to 12, a length of 3.
  EXPECT_EQ(base::AsText(fs::SetResolution(std::span(kTwo).first(1))), "\13\1\3\0K\0d\0x\0\0\0"sv);
  EXPECT_EQ(base::AsText(fs::SetResolution(kTwo)), "\13\2\4\0K\0d\0x\0d\0d\0\x8C\0"sv);
  EXPECT_EQ(base::AsText(fs::OpenBitmapFont(7, {}, "abcd")), "\17\0\6\0\7\0\0\0\37\0\0\0\3\0\0\0\4abcd\0\0\0"sv);
  const CharRange ranges[] = {{0x0102, 0x0103}};
  EXPECT_EQ(base::AsText(fs::QueryXBitmaps16(7, 3, ranges, 2)), "\24\1\5\0\7\0\0\0\3\0\0\0\2\0\0\0\1\2\1\3"sv);
  EXPECT_TRUE(base::AsText(fs::QueryXBitmaps16(7, 3, ranges, 1)).ends_with("\2\1\3\1"));
}

TEST(FsReplies, AreFramed) {
  const std::string setup = FsSetup(2, 0, {"tcp/a:1", "b"});
  fs::SetupReply reply;
  size_t size = 0;
  for (size_t cut = 0; cut < setup.size(); ++cut) {
    EXPECT_EQ(fs::ParseSetupReply(base::AsBytes(setup).first(cut), reply, size), fs::Framing::Incomplete);
  }
  EXPECT_EQ(fs::ParseSetupReply(base::AsBytes(setup + "more"), reply, size), fs::Framing::Complete);
  EXPECT_EQ(size, setup.size());
  EXPECT_EQ(reply.alternates, (std::vector<std::string>{"tcp/a:1", "b"}));
  EXPECT_EQ(fs::ParseSetupReply(base::AsBytes(FsSetup(3)), reply, size), fs::Framing::Corrupt);

  fs::ServerMessage message;
  // A length of 3 units promises 12 bytes, and 10 are here.
  EXPECT_EQ(fs::ParseMessage(base::AsBytes("\0\0\1\0\3\0\0\0ab"sv), message), fs::Framing::Incomplete);
  // A length of 1 unit is 4 bytes, less than the header itself.
  EXPECT_EQ(fs::ParseMessage(base::AsBytes("\0\0\1\0\1\0\0\0"sv), message), fs::Framing::Corrupt);
  // The length is 0x40000002 units. Multiplied by four in 32 bits it would wrap to 8 and pass for
  // a bare header.
  EXPECT_EQ(fs::ParseMessage(base::AsBytes("\0\0\1\0\2\0\0\x40"sv), message), fs::Framing::Corrupt);
}

TEST(FsReplies, BuildTheFontThatTheServerHas) {
  for (const std::string& bdf : {TerminalBdf(), WideBdf(-2)}) {
    const auto original = ReadBdf(bdf);
    FontRec font;
    font.info = fs::ParseInfoReply(Reply(FsInfoBody(*original)), 2).value();
    ServerGlyphs glyphs(font);
    ASSERT_TRUE(glyphs.TakeExtents(fs::ParseExtentsReply(Reply(FsExtentsBody(*original))).value(), 2));
    const auto bitmaps =
        FsBitmapsBody(*original, AllCodes(*original), glyphs.BitmapFormat() & bitmap_format::kImageRectMax);
    ASSERT_TRUE(glyphs.TakeBitmaps(fs::ParseBitmapsReply(Reply(bitmaps)).value(), {}));
    EXPECT_TRUE(glyphs.Complete());
    EXPECT_EQ(font.info, original->info);
    for (const unsigned code : AllCodes(font)) EXPECT_EQ(PictureOf(font, code), PictureOf(*original, code));
  }
}

TEST(FsReplies, ThatDoNotFitAreRefused) {
  const auto original = ReadBdf(WideBdf());
  const base::ByteVector listed = FsListInfoBody(*original, "name", 3);
  EXPECT_EQ(fs::ParseListInfoReply(Reply(listed, 4), 2)->name, "name");
  for (size_t cut = 0; cut < listed.size(); ++cut)
    EXPECT_FALSE(fs::ParseListInfoReply(Reply(base::ByteSpan(listed).first(cut), 4), 2));

  FontRec font;
  font.info = original->info;
  ServerGlyphs glyphs(font);
  std::vector<CharMetrics> extents = fs::ParseExtentsReply(Reply(FsExtentsBody(*original))).value();
  EXPECT_FALSE(glyphs.TakeExtents(std::span(extents).subspan(1), 2));
  // Makes the box of 'A' one row taller than the bitmap that the original font has for it.
  extents['A' - ' '].ascent += 1;
  ASSERT_TRUE(glyphs.TakeExtents(extents, 2));
  // 'A' and 'B' share the group 64 to 79, which starts at its first missing cell and is cut at the
  // last column, 'B'. A character that the font lacks falls back on '?' (63), the last of the
  // group 48 to 63.
  EXPECT_EQ(glyphs.MissingRanges(base::AsBytes("B A!"), FontEncoding::Linear8Bit),
            (std::vector<CharRange>{{'A', 'B'}, {'?', '?'}}));
  // The first body has a bitmap for 'A' that is too short for the enlarged box; the second covers
  // one character where the whole font was asked for.
  for (const auto& codes : {AllCodes(font), std::vector<unsigned>{' '}}) {
    const base::ByteVector body = FsBitmapsBody(*original, codes, false);
    EXPECT_FALSE(glyphs.TakeBitmaps(fs::ParseBitmapsReply(Reply(body)).value(), {}));
  }
}

}  // namespace
}  // namespace xserver
