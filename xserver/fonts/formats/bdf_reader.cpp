/*
 * Turns the text of a BDF file into a font with glyphs, bitmaps, encoding and properties. The
 * reader goes through the lines once, in the order that the format prescribes: header, properties,
 * characters. Bitmaps gather in one growing pool, so glyphs get their pointers into it only when
 * every character has been read. The closing step measures the font, pads terminal fonts to full
 * cells, adds properties that the file left out and brings the bytes into the order of the glyph
 * format.
 */
#include "xserver/fonts/formats/bdf_reader.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "base/bytes.h"
#include "xserver/fonts/formats/bdf_lines.h"
#include "xserver/fonts/names/font_name.h"
#include "xserver/fonts/names/xlfd.h"
#include "xserver/fonts/record/bitmap_font.h"

namespace xserver {
namespace {

constexpr int kNotEncoded = -1;
constexpr int kCodeCount = kCharsPerRow * kCharsPerRow;
constexpr int kWeightNotGiven = 445;
constexpr double kResolutionUnitsPerPixel = 100;  // RESOLUTION counts pixels per hundred points

// Two digits make a byte. A character that is no digit is passed over.
uint8_t HexByte(std::string_view digits) {
  unsigned value = 0;
  for (const char c : digits) {
    if (c >= '0' && c <= '9') value = value * 16 + static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') value = value * 16 + static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') value = value * 16 + static_cast<unsigned>(c - 'a' + 10);
  }
  return static_cast<uint8_t>(value);
}

// A missing second digit counts as 0, and bits beyond the width are cleared. With a width of 10,
// the digits "FFF" give the bytes FF and F0, and the mask C0 leaves FF and C0. Surplus digits are
// ignored, and bytes without digits keep the value they had.
void DecodeHexRow(std::string_view digits, int width, std::span<uint8_t> row) {
  const size_t needed = PaddedRowBytes(width, 1);
  for (size_t i = 0; i < needed && 2 * i < digits.size(); ++i) {
    const char pair[] = {digits[2 * i], 2 * i + 1 < digits.size() ? digits[2 * i + 1] : '0'};
    row[i] = HexByte({pair, std::size(pair)});
  }
  // A width of 0 has no last byte, and its remainder of 0 keeps this line from touching one.
  if (const int used = width % CHAR_BIT) row[needed - 1] &= static_cast<uint8_t>(UINT8_MAX << (CHAR_BIT - used));
}

// The text between the quotes, in which a doubled quote stands for one; none when it is not closed.
std::optional<std::string> Unquote(std::string_view quoted) {
  std::string text;
  // Starts behind the opening quote, which the caller has already seen.
  for (size_t i = 1; i < quoted.size(); ++i) {
    // Looks one character past a quote: a second quote is taken as text, and anything else, or the
    // end, closes the string. Thus "a""b" gives a"b.
    if (quoted[i] == '"' && (++i == quoted.size() || quoted[i] != '"')) return text;
    text += quoted[i];
  }
  return std::nullopt;
}

bool IsInteger(std::string_view word) {
  if (word.starts_with('+') || word.starts_with('-')) word.remove_prefix(1);
  return word.find_first_not_of("0123456789") == word.npos;
}

bool FitsMetrics(std::initializer_list<long long> values) {
  return std::ranges::all_of(values, [](long long value) { return std::in_range<int16_t>(value); });
}

// Serves for one reading of one file. The four steps share the position in lines_, so each must
// consume exactly its own part, and the first failure stops the rest.
class BdfReader {
 public:
  BdfReader(FontRec& font, std::string_view text) : font_(font), info_(font.info), lines_(text) {}

  bool Read() { return ReadHeader() && ReadProperties() && ReadCharacters() && Finish(); }

 private:
  struct Placement {
    int code;
    size_t poolOffset;
  };

