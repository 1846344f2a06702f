// The operations on rectangular areas.
#include "base/text.h"
#include "terminal/engine/ascii.h"
#include "terminal/engine/vt/vt_functions.h"

namespace terminal::vt {
namespace {

using enum Level;

constexpr int kRectangleExtent = 2;
constexpr size_t kRectangleParameters = 4;

// Unlike a rectangle's, the corners of a stream need not be in order from left to right.
CellRect CornersAt(const Screen& screen, const Sequence& s, size_t first) {
  const CellRect origin = screen.AddressableArea();
  return {origin.top + s.Or(first, 1) - 1, origin.left + s.Or(first + 1, 1) - 1,
          std::min(origin.top + s.Or(first + 2, kMaximumRows), screen.Rows()) - 1,
          std::min(origin.left + s.Or(first + 3, kMaximumColumns), screen.Columns()) - 1};
}

int PageAt(const Screen& screen, const Sequence& s, size_t index) {
  return std::min(s.Or(index, 1), screen.PageCount()) - 1;
}

void CopyRectangle(VtEmulation& vt, const Sequence& s) {
  enum { kFromPage = 4, kToCorner = 5, kToPage = 7 };
  const auto from = RectangleAt(vt.screen, s, 0);
  if (!from || vt.screen.IsStatusLineActive()) return;
  const CellRect to = CornersAt(vt.screen, s, kToCorner);
  vt.screen.CopyRectangle(PageAt(vt.screen, s, kFromPage), *from, PageAt(vt.screen, s, kToPage), to.top, to.left);
}

void FillRectangle(VtEmulation& vt, const Sequence& s) {
  const auto area = RectangleAt(vt.screen, s, 1);
  if (!area || s[0] > UINT8_MAX || ascii::IsC1(s[0])) return;
  const Glyph glyph = vt.terminal.TakeGlyph(static_cast<uint8_t>(s[0]));
  if (glyph.kind == Glyph::Kind::Direct || glyph.kind == Glyph::Kind::Mapped) vt.screen.Fill(*area, glyph.cell);
}

void EraseRectangle(VtEmulation& vt, const Sequence& s) {
  if (const auto area = RectangleAt(vt.screen, s, 0)) vt.screen.Erase(*area);
}

void SelectiveEraseRectangle(VtEmulation& vt, const Sequence& s) {
  if (const auto area = RectangleAt(vt.screen, s, 0)) vt.screen.EraseUnprotected(*area, true);
}

// Each cell's attributes become (attributes & ~clear) ^ flip.
void ChangeExtent(VtEmulation& vt, const Sequence& s, CellAttributes clear, CellAttributes flip) {
  const ColorModel& colors = vt.terminal.colors;
  const CellRect corners = CornersAt(vt.screen, s, 0);
  const bool stream = !IsSettingOn(SettingId::AttributeChangeExtent);
  for (int row = corners.top; row <= corners.bottom; ++row) {
    const int left = stream && row > corners.top ? 0 : corners.left;
    const int right = stream && row < corners.bottom ? vt.screen.Columns() - 1 : corners.right;
    vt.screen.ChangeCells({row, left, row, right}, [&](Cell& cell) {
      cell.attributes = colors.Restyle(cell.attributes, (colors.FlagsOf(cell.attributes) & ~clear) ^ flip);
    });
  }
}

std::span<const int> AttributeParameters(const Sequence& s) {
  return std::span{s.values}.subspan(kRectangleParameters,
                                     std::max(s.count, kRectangleParameters + 1) - kRectangleParameters);
}

void ChangeAttributes(VtEmulation& vt, const Sequence& s) {
  CellAttributes changed = 0;
  Rendition result;
  for (const int parameter : AttributeParameters(s)) {
    const AttributeChange change = AttributeChangeOf(parameter);
    changed |= change.mask;
    result.Set(change.mask, change.on);
  }
  ChangeExtent(vt, s, changed, result.flags);
}

void ReverseAttributes(VtEmulation& vt, const Sequence& s) {
  CellAttributes flip = 0;
  for (const int parameter : AttributeParameters(s)) {
    const AttributeChange change = AttributeChangeOf(parameter);
    if (parameter == 0) flip ^= attribute::kVideo;
    if (change.on) flip ^= change.mask;
  }
  ChangeExtent(vt, s, 0, flip);
}

void SelectExtent(VtEmulation& vt, const Sequence& s) {
  if (s[0] <= kRectangleExtent) vt.terminal.Set(SettingId::AttributeChangeExtent, s[0] == kRectangleExtent);
}

unsigned CellChecksum(Cell cell, const ColorModel& colors) {
  constexpr std::pair<CellAttributes, unsigned> kWeights[] = {
      {attribute::kProtected, 0x04}, {attribute::kInvisible, 0x08}, {attribute::kUnderline, 0x10},
      {attribute::kReverse, 0x20},   {attribute::kBlink, 0x40},     {attribute::kBold, 0x80}};
  const CellAttributes flags = colors.FlagsOf(cell.attributes) | (cell.attributes & attribute::kProtected);
  unsigned sum = cell.character;
  for (const auto& [mask, weight] : kWeights) sum += (flags & mask) != 0 ? weight : 0;
  return sum;
}

unsigned PageChecksum(const Emulator& terminal, int page, CellRect area) {
  const Screen& screen = terminal.screen;
  std::vector<Cell> cells(area.Width());
  unsigned sum = 0;
  for (int row = area.top; row <= area.bottom; ++row) {
    screen.Memory().Read(screen.Memory().GetLineHandle(screen.PageTopLine(page) + row), area.left, cells);
    for (const Cell cell : cells) sum += CellChecksum(cell, terminal.colors);
  }
  return sum;
}

// Page 0 stands for the whole of all pages, but hosts that give a rectangle with it mean the current page.
void ReportChecksum(VtEmulation& vt, const Sequence& s) {
  enum { kId, kPage, kArea };
  unsigned sum = 0;
  if (s[kPage] == 0 && s.count <= kArea) {
    for (int page = 0; page < vt.screen.PageCount(); ++page) sum += PageChecksum(vt.terminal, page, vt.screen.Bounds());
  } else if (const auto area = RectangleAt(vt.screen, s, kArea)) {
    sum = PageChecksum(vt.terminal, s[kPage] == 0 ? vt.screen.Page() : PageAt(vt.screen, s, kPage), *area);
  }
  vt.terminal.Report(kDcs + base::Format("%d!~%04X", s[kId], -sum & UINT16_MAX) + kSt);
}

constexpr VtFunction kFunctions[] = {
    {"[$v", Vt400, CopyRectangle},            // DECCRA
    {"[$x", Vt400, FillRectangle},            // DECFRA
    {"[$z", Vt400, EraseRectangle},           // DECERA
    {"[${", Vt400, SelectiveEraseRectangle},  // DECSERA
    {"[$r", Vt400, ChangeAttributes},         // DECCARA
    {"[$t", Vt400, ReverseAttributes},        // DECRARA
    {"[*x", Vt400, SelectExtent},             // DECSACE
    {"[*y", Vt400, ReportChecksum},           // DECRQCRA
};

}  // namespace

std::optional<CellRect> RectangleAt(const Screen& screen, const Sequence& sequence, size_t first) {
  const CellRect area = CornersAt(screen, sequence, first);
  if (area.Width() <= 0 || area.Height() <= 0) return std::nullopt;
  return area;
}

VtFunctions RectangleFunctions() { return kFunctions; }

}  // namespace terminal::vt
