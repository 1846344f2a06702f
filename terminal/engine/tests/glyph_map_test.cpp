#include "terminal/engine/state/glyph_map.h"

#include <gtest/gtest.h>

#include <random>

namespace terminal {
namespace {

// The run of bytes stored as they are ends at the first byte of another kind, wherever it lies in a word and
// whatever kind it is: a control, delete, a byte that a set maps, or none at all.
TEST(GlyphMap, ADirectRunEndsAtTheFirstByteOfAnotherKind) {
  for (const CharsetCode right : {CharsetCode::DecSupplemental, CharsetCode::SpecialGraphics}) {
    GlyphMap glyphs;
    glyphs.Update({{CharsetCode::Ascii, CharsetCode::Ascii, right, right}}, {});
    const auto direct = [&](uint8_t byte) { return glyphs[byte].kind == Glyph::Kind::Direct; };
    std::minstd_rand random;
    for (size_t length = 0; length < 40; ++length) {
      for (int byte = 0; byte < 256; ++byte) {
        std::vector<uint8_t> bytes(length + 1);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(' ' + random() % 95);
        bytes[random() % bytes.size()] = static_cast<uint8_t>(byte);
        size_t expected = 0;
        while (expected < bytes.size() && direct(bytes[expected])) ++expected;
        ASSERT_EQ(glyphs.DirectRun(bytes), expected) << "byte " << byte << " in " << bytes.size();
      }
    }
  }
}

}  // namespace
}  // namespace terminal
