#include "terminal/engine/window/row_painter.h"

#include <optional>
#include <string>
#include <vector>

#include "base/win/guards.h"
#include "base/win/handles.h"
#include "base/win/window.h"
#include "terminal/engine/emulator.h"
#include "terminal/engine/window/drawn_glyphs.h"
#include "terminal/engine/window/fonts.h"
#include "terminal/engine/window/palette.h"

namespace terminal {
namespace {

constexpr int kWideScreenColumns = 132;
// On a palette display a colour must be asked for as the palette's nearest.
COLORREF OnDevice(COLORREF color) {
  return GetAppPalette() ? PALETTERGB(GetRValue(color), GetGValue(color), GetBValue(color)) : color;
}

// Each character has its cell, in the order that the terminal keeps: the system is not to shape or reorder the text
// of a script such as Thai or Hebrew, which it would do for a font of that script, and of which it draws nothing with
// a bitmap font.
constexpr UINT kCellTextOptions = ETO_OPAQUE | ETO_CLIPPED | ETO_IGNORELANGUAGE;

void TextOutOpaque(HDC dc, int x, int y, const RECT& area, std::wstring_view text, const std::vector<int>& advances) {
  ExtTextOutW(dc, x, y, kCellTextOptions, &area, text.data(), static_cast<UINT>(text.size()), advances.data());
}

// Bytes for a face whose glyphs are at codes of its own.
void TextOutOpaque(HDC dc, int x, int y, const RECT& area, std::string_view text, const std::vector<int>& advances) {
  ExtTextOutA(dc, x, y, kCellTextOptions, &area, text.data(), static_cast<UINT>(text.size()), advances.data());
}

bool LookAlike(const ShownCell& a, const ShownCell& b) {
  return a.marks == b.marks && ((a.cell.attributes ^ b.cell.attributes) & ~attribute::kClass) == 0;
}

// Paints cells that differ only in their characters.
class RunPainter {
 public:
  RunPainter(HDC dc, const ShownCell& look, LineSize size)
      : dc_{dc}, marks_{look.marks}, attributes_{look.cell.attributes} {
    colors_ = ColorsOfCell(attributes_, marks_.Has(Mark::BlinkedOut));
    ink_ = ColorsOfCell(attributes_ & ~(Engine().colors.ansi ? 0 : attribute::kInvisible)).text;
    if (marks_.Has(Mark::Selected) != marks_.Has(Mark::BlockCursor)) colors_ = {colors_.background, ink_};
    colors_ = {OnDevice(colors_.text), OnDevice(colors_.background)};
    const bool doubleHeight = size == LineSize::DoubleTop || size == LineSize::DoubleBottom;
    font_ = {.bold = (attributes_ & attribute::kBold) && IsSettingOn(SettingId::BoldCharacters),
             .widthScale = size == LineSize::Single ? 1 : 2,
             .heightScale = doubleHeight ? 2 : 1};
    cell_ = {GetCellSize().cx * font_.widthScale, GetCellSize().cy * font_.heightScale};
  }

  // `top` is that of the glyphs, which on the lower half of a double-height line is above the area.
  void Paint(const RECT& area, int top, std::span<const ShownCell> cells, size_t first, size_t end) {
    std::wstring text;
    std::vector<int> advances;
    std::vector<size_t> special;
    for (size_t i = first; i < end; ++i) {
      const char16_t glyph = GlyphAt(cells, i);
      const bool drawn = IsDrawnGlyph(glyph) || !ControlPictureName(glyph).empty() || cells[i].cell.IsSoftGlyph() ||
                         FromOtherFace(glyph);
      if (drawn) special.push_back(i);
      text += drawn ? L' ' : glyph;
      advances.push_back(cell_.cx);
    }
    text.erase(text.find_last_not_of(L' ') + 1);
    if (TerminalFontByteCodePage()) {
      DrawText(area, top, GetTerminalFont(font_), std::string_view{TerminalFontBytes(text)}, advances);
    } else {
      DrawText(area, top, GetTerminalFont(font_), std::wstring_view{text}, advances);
    }

    for (const size_t i : special) {
      const int left = area.left + static_cast<int>(i - first) * cell_.cx;
      DrawSpecial({left, top, left + cell_.cx, top + cell_.cy}, cells[i].cell);
    }
    DrawLines({area.left, top, area.right, top + cell_.cy}, area);
  }

