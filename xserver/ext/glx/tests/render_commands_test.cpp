/*
 * Builds GLX render commands byte by byte, runs them through WalkRenderCommands and checks its
 * verdict and the fields it passes to its callback. Command lays out one well-framed command,
 * while cases about broken headers write the raw bytes themselves; Walk then returns the result
 * together with what the callback saw. Cases sent in both byte orders show whether the walker
 * reads counts and turns values by the sender's order. The sizes that decide between Done and
 * BadCommand follow from the counts, types and unpack modes inside the fields.
 */
#include "xserver/ext/glx/render_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/byte_writer.h"

namespace xserver::glx {
namespace {

using base::ByteOrder;

// One call of the walker's callback. The fields are copied, because the buffer they come from is
// local to Walk and ends with it.
struct Seen {
  uint16_t opcode;
  std::vector<uint8_t> fields;
  bool operator==(const Seen&) const = default;
};

std::pair<RenderResult, std::vector<Seen>> Walk(const base::ByteWriter& commands) {
  // The walker works on a writable copy, so the writer's bytes stay as they were built.
  std::vector<uint8_t> bytes(commands.View().begin(), commands.View().end());
  std::vector<Seen> seen;
  const RenderResult result =
      WalkRenderCommands(bytes, commands.Order() == ByteOrder::Big, [&](const GlCommandLayout& command, auto fields) {
        seen.push_back({command.opcode, {fields.begin(), fields.end()}});
      });
  return {result, seen};
}

// What the executor is handed: the fields in the server's byte order.
std::vector<uint8_t> Native(const base::ByteWriter& fields) { return {fields.View().begin(), fields.View().end()}; }

using Build = std::function<void(base::ByteWriter&)>;

// One command of that opcode whose fields `build` writes, its length taken from them.
base::ByteWriter Command(ByteOrder order, uint16_t opcode, const Build& build) {
  // The fields are written and padded first, since the header's length counts them. Two words and
  // three shorts make 14 bytes, padded to 16, and with the four-byte header the length is 20. It
  // has 16 bits, so fields above 65531 bytes would not fit.
  base::ByteWriter fields{order};
  build(fields);
  fields.Align(4);
  base::ByteWriter command{order};
  command.U16(static_cast<uint16_t>(fields.Size() + 4)).U16(opcode).Bytes(fields.View());
  return command;
}

// The pixel-store header: swap bytes, lsb first, row length, skip rows, skip pixels, alignment.
void Unpack(base::ByteWriter& w, uint32_t rowLength = 0, uint32_t skipRows = 0, uint32_t alignment = 4) {
  // These 20 bytes stand before the image. Skip pixels stays zero, and the defaults describe
  // tightly packed rows that start at multiples of four bytes.
  w.U8(0).U8(0).U16(0).U32(rowLength).U32(skipRows).U32(0).U32(alignment);
}

enum : uint16_t {
  kCallLists = 2,
  kBitmap = 5,
  kLightfv = 87,
  kMaterialfv = 97,
  kPolygonStipple = 102,
  kTexImage2D = 110,
  kMap1f = 144,
  kMap2d = 145,
  kPixelMapusv = 170,
  kDrawArrays = 193,
  kPrioritizeTextures = 4118,
};

TEST(RenderCommands, HandsOnCommandsInTheServersOrder) {
  // The expected bytes come from a default writer in both rounds, so they must not depend on the
  // order the commands were sent in.
  for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
    base::ByteWriter commands{order};
    commands.U16(52).U16(182).F64(-1).F64(1).F64(-2).F64(2).F64(0).F64(9);   // Ortho: its doubles are unaligned
    commands.U16(20).U16(130).F32(1).F32(0.5f).F32(0).F32(1);                // ClearColor
    // The length of 20 is the header, the count, the type and three shorts of 6 bytes, with one
    // more short as padding to a whole word.
    commands.U16(20).U16(2).U32(3).U32(0x1403).U16(7).U16(8).U16(9).U16(0);  // CallLists of three shorts
    commands.U16(8).U16(22).U8(1).U8(0).U16(0);                              // EdgeFlagv: a byte and padding
    const auto [result, seen] = Walk(commands);
    // A failed walk or a missing command stops the test here, before the indexing below could run
    // past the end.
    ASSERT_EQ(result, RenderResult::Done);
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0].fields, Native(base::ByteWriter{}.F64(-1).F64(1).F64(-2).F64(2).F64(0).F64(9)));
    EXPECT_EQ(seen[1].fields, Native(base::ByteWriter{}.F32(1).F32(0.5f).F32(0).F32(1)));
    EXPECT_EQ(seen[2].fields, Native(base::ByteWriter{}.U32(3).U32(0x1403).U16(7).U16(8).U16(9).U16(0)));
    EXPECT_EQ(seen[3].fields, Native(base::ByteWriter{}.U8(1).U8(0).U16(0)));
  }
}