  bool ReadHeader() {
    // A missing line or another keyword leaves the BdfLine failed, and its Word is then empty, so
    // this one comparison covers those cases too.
    if (lines_.Next().Expect("STARTFONT").Word() != "2.1") return false;
    fontName_ = lines_.Next().Expect("FONT").Rest();
    if (fontName_.empty()) return false;
    BdfLine size = lines_.Next().Expect("SIZE");
    pointSize_ = size.Real();
    xResolution_ = size.Integer();
    yResolution_ = size.Integer();
    // Tests `size` only after its three reads, since a failure in one of them carries over to the
    // next. The values of the bounding box are not used; the bounds are computed from the glyphs.
    return size && pointSize_ >= 1 && xResolution_ >= 1 && yResolution_ >= 1 &&
           lines_.Next().StartsWith("FONTBOUNDINGBOX");
  }

  bool ReadProperties() {
    BdfLine start = lines_.Next().Expect("STARTPROPERTIES");
    const int count = start.Integer();
    if (!start) return false;
    // The count must be exact: an ENDPROPERTIES that comes too early fails in ReadProperty, and a
    // surplus property fails the check behind the loop.
    for (int i = 0; i < count; ++i) {
      if (!ReadProperty(lines_.Next())) return false;
    }
    return lines_.Next().StartsWith("ENDPROPERTIES") && hasAscent_ && hasDescent_;
  }

  bool ReadProperty(BdfLine line) {
    if (line.StartsWith("ENDPROPERTIES")) return false;
    FontProperty property;
    property.name = line.Word();
    // Rest also drops the white space in front of the value, so that Text below begins at the
    // quote.
    const bool quoted = line.Rest().starts_with('"');
    if (!line) return false;
    if (quoted) {
      property.text = Unquote(line.Text());
    } else {
      const std::string_view number = line.Word();
      if (!IsInteger(number) || !line.Rest().empty()) return false;
      property.value = LeadingNumber(number);
    }

    // Gives true whenever the name matches, even for a quoted value, which is then neither stored
    // nor noted as given. A quoted FONT_ASCENT thus vanishes from the properties, and without a
    // numeric one the font is refused.
    const auto take = [&]<typename Field>(std::string_view name, Field& field, bool& given) {
      if (property.name == name && !quoted) {
        field = static_cast<Field>(property.value);
        given = true;
      }
      return property.name == name;
    };
    if (!take("FONT_ASCENT", info_.fontAscent, hasAscent_) && !take("FONT_DESCENT", info_.fontDescent, hasDescent_) &&
        !take("DEFAULT_CHAR", info_.defaultChar, hasDefaultChar_)) {
      info_.properties.push_back(std::move(property));
    }
    return true;
  }

  bool ReadCharacters() {
    BdfLine line = lines_.Next().Expect("CHARS");
    const int count = line.Integer();
    if (!line || count < 1) return false;
    for (int i = 0; i < count; ++i) {
      if (!ReadCharacter()) return false;
    }
    return lines_.Next().StartsWith("ENDFONT") && BuildEncoding();
  }

  bool ReadCharacter() {
    const std::string name(lines_.Next().Expect("STARTCHAR").Word());
    if (name.empty()) return false;
    const auto code = ReadEncoding();
    if (!code) return false;
    const auto metrics = ReadMetrics();
    if (!metrics) return false;
    // Noted before characters without a code are dropped, so an unencoded "x" or digit still
    // counts for the generated properties.
    NoteSampleGlyph(name, *metrics);
    if (*code == kNotEncoded) {
      SkipBitmap(metrics->BoxHeight());
      return true;
    }
    font_.bitmap.glyphs.push_back({*metrics});
    // Keeps an offset and not a pointer, because the pool may move as it grows. It is added
    // together with the glyph, so that both lists have the same index.
    placements_.push_back({*code, font_.bitmap.bitmaps.size()});
    return ReadBitmap(*metrics);
  }