 private:
  // A double-byte character is drawn from its first cell, and reaches over the second.
  static char16_t GlyphAt(std::span<const ShownCell> cells, size_t i) {
    const Cell cell = cells[i].cell;
    const bool isPair = cell.Class() == CellClass::LeadHalf && i + 1 < cells.size() &&
                        cells[i + 1].cell.Class() == CellClass::TrailHalf;
    return isPair ? Engine().translation.PairToUnicode(cell, cells[i + 1].cell)
                  : Engine().translation.CellToUnicode(cell);
  }

  // Text in a font that is narrower than the cells, as a bitmap font on a double-width line is, is drawn at the
  // font's own width and stretched across them.
  template <class Char>
  void DrawText(const RECT& area, int top, const CellFont& font, std::basic_string_view<Char> text,
                const std::vector<int>& advances) const {
    // A drawn glyph before may have changed the colours.
    SetTextColor(dc_, colors_.text);
    SetBkColor(dc_, colors_.background);
    if (font.stretch == 1) {
      const win::Selected selected{dc_, font.font};
      TextOutOpaque(dc_, area.left, top, area, text, advances);
      return;
    }
    const SIZE narrow{(win::Width(area) + font.stretch - 1) / font.stretch, win::Height(area)};
    const win::Dc memory{CreateCompatibleDC(dc_)};
    const win::Bitmap picture{CreateCompatibleBitmap(dc_, narrow.cx, narrow.cy)};
    const win::Selected drawn{memory, picture};
    const win::Selected selected{memory, font.font};
    if (const HPALETTE palette = GetAppPalette()) SelectPalette(memory, palette, TRUE);
    SetTextColor(memory, colors_.text);
    SetBkColor(memory, colors_.background);
    std::vector<int> narrowAdvances;
    for (const int advance : advances) narrowAdvances.push_back(advance / font.stretch);
    TextOutOpaque(memory, 0, top - area.top, {0, 0, narrow.cx, narrow.cy}, text, narrowAdvances);
    StretchBlt(dc_, area.left, area.top, win::Width(area), win::Height(area), memory, 0, 0, narrow.cx, narrow.cy,
               SRCCOPY);
  }

  // A glyph of another face: the program's faces keep theirs at codes of their own, which reach a symbol font
  // unchanged as bytes; a fallback font takes the character itself.
  struct FaceGlyph {
    CellFont face;
    std::optional<uint8_t> code;
  };

  // A character that the terminal font lacks is taken from one of the program's faces, where the symbol face has
  // the special graphics set and the ANSI face the Windows Latin-1 set, or else from a scalable installed font.
  std::optional<FaceGlyph> FromOtherFace(char16_t glyph) const {
    if (TerminalFontShows(glyph)) return std::nullopt;
    for (const auto& [face, code] :
         {std::pair{ProgramFace::Symbol, SymbolFaceCode(glyph)}, std::pair{ProgramFace::Ansi, AnsiFaceCode(glyph)}}) {
      if (!code) continue;
      if (const CellFont font = GetProgramFaceFont(face, font_); font.font) return FaceGlyph{font, code};
    }
    if (const CellFont font = GetFallbackFont(font_); font.font) return FaceGlyph{font, std::nullopt};
    return std::nullopt;
  }

  void DrawFaceGlyph(const RECT& box, const FaceGlyph& glyph, char16_t character) const {
    if (glyph.code) {
      const char byte = static_cast<char>(*glyph.code);
      return DrawText(box, box.top, glyph.face, std::string_view{&byte, 1}, {cell_.cx});
    }
    const wchar_t wide = character;
    DrawText(box, box.top, glyph.face, std::wstring_view{&wide, 1}, {cell_.cx});
  }