// Lists, maps and arrays are turned by their own counts, and only as far as those reach.
TEST(RenderCommands, TurnsListsByTheCountsTheyCarry) {
  // Each builder runs once for each byte order, so it must write the same values through the
  // writer and never raw bytes of a fixed order.
  const struct {
    const char* what;
    uint16_t opcode;
    Build build;
  } kCases[] = {
      {"a spot direction has three values", kLightfv, [](auto& w) { w.U32(0x4000).U32(0x1204).F32(1).F32(2).F32(3); }},
      {"ambient and diffuse have four", kMaterialfv,
       [](auto& w) { w.U32(0x404).U32(0x1602).F32(1).F32(2).F32(3).F32(4); }},
      {"a map of two points of three doubles", kMap2d,
       [](auto& w) {
         // The orders 2 and 1 multiply to two points, and the target gives each three values: 2 ×
         // 1 × 3 = 6 doubles, the number the loop writes.
         w.F64(0).F64(1).F64(0).F64(1).U32(0x0DB7).U32(2).U32(1);
         for (int i = 0; i < 6; ++i) w.F64(i);
       }},
      {"a pixel map of shorts", kPixelMapusv, [](auto& w) { w.U32(0x0C70).U32(3).U16(1).U16(2).U16(3); }},
      {"texture names and priorities", kPrioritizeTextures, [](auto& w) { w.U32(2).U32(7).U32(8).F32(0.5f).F32(1); }},
      {"a vertex of three floats and a colour of four bytes", kDrawArrays,
       [](auto& w) {
         // Two vertices and two arrays, then a description of type, value count and kind for each
         // array. The data is interleaved: a vertex takes 12 bytes of floats and 4 of colour, 32
         // bytes for both. The floats must be turned and the bytes left alone, so one swap over
         // the whole block would fail.
         w.U32(2).U32(2).U32(4).U32(0x1406).U32(3).U32(0x8074).U32(0x1401).U32(4).U32(0x8076);
         w.F32(1).F32(2).F32(3).U8(1).U8(2).U8(3).U8(4).F32(4).F32(5).F32(6).U8(5).U8(6).U8(7).U8(8);
       }},
  };
  for (const auto& [what, opcode, build] : kCases) {
    const auto [little, nativeSeen] = Walk(Command(ByteOrder::Little, opcode, build));
    const auto [big, swappedSeen] = Walk(Command(ByteOrder::Big, opcode, build));
    ASSERT_EQ(little, RenderResult::Done) << what;
    ASSERT_EQ(big, RenderResult::Done) << what;
    // The little-endian walk serves as the expected value, so no case needs its bytes spelled out:
    // whatever was turned too much or too little in the big-endian one shows here.
    EXPECT_EQ(swappedSeen, nativeSeen) << what;
  }
  // Beyond the count, nothing is turned: the fourth value of the spot direction stays as it came.
  const auto [result, seen] =
      Walk(Command(ByteOrder::Big, kLightfv, [](auto& w) { w.U32(0x4000).U32(0x1204).F32(1).F32(2).F32(3).F32(4); }));
  EXPECT_EQ(std::vector<uint8_t>(seen[0].fields.end() - 4, seen[0].fields.end()),
            Native(base::ByteWriter{ByteOrder::Big}.F32(4)));
}