  // The second number counts only when the first is -1: "65" and "65 7" give 65, "-1 7" gives 7,
  // and "-1" alone gives kNotEncoded. Values below -1 are refused.
  std::optional<int> ReadEncoding() {
    BdfLine line = lines_.Next().Expect("ENCODING");
    const int code = line.Integer();
    if (!line || code < kNotEncoded) return std::nullopt;
    const int alternative = line.Integer();
    // The first number was checked above, so a failure here only means that no second one could be
    // read.
    if (!line) return code;
    if (alternative < kNotEncoded) return std::nullopt;
    return code == kNotEncoded ? alternative : code;
  }

  // Only horizontal writing is known, so the second value must be 0.
  std::optional<int> ReadAdvance(std::string_view keyword) {
    BdfLine line = lines_.Next().Expect(keyword);
    const int x = line.Integer();
    const int y = line.Integer();
    return line && y == 0 ? std::optional(x) : std::nullopt;
  }

  // Reads up to and including the BITMAP line.
  std::optional<CharMetrics> ReadMetrics() {
    // The line has to be there and well formed, but its value is not kept.
    if (!ReadAdvance("SWIDTH")) return std::nullopt;
    const auto advance = ReadAdvance("DWIDTH");
    BdfLine box = lines_.Next().Expect("BBX");
    // Wider than the int that was read, so that the sums below cannot overflow before they are
    // checked.
    const long long width = box.Integer();
    const long long height = box.Integer();
    const long long x = box.Integer();
    const long long y = box.Integer();
    if (!advance || !box || width < 0 || height < 0) return std::nullopt;
    // A box of "8 16 0 -4" gives bearings 0 and 8, an ascent of 16 - 4 = 12 and a descent of 4.
    if (!FitsMetrics({x, x + width, *advance, y + height, -y})) return std::nullopt;
    CharMetrics metrics{.leftBearing = static_cast<int16_t>(x),
                        .rightBearing = static_cast<int16_t>(x + width),
                        .width = static_cast<int16_t>(*advance),
                        .ascent = static_cast<int16_t>(y + height),
                        .descent = static_cast<int16_t>(-y)};

    BdfLine line = lines_.Next();
    if (line.StartsWith("ATTRIBUTES")) {
      std::string digits(line.Expect("ATTRIBUTES").Rest());
      // Cuts longer text and fills shorter text with zero characters, which HexByte passes over:
      // "12" becomes 0x1200.
      digits.resize(4);
      metrics.attributes = static_cast<uint16_t>(HexByte(digits.substr(0, 2)) << CHAR_BIT | HexByte(digits.substr(2)));
      line = lines_.Next();
    }
    return line.StartsWith("BITMAP") ? std::optional(metrics) : std::nullopt;
  }

  // The digits and the letter x stand in for the properties QUAD_WIDTH and X_HEIGHT.
  void NoteSampleGlyph(std::string_view name, const CharMetrics& metrics) {
    if (name.size() == 1 && base::IsDigit(name[0])) {
      digitWidths_ += metrics.width;
      ++digitCount_;
    }
    // An x that does not rise above the baseline gives the height of its box instead.
    if (name == "x") xHeight_ = metrics.ascent > 0 ? metrics.ascent : metrics.BoxHeight();
  }

  void SkipBitmap(int height) {
    // One step more than there are rows, for the ENDCHAR line. An earlier ENDCHAR ends the
    // skipping, so short bitmaps do no harm here.
    for (int i = 0; i <= height; ++i) {
      const BdfLine line = lines_.Next();
      if (!line || line.StartsWith("ENDCHAR")) return;
    }
  }

