#include "terminal/engine/window/drawn_glyphs.h"

#include <algorithm>
#include <string_view>

#include "base/win/window.h"

namespace terminal {
namespace {

// How many strokes leave the centre of a cell on each side.
struct Box {
  char16_t character;
  int left, right, up, down;
};

constexpr Box kBoxes[] = {
    {u'─', 1, 1, 0, 0}, {u'│', 0, 0, 1, 1}, {u'┌', 0, 1, 0, 1}, {u'┐', 1, 0, 0, 1}, {u'└', 0, 1, 1, 0},
    {u'┘', 1, 0, 1, 0}, {u'├', 0, 1, 1, 1}, {u'┤', 1, 0, 1, 1}, {u'┬', 1, 1, 0, 1}, {u'┴', 1, 1, 1, 0},
    {u'┼', 1, 1, 1, 1}, {u'═', 2, 2, 0, 0}, {u'║', 0, 0, 2, 2}, {u'╒', 0, 2, 0, 1}, {u'╓', 0, 1, 0, 2},
    {u'╔', 0, 2, 0, 2}, {u'╕', 2, 0, 0, 1}, {u'╖', 1, 0, 0, 2}, {u'╗', 2, 0, 0, 2}, {u'╘', 0, 2, 1, 0},
    {u'╙', 0, 1, 2, 0}, {u'╚', 0, 2, 2, 0}, {u'╛', 2, 0, 1, 0}, {u'╜', 1, 0, 2, 0}, {u'╝', 2, 0, 2, 0},
    {u'╞', 0, 2, 1, 1}, {u'╟', 0, 1, 2, 2}, {u'╠', 0, 2, 2, 2}, {u'╡', 2, 0, 1, 1}, {u'╢', 1, 0, 2, 2},
    {u'╣', 2, 0, 2, 2}, {u'╤', 2, 2, 0, 1}, {u'╥', 1, 1, 0, 2}, {u'╦', 2, 2, 0, 2}, {u'╧', 2, 2, 1, 0},
    {u'╨', 1, 1, 2, 0}, {u'╩', 2, 2, 2, 0}, {u'╪', 2, 2, 1, 1}, {u'╫', 1, 1, 2, 2}, {u'╬', 2, 2, 2, 2},
};

// In halves of the cell.
struct Block {
  char16_t character;
  int left, top, right, bottom;
};

constexpr Block kBlocks[] = {
    {u'█', 0, 0, 2, 2}, {u'▀', 0, 0, 2, 1}, {u'▄', 0, 1, 2, 2}, {u'▌', 0, 0, 1, 2}, {u'▐', 1, 0, 2, 2}};

constexpr std::u16string_view kScanLines = u"⎺⎻─⎼⎽";  // from the top of the cell to its bottom
constexpr std::u16string_view kShades = u"░▒▓";       // one to three quarters of the text colour

int StrokeWidth(const RECT& cell) {
  constexpr int kCellPerStroke = 14;
  return std::max(win::Height(cell) / kCellPerStroke, 1);
}

// Draws the arms that have this many strokes, each as a bar `spread` wider than a stroke on either side.
void DrawArms(HDC dc, const RECT& cell, const Box& box, int strokes, int spread, COLORREF color) {
  const int width = StrokeWidth(cell);
  const int x = cell.left + (win::Width(cell) - width) / 2;
  const int y = cell.top + (win::Height(cell) - width) / 2;
  // A double arm reaches past the centre to close its corner, and a single one to the far stroke of a double.
  const bool doubleAcross = box.left == 2 || box.right == 2;
  const bool doubleDown = box.up == 2 || box.down == 2;
  const int pastX = doubleDown ? (strokes == 1 ? width : spread) : 0;
  const int pastY = doubleAcross ? (strokes == 1 ? width : spread) : 0;
  if (box.left == strokes) FillSolid(dc, {cell.left, y - spread, x + width + pastX, y + width + spread}, color);
  if (box.right == strokes) FillSolid(dc, {x - pastX, y - spread, cell.right, y + width + spread}, color);
  if (box.up == strokes) FillSolid(dc, {x - spread, cell.top, x + width + spread, y + width + pastY}, color);
  if (box.down == strokes) FillSolid(dc, {x - spread, y - pastY, x + width + spread, cell.bottom}, color);
}

// A double line is a wide bar with its middle taken out.
void DrawBox(HDC dc, const RECT& cell, const Box& box, COLORREF color, COLORREF background) {
  DrawArms(dc, cell, box, 2, StrokeWidth(cell), color);
  DrawArms(dc, cell, box, 2, 0, background);
  DrawArms(dc, cell, box, 1, 0, color);
}

COLORREF Mix(COLORREF color, COLORREF background, int quarters) {
  const auto mix = [=](int a, int b) { return static_cast<BYTE>((a * quarters + b * (4 - quarters)) / 4); };
  return RGB(mix(GetRValue(color), GetRValue(background)), mix(GetGValue(color), GetGValue(background)),
             mix(GetBValue(color), GetBValue(background)));
}

// The part of a cell between two corners of a grid laid over it.
RECT GridArea(const RECT& cell, SIZE grid, RECT corners) {
  const auto x = [&](LONG step) { return cell.left + win::Width(cell) * step / grid.cx; };
  const auto y = [&](LONG step) { return cell.top + win::Height(cell) * step / grid.cy; };
  return {x(corners.left), y(corners.top), std::max(x(corners.right), x(corners.left) + 1),
          std::max(y(corners.bottom), y(corners.top) + 1)};
}

}  // namespace

void FillSolid(HDC dc, const RECT& area, COLORREF color) {
  SetBkColor(dc, color);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
}

std::wstring_view ControlPictureName(char16_t character) {
  constexpr char16_t kFirstControlPicture = u'\u2400';
  // Two letters for each control picture, as far as the one for "new line".
  constexpr std::wstring_view kControlNames =
      L"NUSHSXEXETEQAKBLBSHTLFVTFFCRSOSIDLD1D2D3D4NKSYEBCNEMSBECFSGSRSUSSPDT    NL";
  const size_t index = static_cast<size_t>(character - kFirstControlPicture);
  if (character < kFirstControlPicture || index >= kControlNames.size() / 2) return {};
  return kControlNames.substr(index * 2, 2);
}

bool IsDrawnGlyph(char16_t character) {
  if (character < kScanLines.front()) return false;
  return std::ranges::count(kBoxes, character, &Box::character) ||
         std::ranges::count(kBlocks, character, &Block::character) || std::ranges::count(kScanLines, character) ||
         std::ranges::count(kShades, character);
}

void DrawGlyph(HDC dc, const RECT& cell, char16_t character, COLORREF color, COLORREF background) {
  if (const auto box = std::ranges::find(kBoxes, character, &Box::character); box != std::end(kBoxes)) {
    DrawBox(dc, cell, *box, color, background);
  } else if (const auto block = std::ranges::find(kBlocks, character, &Block::character); block != std::end(kBlocks)) {
    FillSolid(dc, GridArea(cell, {2, 2}, {block->left, block->top, block->right, block->bottom}), color);
  } else if (const size_t shade = kShades.find(character); shade != kShades.npos) {
    FillSolid(dc, cell, Mix(color, background, static_cast<int>(shade) + 1));
  } else {
    const int steps = static_cast<int>(kScanLines.size()) - 1;
    const int top =
        cell.top + (win::Height(cell) - StrokeWidth(cell)) * static_cast<int>(kScanLines.find(character)) / steps;
    FillSolid(dc, {cell.left, top, cell.right, top + StrokeWidth(cell)}, color);
  }
}

void DrawSoftGlyph(HDC dc, const RECT& cell, const SoftGlyph& glyph, COLORREF color) {
  for (int row = 0; row < glyph.height; ++row) {
    for (int column = 0; column < glyph.width; ++column) {
      if ((glyph.rows[row] >> column & 1) == 0) continue;
      FillSolid(dc, GridArea(cell, {glyph.width, glyph.height}, {column, row, column + 1, row + 1}), color);
    }
  }
}

}  // namespace terminal