TEST(RenderCommands, RefusesCommandsThatDoNotHoldWhatTheyClaim) {
  // Each case claims more than it carries or names a value that gives no valid size. The map needs
  // 4 × 3 floats, 48 bytes, and has 32; the pixel map needs five shorts, 10 bytes, and has 4.
  const struct {
    const char* what;
    uint16_t opcode;
    Build build;
  } kCases[] = {
      {"a million names in 16 bytes", kCallLists, [](auto& w) { w.U32(1'000'000).U32(0x1405).U32(1); }},
      {"a negative count", kCallLists, [](auto& w) { w.I32(-1).U32(0x1401); }},
      {"fields cut short", 130, [](auto& w) { w.F32(1); }},
      {"a map of four points of three floats in eight", kMap1f,
       [](auto& w) { w.U32(0x0D97).F32(0).F32(1).U32(4).Zeros(32); }},
      {"a two by two image with a skipped row", kTexImage2D,
       [](auto& w) {
         // A row of two RGBA pixels is 8 bytes. The skipped row counts too, so 3 × 8 = 24 bytes
         // are needed and 16 are there.
         Unpack(w, 0, 1);
         w.U32(0x0DE1).U32(0).U32(4).U32(2).U32(2).U32(0).U32(0x1908).U32(0x1401).Zeros(16);
       }},
      {"a row length GL refuses", kTexImage2D,
       [](auto& w) {
         // Written out by hand because Unpack takes an unsigned row length. The single pixel has
         // its 4 bytes, so the negative length is what must cause the refusal.
         w.U8(0).U8(0).U16(0).I32(-5).U32(0).U32(0).U32(4);
         w.U32(0x0DE1).U32(0).U32(4).U32(1).U32(1).U32(0).U32(0x1908).U32(0x1401).Zeros(4);
       }},
      {"an alignment GL refuses", kTexImage2D,
       [](auto& w) {
         // GL knows the alignments 1, 2, 4 and 8. The pixel's 4 bytes are present, which leaves
         // the 3 as the reason.
         Unpack(w, 0, 0, 3);
         w.U32(0x0DE1).U32(0).U32(4).U32(1).U32(1).U32(0).U32(0x1908).U32(0x1401).Zeros(4);
       }},
      {"an image of an unknown type", kTexImage2D,
       [](auto& w) {
         // The 64 bytes are ample for one pixel of a known type, so the refusal cannot come from a
         // short image.
         Unpack(w);
         w.U32(0x0DE1).U32(0).U32(4).U32(1).U32(1).U32(0).U32(0x1908).U32(0x9999).Zeros(64);
       }},
      {"a bitmap of nine by two in four bytes", kBitmap,
       [](auto& w) {
         // Nine bits take two bytes, and the alignment of 4 pads each row to four, so two rows
         // need 8 bytes.
         Unpack(w);
         w.U32(9).U32(2).F32(0).F32(0).F32(0).F32(0).Zeros(4);
       }},
      {"a stipple short of its 128 bytes", kPolygonStipple, [](auto& w) { Unpack(w, 0, 0, 1), w.Zeros(124); }},
      {"a normal array of one value", kDrawArrays,
       [](auto& w) { w.U32(1).U32(1).U32(4).U32(0x1406).U32(1).U32(0x8075).Zeros(12); }},
      {"a vertex array of five values", kDrawArrays,
       [](auto& w) { w.U32(1).U32(1).U32(4).U32(0x1406).U32(5).U32(0x8074).Zeros(20); }},
      {"a million vertices", kDrawArrays,
       [](auto& w) { w.U32(1'000'000).U32(1).U32(4).U32(0x1406).U32(3).U32(0x8074).Zeros(12); }},
      {"more arrays than descriptions", kDrawArrays, [](auto& w) { w.U32(0).U32(100).U32(4); }},
      {"more textures than names", kPrioritizeTextures, [](auto& w) { w.U32(3).U32(7).U32(8).F32(1); }},
      {"a pixel map longer than its values", kPixelMapusv, [](auto& w) { w.U32(0x0C70).U32(5).U16(1).U16(2); }},
  };
  for (const auto& [what, opcode, build] : kCases) {
    // Both orders are tried because the size check depends on counts that must be read in the
    // sender's order.
    for (const ByteOrder order : {ByteOrder::Little, ByteOrder::Big})
      EXPECT_EQ(Walk(Command(order, opcode, build)).first, RenderResult::BadCommand) << what;
  }
  // Command always writes a length that fits its fields, so wrong lengths and cut headers are
  // written directly.
  const auto walk = [](auto build) {
    base::ByteWriter commands;
    build(commands);
    return Walk(commands).first;
  };
  EXPECT_EQ(walk([](auto& c) { c.U16(64).U16(127).U32(0x4000); }), RenderResult::BadCommand);  // beyond the buffer
  EXPECT_EQ(walk([](auto& c) { c.U16(6).U16(127).U32(0x4000); }), RenderResult::BadCommand);   // no whole words
  // A length of zero does not even cover the header, and a walker that took it would never move
  // on.
  EXPECT_EQ(walk([](auto& c) { c.U16(0).U16(127); }), RenderResult::BadCommand);
  EXPECT_EQ(walk([](auto& c) { c.U16(4).U16(4000); }), RenderResult::BadCommand);  // unknown
  EXPECT_EQ(walk([](auto& c) { c.U16(4).U16(140); }), RenderResult::BadCommand);   // no command has 140
  // Two bytes are less than a header, so there is no opcode to read.
  EXPECT_EQ(walk([](auto& c) { c.U16(4); }), RenderResult::BadCommand);
}