  bool ReadBitmap(const CharMetrics& metrics) {
    const GlyphFormat& format = font_.format;
    std::vector<uint8_t>& pool = font_.bitmap.bitmaps;
    const size_t start = pool.size();
    const size_t rowBytes = PaddedRowBytes(metrics.BoxWidth(), format.glyphPad);
    // Checked before the pool grows, with the padded size of the whole glyph.
    if (start + GlyphBitmapBytes(metrics, format.glyphPad) > kMaxFontBitmapBytes) return false;

    for (int row = 0; row < metrics.BoxHeight(); ++row) {
      const BdfLine line = lines_.Next();
      if (!line) return false;
      // Rows may be missing only when they would take no bytes.
      if (line.StartsWith("ENDCHAR")) return rowBytes == 0;
      // The new bytes are zero, so a line with too few digits leaves the rest of its row blank.
      pool.resize(pool.size() + rowBytes);
      DecodeHexRow(line.Text(), metrics.BoxWidth(), std::span(pool).last(rowBytes));
    }
    // The digits were decoded with the leftmost pixel in the highest bit. Only the bytes of this
    // glyph are turned, since earlier ones already have been.
    if (!format.msbBitFirst) ReverseBitsInBytes(std::span(pool).subspan(start));
    return lines_.Next().StartsWith("ENDCHAR");
  }

  bool BuildEncoding() {
    // Starts above every possible row and column, so that the first usable code sets the minimum.
    info_.firstRow = info_.firstCol = kCharsPerRow;
    for (const Placement& placement : placements_) {
      // Such a character stays among the glyphs but does not widen the range of codes.
      if (placement.code >= kCodeCount) continue;
      const auto row = static_cast<uint16_t>(placement.code / kCharsPerRow);
      const auto column = static_cast<uint16_t>(placement.code % kCharsPerRow);
      info_.firstRow = std::min(info_.firstRow, row);
      info_.lastRow = std::max(info_.lastRow, row);
      info_.firstCol = std::min(info_.firstCol, column);
      info_.lastCol = std::max(info_.lastCol, column);
    }
    if (!info_.HasValidRange()) return false;

    BitmapFontPrivate& bitmap = font_.bitmap;
    // From here on the cells point into the vector of glyphs, which must not grow any more.
    bitmap.encoding.assign(info_.CellCount(), nullptr);
    for (size_t i = 0; i < placements_.size(); ++i) {
      GlyphRec& glyph = bitmap.glyphs[i];
      // A glyph without pixels gets no pointer; its offset may lie at the very end of the pool.
      if (GlyphBitmapBytes(glyph.metrics, 1) > 0) glyph.bits = &bitmap.bitmaps[placements_[i].poolOffset];
      const auto code = static_cast<unsigned>(placements_[i].code);
      // When two characters have the same code, the later one takes the cell.
      if (const auto cell = info_.CellIndex(code / kCharsPerRow, code % kCharsPerRow)) bitmap.encoding[*cell] = &glyph;
    }
    info_.allExist = std::ranges::count(bitmap.encoding, nullptr) == 0;
    return true;
  }

  // Gives every existing glyph the same box, from 0 to the font's width and from its ascent to its
  // descent, and redraws the bitmaps into it. The glyphs are changed in place, so the pointers in
  // the encoding stay good.
  bool PadToTerminalCell() {
    BitmapFontPrivate& bitmap = font_.bitmap;
    const std::vector<GlyphRec> oldGlyphs = bitmap.glyphs;
    const std::vector<uint8_t> oldPool = std::move(bitmap.bitmaps);  // keeps the old glyphs' bits alive
    // Read before the metrics change, from the bounds that Finish has just computed.
    const int16_t width = info_.minBounds.width;
    // A character whose metrics are all zero does not exist, and must not become a blank cell.
    for (GlyphRec& glyph : bitmap.glyphs) {
      if (glyph.metrics.AllZero()) continue;
      glyph.metrics = {0, width, width, info_.fontAscent, info_.fontDescent, glyph.metrics.attributes};
    }
    if (!AllocateGlyphBitmaps(bitmap, font_.format.glyphPad)) return false;
    for (size_t i = 0; i < oldGlyphs.size(); ++i) {
      const GlyphRec& glyph = bitmap.glyphs[i];
      ReshapeGlyphBitmap(font_.format, oldGlyphs[i], glyph.metrics,
                         WritableGlyphBits(bitmap, glyph, font_.format.glyphPad));
    }
    // The earlier bounds describe the glyphs before padding.
    ComputeBitmapFontBounds(font_);
    return true;
  }

