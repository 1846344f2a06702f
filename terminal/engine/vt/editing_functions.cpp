// Erasing, inserting, deleting, scrolling and line sizes.
#include "terminal/engine/vt/vt_functions.h"

namespace terminal::vt {
namespace {

using enum Level;

enum Extent { kToEnd = 0, kFromStart = 1, kWhole = 2 };

std::optional<CellRect> PartOfLine(const Screen& screen, int extent) {
  if (extent > kWhole) return std::nullopt;
  return CellRect{screen.Row(), extent == kToEnd ? screen.Column() : 0, screen.Row(),
                  extent == kFromStart ? screen.Column() : screen.Columns() - 1};
}

// The rows that erasing in the display covers beside the cursor's.
CellRect OtherRows(const Screen& screen, int extent) {
  CellRect rows = screen.Bounds();
  if (extent == kToEnd) rows.top = screen.Row() + 1;
  if (extent == kFromStart) rows.bottom = screen.Row() - 1;
  return rows;
}

void EraseInLine(VtEmulation& vt, const Sequence& s) {
  if (const auto part = PartOfLine(vt.screen, s[0])) vt.screen.Erase(*part);
}

void SelectiveEraseInLine(VtEmulation& vt, const Sequence& s) {
  if (const auto part = PartOfLine(vt.screen, s[0])) vt.screen.EraseUnprotected(*part, true);
}

void SelectiveEraseInDisplay(VtEmulation& vt, const Sequence& s) {
  if (s[0] > kWhole) return;
  SelectiveEraseInLine(vt, s);
  vt.screen.EraseUnprotected(OtherRows(vt.screen, s[0]), true);
}

void EraseCharacters(VtEmulation& vt, const Sequence& s) {
  CellRect part = *PartOfLine(vt.screen, kToEnd);
  part.right = std::min(part.right, part.left + s.Count() - 1);
  vt.screen.Erase(part);
}

template <LineSize kSize>
void SetLineSize(VtEmulation& vt, const Sequence&) {
  if (!IsSettingOn(SettingId::VerticalSplitMode)) vt.screen.SetLineSize(vt.screen.Row(), kSize);
}

void AlignmentPattern(VtEmulation& vt, const Sequence&) {
  if (vt.screen.IsStatusLineActive()) return;
  vt.terminal.SetMargins(vt.screen.Bounds());
  vt.screen.MakeLinesSingle(0, vt.screen.Rows() - 1);
  vt.screen.Fill(vt.screen.Bounds(), Cell{'E'});
  vt.screen.MoveTo(0, 0);
}

constexpr VtFunction kFunctions[] = {
    {"[J", Vt100, EraseInDisplay},                                                    // ED
    {"[K", Vt100, EraseInLine},                                                       // EL
    {"[?J", Vt400, SelectiveEraseInDisplay},                                          // DECSED
    {"[?K", Vt400, SelectiveEraseInLine},                                             // DECSEL
    {"[X", Vt400, EraseCharacters},                                                   // ECH
    {"[@", Vt100, [](auto& vt, auto& s) { vt.screen.InsertCharacters(s.Count()); }},  // ICH
    {"[P", Vt100, [](auto& vt, auto& s) { vt.screen.DeleteCharacters(s.Count()); }},  // DCH
    {"[L", Vt100, [](auto& vt, auto& s) { vt.screen.InsertLines(s.Count()); }},       // IL
    {"[M", Vt100, [](auto& vt, auto& s) { vt.screen.DeleteLines(s.Count()); }},       // DL
    {"['}", Vt400, [](auto& vt, auto& s) { vt.screen.InsertColumns(s.Count()); }},    // DECIC
    {"['~", Vt400, [](auto& vt, auto& s) { vt.screen.DeleteColumns(s.Count()); }},    // DECDC
    {"[S", Vt400, [](auto& vt, auto& s) { vt.screen.ScrollUp(s.Count()); }},          // SU
    {"[T", Vt400, [](auto& vt, auto& s) { vt.screen.ScrollDown(s.Count()); }},        // SD
    {"#3", Vt100, SetLineSize<LineSize::DoubleTop>},                                  // DECDHL
    {"#4", Vt100, SetLineSize<LineSize::DoubleBottom>},                               // DECDHL
    {"#5", Vt100, SetLineSize<LineSize::Single>},                                     // DECSWL
    {"#6", Vt100, SetLineSize<LineSize::DoubleWidth>},                                // DECDWL
    {"#8", Vt100, AlignmentPattern},                                                  // DECALN
};

}  // namespace

// Lines that are erased completely become single-width.
void EraseInDisplay(VtEmulation& vt, const Sequence& s) {
  Screen& screen = vt.screen;
  const auto part = PartOfLine(screen, s[0]);
  if (!part) return;
  if (s[0] == kWhole || (s[0] == kToEnd && screen.Row() == 0 && screen.Column() == 0)) return screen.ClearPage();

  const CellRect rows = OtherRows(screen, s[0]);
  if (part->left == 0 && part->right >= screen.LastColumn(screen.Row()))
    screen.SetLineSize(screen.Row(), LineSize::Single);
  screen.MakeLinesSingle(rows.top, rows.bottom);
  screen.Erase(*part);
  screen.Erase(rows);
}

VtFunctions EditingFunctions() { return kFunctions; }

}  // namespace terminal::vt