  void DrawSpecial(const RECT& box, Cell cell) const {
    const char16_t glyph = Engine().translation.CellToUnicode(cell);
    if (IsDrawnGlyph(glyph)) return DrawGlyph(dc_, box, glyph, colors_.text, colors_.background);
    if (const auto code = ControlFaceCode(glyph)) {
      if (const CellFont face = GetProgramFaceFont(ProgramFace::Control, font_); face.font)
        return DrawFaceGlyph(box, {face, code}, glyph);
    }
    if (const auto other = FromOtherFace(glyph)) return DrawFaceGlyph(box, *other, glyph);
    if (const std::wstring_view name = ControlPictureName(glyph); !name.empty()) return DrawControlPicture(box, name);
    const bool wide = Engine().screen.Columns() >= kWideScreenColumns;
    if (const SoftGlyph* soft = Engine().softFont.Find(cell.character - kFirstSoftGlyph, wide))
      DrawSoftGlyph(dc_, box, *soft, colors_.text);
  }

  // The two letters stand in a slant.
  void DrawControlPicture(const RECT& box, std::wstring_view name) const {
    FontVariant small = font_;
    small.small = true;
    const win::Selected font{dc_, GetTerminalFont(small).font};
    SetTextColor(dc_, colors_.text);
    SetBkColor(dc_, colors_.background);
    ExtTextOutW(dc_, box.left, box.top, ETO_CLIPPED, &box, &name[0], 1, nullptr);
    ExtTextOutW(dc_, box.left + cell_.cx * 2 / 5, box.top + cell_.cy * 2 / 5, ETO_CLIPPED, &box, &name[1], 1, nullptr);
  }

  void DrawLines(RECT glyphs, RECT area) const {
    constexpr int kCellPerUnderline = 16;
    constexpr int kCellPerCursor = 7;
    const int underline = std::max<int>(cell_.cy / kCellPerUnderline, 1);
    if ((attributes_ & attribute::kUnderline) && IsSettingOn(SettingId::UnderlineCharacters)) {
      FillSolid(dc_, {glyphs.left, glyphs.bottom - 2 * underline, glyphs.right, glyphs.bottom - underline},
                colors_.text);
    }
    if (marks_.Has(Mark::Hotspot)) DrawEdge(dc_, &area, BDR_RAISEDINNER | BDR_RAISEDOUTER, BF_RECT | BF_SOFT);
    if (marks_.Has(Mark::LineCursor)) {
      FillSolid(dc_,
                {area.left, area.bottom - std::max(win::Height(area) / kCellPerCursor, 2), area.right, area.bottom},
                OnDevice(ink_));
    }
    if (marks_.Has(Mark::OutlineCursor)) FrameRect(dc_, &area, win::Brush{CreateSolidBrush(OnDevice(ink_))});
  }

  HDC dc_;
  Marks marks_;
  CellAttributes attributes_;
  CellColors colors_;
  COLORREF ink_;  // the text colour, even where the text is hidden
  FontVariant font_;
  SIZE cell_;
};

}  // namespace

void PaintCells(HDC dc, POINT origin, std::span<const ShownCell> cells, LineSize size) {
  const SIZE cell = GetCellSize();
  const int width = size == LineSize::Single ? cell.cx : 2 * cell.cx;
  const auto left = [&](size_t column) { return origin.x + static_cast<int>(column) * width; };
  std::optional<win::SavedDc> unclipped;
  if (size != LineSize::Single) {
    unclipped.emplace(dc);
    IntersectClipRect(dc, origin.x, origin.y, left(cells.size()), origin.y + cell.cy);
  }

  for (size_t first = 0, end = 0; first < cells.size(); first = end) {
    while (end < cells.size() &&
           (LookAlike(cells[first], cells[end]) || cells[end].cell.Class() == CellClass::TrailHalf))
      ++end;
    RunPainter{dc, cells[first], size}.Paint({left(first), origin.y, left(end), origin.y + cell.cy},
                                             size == LineSize::DoubleBottom ? origin.y - cell.cy : origin.y, cells,
                                             first, end);
  }
}

}  // namespace terminal