  void GenerateMissingProperties() {
    // What the file states wins; a property is added only when none of that name is there.
    const auto generate = [this](FontProperty property) {
      if (!info_.FindProperty(property.name)) info_.properties.push_back(std::move(property));
    };
    const int inkWidth = (info_.inkMaxBounds.width + info_.inkMinBounds.width) / 2;
    generate(FontProperty::Integer("POINT_SIZE", TruncateToInt(pointSize_ * kTenthsPerPoint)));
    generate(FontProperty::String("FONT", fontName_));
    generate(FontProperty::Integer("WEIGHT", kWeightNotGiven));
    if (xResolution_ == yResolution_) {
      const double resolution = xResolution_ * kResolutionUnitsPerPixel / kPointsPerInch;
      generate(FontProperty::Integer("RESOLUTION", TruncateToInt(resolution)));
    }
    generate(FontProperty::Integer("RESOLUTION_X", xResolution_));
    generate(FontProperty::Integer("RESOLUTION_Y", yResolution_));
    generate(FontProperty::Integer("X_HEIGHT", xHeight_ != 0 ? xHeight_ : info_.inkMinBounds.ascent));
    // The average advance of the digits that were seen, or the middle ink width when there were
    // none.
    generate(
        FontProperty::Integer("QUAD_WIDTH", digitCount_ ? static_cast<int>(digitWidths_ / digitCount_) : inkWidth));
  }

  // Comes last, because padding and measuring address single bytes.
  void SwapScanUnits() {
    const GlyphFormat& format = font_.format;
    // When bits and bytes run in the same direction, the order within a scan unit is already
    // right.
    if (format.msbBitFirst == format.msbByteFirst) return;
    for (const GlyphRec& glyph : font_.bitmap.glyphs) {
      SwapByteGroups(WritableGlyphBits(font_.bitmap, glyph, format.glyphPad), format.scanUnit);
    }
  }

  // The order matters. The terminal test needs the bounds, the accelerators must see the padded
  // metrics, and the generated properties use the ink bounds.
  bool Finish() {
    font_.singleRow = info_.firstRow == info_.lastRow;
    if (hasDefaultChar_) FindDefaultGlyph(font_);
    ComputeBitmapFontBounds(font_);
    if (FontCouldBeTerminal(info_) && !PadToTerminalCell()) return false;
    ComputeFontAccelerators(info_);
    if (info_.constantMetrics) AddGlyphInkMetrics(font_);
    ComputeBitmapFontInkBounds(font_);
    GenerateMissingProperties();
    SwapScanUnits();
    return true;
  }

  FontRec& font_;
  FontInfo& info_;
  BdfLineReader lines_;
  std::vector<Placement> placements_;  // one for each glyph

  std::string fontName_;
  float pointSize_ = 0;
  int xResolution_ = 0;
  int yResolution_ = 0;
  bool hasAscent_ = false;
  bool hasDescent_ = false;
  bool hasDefaultChar_ = false;
  long long digitWidths_ = 0;
  int digitCount_ = 0;
  int xHeight_ = 0;
};

}  // namespace

FontStatus BdfReadFont(FontRec& font, std::span<const uint8_t> file) {
  return BdfReader(font, base::AsText(file)).Read() ? FontStatus::Successful : FontStatus::AllocError;
}

// Builds the whole font and keeps only its information, because ink bounds and some generated
// properties depend on the bitmaps. `info` is replaced even on failure, with whatever had been
// read by then.
FontStatus BdfReadInfo(FontInfo& info, std::span<const uint8_t> file) {
  FontRec font;
  const FontStatus status = BdfReadFont(font, file);
  info = std::move(font.info);
  return status;
}

}  // namespace xserver