TEST(RenderCommands, AcceptsImagesOfTheSizeThatTheModesGive) {
  // Counterparts of the refused cases, with just enough data. The map of an unknown target passes
  // without points although it claims four, since no value count is known for it.
  const struct {
    const char* what;
    uint16_t opcode;
    Build build;
  } kCases[] = {
      {"a two by two image with a skipped row", kTexImage2D,
       [](auto& w) {
         // The same image as in the refused case, now with all 24 bytes: one skipped row and two
         // drawn ones of 8 each.
         Unpack(w, 0, 1);
         w.U32(0x0DE1).U32(0).U32(4).U32(2).U32(2).U32(0).U32(0x1908).U32(0x1401).Zeros(24);
       }},
      {"a texture without an image", kTexImage2D,
       [](auto& w) {
         // 64 × 64 RGBA pixels would take 16384 bytes, yet none at all is valid: it defines a
         // texture without contents.
         Unpack(w);
         w.U32(0x0DE1).U32(0).U32(4).U32(64).U32(64).U32(0).U32(0x1908).U32(0x1401);
       }},
      {"a bitmap of nine by two", kBitmap,
       [](auto& w) {
         Unpack(w);
         w.U32(9).U32(2).F32(0).F32(0).F32(0).F32(0).Zeros(8);
       }},
      {"a stipple", kPolygonStipple, [](auto& w) { Unpack(w, 0, 0, 1), w.Zeros(128); }},
      {"a map of an unknown target", kMap1f, [](auto& w) { w.U32(0x1234).F32(0).F32(1).U32(4); }},
  };
  for (const auto& [what, opcode, build] : kCases)
    EXPECT_EQ(Walk(Command(ByteOrder::Little, opcode, build)).first, RenderResult::Done) << what;
}

}  // namespace
}  // namespace xserver::glx
