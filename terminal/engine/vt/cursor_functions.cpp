// Cursor movement, tab stops, margins and pages.
#include "terminal/engine/ascii.h"
#include "terminal/engine/vt/vt_functions.h"

namespace terminal::vt {
namespace {

using enum Level;

// The cursor's place as the host counts it, from 0.
int AddressedRow(const Screen& screen) { return screen.Row() - screen.AddressableArea().top; }
int AddressedColumn(const Screen& screen) { return screen.Column() - screen.AddressableArea().left; }

void CursorPosition(VtEmulation& vt, const Sequence& s) { vt.screen.Address(s.Or(0, 1) - 1, s.Or(1, 1) - 1); }
void ColumnAbsolute(VtEmulation& vt, const Sequence& s) { vt.screen.Address(AddressedRow(vt.screen), s.Count() - 1); }

void NextLine(VtEmulation& vt, const Sequence&) {
  vt.terminal.LineFeed(ascii::kLf);
  vt.screen.CarriageReturn();
}

template <int kDirection>
void MoveLines(VtEmulation& vt, const Sequence& s) {
  vt.screen.MoveRows(kDirection * s.Count());
  vt.screen.CarriageReturn();
}

void ClearTabStops(VtEmulation& vt, const Sequence& s) {
  constexpr int kAtCursor = 0;
  constexpr int kAll = 3;
  if (IsSettingOn(SettingId::UserFeaturesLocked)) return;
  if (s[0] == kAtCursor) vt.terminal.tabs.Set(vt.screen.Column(), false);
  if (s[0] == kAll) vt.terminal.tabs.ClearAll();
}

// Margins must enclose at least two rows and two columns.
void ChangeMargins(VtEmulation& vt, CellRect margins) {
  if (margins.Height() < 2 || margins.Width() < 2 || vt.screen.IsStatusLineActive()) return;
  vt.terminal.SetMargins(margins);
  vt.screen.Address(0, 0);
}

void SetRowMargins(VtEmulation& vt, const Sequence& s) {
  CellRect margins = vt.screen.Margins();
  margins.top = s.Or(0, 1) - 1;
  margins.bottom = std::min(s.Or(1, kMaximumRows), vt.screen.Rows()) - 1;
  ChangeMargins(vt, margins);
}

void SetColumnMargins(VtEmulation& vt, const Sequence& s) {
  if (!IsSettingOn(SettingId::VerticalSplitMode)) return;
  CellRect margins = vt.screen.Margins();
  margins.left = s.Or(0, 1) - 1;
  margins.right = std::min(s.Or(1, kMaximumColumns), vt.screen.Columns()) - 1;
  ChangeMargins(vt, margins);
}

template <int kDirection>
void MovePages(VtEmulation& vt, const Sequence& s) {
  vt.terminal.SelectPage(vt.screen.Page() + kDirection * s.Count());
}

template <int kDirection>
void TurnPages(VtEmulation& vt, const Sequence& s) {
  if (vt.screen.PageCount() == 1) return;
  MovePages<kDirection>(vt, s);
  vt.screen.Address(0, 0);
}

constexpr VtFunction kFunctions[] = {
    {"[A", Vt100, [](auto& vt, auto& s) { vt.screen.MoveRows(-s.Count()); }},     // CUU
    {"[B", Vt100, [](auto& vt, auto& s) { vt.screen.MoveRows(s.Count()); }},      // CUD
    {"[C", Vt100, [](auto& vt, auto& s) { vt.screen.MoveColumns(s.Count()); }},   // CUF
    {"[D", Vt100, [](auto& vt, auto& s) { vt.screen.MoveColumns(-s.Count()); }},  // CUB
    {"[E", Vt100, MoveLines<1>},                                                  // CNL
    {"[F", Vt100, MoveLines<-1>},                                                 // CPL
    {"[G", Vt100, ColumnAbsolute},                                                // CHA
    {"[`", Vt100, ColumnAbsolute},                                                // HPA
    {"[H", Vt100, CursorPosition},                                                // CUP
    {"[f", Vt100, CursorPosition},                                                // HVP
    {"[a", Vt100,
     [](auto& vt, auto& s) {
       vt.screen.Address(AddressedRow(vt.screen), AddressedColumn(vt.screen) + s.Count());
     }},                                                                                                     // HPR
    {"[d", Vt100, [](auto& vt, auto& s) { vt.screen.Address(s.Count() - 1, AddressedColumn(vt.screen)); }},  // VPA
    {"[e", Vt100,
     [](auto& vt, auto& s) {
       vt.screen.Address(AddressedRow(vt.screen) + s.Count(), AddressedColumn(vt.screen));
     }},                                                                               // VPR
    {"D", Vt100, [](auto& vt, auto&) { vt.terminal.LineFeed(ascii::kLf); }},           // IND
    {"E", Vt100, NextLine},                                                            // NEL
    {"M", Vt100, [](auto& vt, auto&) { vt.screen.ReverseIndex(); }},                   // RI
    {"6", Vt400, [](auto& vt, auto&) { vt.screen.BackIndex(); }},                      // DECBI
    {"9", Vt400, [](auto& vt, auto&) { vt.screen.ForwardIndex(); }},                   // DECFI
    {"7", Vt100, [](auto& vt, auto&) { vt.terminal.SaveCursor(); }},                   // DECSC
    {"8", Vt100, [](auto& vt, auto&) { vt.terminal.RestoreSavedCursor(); }},           // DECRC
    {"[I", Vt100, [](auto& vt, auto& s) { vt.terminal.Tab(s.Count()); }},              // CHT
    {"[Z", Vt100, [](auto& vt, auto& s) { vt.terminal.Tab(-s.Count()); }},             // CBT
    {"[g", Vt100, ClearTabStops},                                                      // TBC
    {"[r", Vt100, SetRowMargins},                                                      // DECSTBM
    {"[s", Vt400, SetColumnMargins},                                                   // DECSLRM
    {"[U", Vt400, TurnPages<1>},                                                       // NP
    {"[V", Vt400, TurnPages<-1>},                                                      // PP
    {"[ P", Vt400, [](auto& vt, auto& s) { vt.terminal.SelectPage(s.Count() - 1); }},  // PPA
    {"[ Q", Vt400, MovePages<1>},                                                      // PPR
    {"[ R", Vt400, MovePages<-1>},                                                     // PPB
};

}  // namespace

VtFunctions CursorFunctions() { return kFunctions; }

}  // namespace terminal::vt
