// Small fonts for tests and fuzzers, and glyphs as pictures of "#" and ".".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xserver/fonts/record/font.h"

namespace xserver::samples {

using Picture = std::vector<std::string>;

struct SampleGlyph {
  int code;
  int width;  // the advance
  int left;
  int descent;
  Picture picture;
};

// The text of a BDF file.
std::string Bdf(std::string_view name, int ascent, int descent, const std::vector<SampleGlyph>& glyphs);

// 13 pixels high and 6 wide, with "A", "B", a blank and the default character "?".
inline constexpr char kTerminalName[] = "-test-term-medium-r-normal--13-130-72-72-c-60-iso8859-1";
std::vector<SampleGlyph> TerminalGlyphs();
std::string TerminalBdf(std::string_view name = kTerminalName);

// Of varying widths, in rows 0 and 1. `firstLeft` is the left bearing of "A".
inline constexpr char kWideName[] = "-test-wide-medium-r-normal--8-80-72-72-p-50-iso10646-1";
std::vector<SampleGlyph> WideGlyphs(int firstLeft = 3);
std::string WideBdf(int firstLeft = 3);

// Null when the text is refused.
std::unique_ptr<FontRec> ReadBdf(std::string_view text, GlyphFormat format = {});

Picture PictureOf(const FontRec& font, unsigned code);

}  // namespace xserver::samples
