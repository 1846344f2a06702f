// The character set that the host downloads, in its two renditions for 80 and for 132 columns.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace terminal {

struct SoftGlyph {
  static constexpr int kMaximumWidth = 16;
  static constexpr int kMaximumHeight = 24;

  // The cell that the dots are meant for, and each row's dots with the leftmost in bit 0.
  int width = 0;
  int height = 0;
  std::array<uint16_t, kMaximumHeight> rows{};
};

struct SoftFontLoad {
  enum class Erase { ThisRendition, LoadedGlyphs, AllRenditions };

  std::string name;  // the characters that designate the set
  int firstGlyph = 0;
  Erase erase = Erase::ThisRendition;
  bool forWideScreen = false;
  bool fullCell = false;  // otherwise the glyphs are text, which is centred between margins
  int width = 0;
  int height = 0;
};

class SoftFont {
 public:
  static constexpr int kGlyphCount = 96;

  // `sixels` holds the glyphs with ";" between them, and "/" between the bands of six rows of each.
  void Load(const SoftFontLoad& load, std::string_view sixels);
  void ClearSoftFonts();

  const std::string& Name() const { return name_; }
  // The other rendition stands in for one that is missing.
  const SoftGlyph* Find(int index, bool wideScreen) const;
  // Changes whenever a glyph does.
  unsigned Generation() const { return generation_; }

 private:
  using Glyphs = std::array<std::optional<SoftGlyph>, kGlyphCount>;

  std::string name_;
  std::array<Glyphs, 2> renditions_;
  unsigned generation_ = 0;
};

}  // namespace terminal
