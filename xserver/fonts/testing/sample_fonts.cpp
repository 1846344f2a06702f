/*
 * Builds small BDF fonts as text from glyphs drawn in "#" and ".", reads such text into a font
 * record, and turns a glyph of a record back into a picture. Bdf writes the headers and leaves the
 * pixel rows to HexRow. A picture passed through Bdf, ReadBdf and PictureOf can be compared with
 * the one it started as, whatever bit order and padding the record uses.
 */
#include "xserver/fonts/testing/sample_fonts.h"

#include "base/bytes.h"
#include "base/text.h"
#include "xserver/fonts/formats/bdf_reader.h"

namespace xserver::samples {
namespace {

// BDF rows are whole bytes in hexadecimal, so the row is first padded with blanks to a multiple of
// eight. "#...#" becomes "#...#...", which gives 88.
std::string HexRow(std::string row) {
  row.resize((row.size() + 7) / 8 * 8, '.');
  std::string digits;
  for (size_t start = 0; start < row.size(); start += 4) {
    unsigned digit = 0;
    for (const char pixel : row.substr(start, 4)) digit = digit * 2 + (pixel == '#');
    digits += base::Format("%X", digit);
  }
  return digits + '\n';
}

}  // namespace

std::string Bdf(std::string_view name, int ascent, int descent, const std::vector<SampleGlyph>& glyphs) {
  std::string text = "STARTFONT 2.1\nFONT " + std::string(name) + '\n';
  // The 4 must match the number of property lines that follow.
  text += base::Format("SIZE %d 72 72\nFONTBOUNDINGBOX 16 16 0 0\nSTARTPROPERTIES 4\n", ascent + descent);
  text += base::Format("FONT_ASCENT %d\nFONT_DESCENT %d\nDEFAULT_CHAR 63\nCOPYRIGHT \"None\"\n", ascent, descent);
  text += base::Format("ENDPROPERTIES\nCHARS %zu\n", glyphs.size());
  for (const auto& [code, width, left, glyphDescent, picture] : glyphs) {
    text += base::Format("STARTCHAR c%d\nENCODING %d\nSWIDTH 500 0\nDWIDTH %d 0\n", code, code, width);
    // The box takes its width from the first row, so the rows of a picture must be equally long.
    // BBX wants the lower edge relative to the baseline, upwards positive, hence the negated
    // descent.
    text += base::Format("BBX %zu %zu %d %d\nBITMAP\n", picture.empty() ? 0 : picture[0].size(), picture.size(), left,
                         -glyphDescent);
    for (const std::string& row : picture) text += HexRow(row);
    text += "ENDCHAR\n";
  }
  return text + "ENDFONT\n";
}

std::vector<SampleGlyph> TerminalGlyphs() {
  return {{' ', 6, 0, 0, {}},
          {'?', 6, 2, 0, {"##", ".#", "#."}},
          {'A', 6, 0, 0, {"..#..", ".#.#.", "#####", "#...#"}},
          {'B', 6, 1, 1, {"###.", "#..#", "###.", "#..#", "###."}}};
}

std::string TerminalBdf(std::string_view name) { return Bdf(name, 11, 2, TerminalGlyphs()); }

std::vector<SampleGlyph> WideGlyphs(int firstLeft) {
  return {{' ', 4, 0, 0, {}},
          {'?', 2, 0, 0, {"#"}},
          {'A', 9, firstLeft, 0, {"#...#", ".###.", "#...#"}},
          {'B', 12, 1, 2, {"##########", "#........#", "##########"}},
          {0x141, 5, 0, 0, {"#.#", ".#.", "#.#", "###"}}};
}

std::string WideBdf(int firstLeft) { return Bdf(kWideName, 6, 2, WideGlyphs(firstLeft)); }

std::unique_ptr<FontRec> ReadBdf(std::string_view text, GlyphFormat format) {
  auto font = std::make_unique<FontRec>();
  font->format = format;
  if (BdfReadFont(*font, base::AsBytes(text)) != FontStatus::Successful) return nullptr;
  return font;
}

Picture PictureOf(const FontRec& font, unsigned code) {
  const GlyphRec* glyph = font.GlyphAt(code / kCharsPerRow, code % kCharsPerRow);
  if (!glyph) return {"missing"};
  const size_t rowBytes = PaddedRowBytes(glyph->metrics.BoxWidth(), font.format.glyphPad);
  // A box without width has no row bytes, and its picture then has no rows either, so the bits are
  // not touched.
  Picture picture(rowBytes == 0 ? 0 : static_cast<size_t>(glyph->metrics.BoxHeight()));
  const uint8_t* bits = glyph->bits;
  for (std::string& row : picture) {
    for (int x = 0; x < glyph->metrics.BoxWidth(); ++x) row += bits[x / 8] & font.format.PixelMask(x) ? '#' : '.';
    bits += rowBytes;
  }
  return picture;
}

}  // namespace xserver::samples
