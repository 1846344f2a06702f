/*
 * Extends the VT parser with the functions of PC consoles: default and reverse colors, a screen
 * erase that homes the cursor, saving of the position alone, and fonts that show control bytes as
 * pictures. The constructor registers the table of handlers, which the VT parser calls with the
 * parsed parameters. Selecting a rendition may change the font, and that field then steers how
 * Print and ExecuteControl treat later bytes.
 */
#include "terminal/engine/families/pc_ansi.h"

#include "terminal/engine/ascii.h"
#include "terminal/engine/vt/vt_functions.h"

namespace terminal {
namespace {

using enum Level;

// The cast holds because this table is registered only by the constructor of PcAnsi; the handlers
// must not be added to another emulation.
PcAnsi& AsAnsi(VtEmulation& vt) { return static_cast<PcAnsi&>(vt); }

// Numbers past the bright colors wrap around instead of overflowing the byte.
uint8_t ColorNumber(int parameter) { return static_cast<uint8_t>(parameter % (2 * kBrightColor)); }

// Changes the default pair and the current rendition together, so that the next text already has
// the new colors; the flags stay.
void SetNormalColors(Emulator& terminal, ColorPair colors) {
  terminal.colors.normal = colors;
  terminal.SetRendition({terminal.GetRendition().flags, colors});
}

// Setting the rendition to itself looks idle, but it makes SetRendition run with the new reverse
// pair in place.
void SetReverseColors(Emulator& terminal, ColorPair colors) {
  terminal.colors.reverse = colors;
  terminal.SetRendition(terminal.GetRendition());
}

void SelectRendition(VtEmulation& vt, const Sequence& s) {
  constexpr int kScoColors = 2;
  constexpr int kFirstFont = 10;
  constexpr int kLastFont = 12;
  // With exactly three parameters, 2;4;7 means foreground 4 on background 7. It must return here,
  // or the same numbers would be read as dim, underline and reverse.
  if (AsAnsi(vt).IsSco() && s[0] == kScoColors && s.count == 3) {
    return SetNormalColors(vt.terminal, {ColorNumber(s[1]), ColorNumber(s[2])});
  }
  vt::SelectGraphicRendition(vt.terminal, s.Parameters());
  // The last font in the list wins: 10;12 ends in UpperHalf. The order of PcAnsi::Font must follow
  // the parameters 10 to 12.
  for (const int parameter : s.Parameters()) {
    if (parameter >= kFirstFont && parameter <= kLastFont) AsAnsi(vt).font = PcAnsi::Font{parameter - kFirstFont};
  }
}

void EraseInDisplay(VtEmulation& vt, const Sequence& s) {
  constexpr int kWhole = 2;
  vt::EraseInDisplay(vt, s);
  if (s[0] == kWhole) vt.screen.MoveTo(0, 0);
}

// The character is read back from the screen, not remembered: it is the cell left of the cursor,
// or the last cell of the row above when the cursor is in column 0. At the top left there is none,
// so nothing happens.
void RepeatCharacter(VtEmulation& vt, const Sequence& s) {
  const Screen& screen = vt.screen;
  if (screen.Row() == 0 && screen.Column() == 0) return;
  const Cell cell = screen.Column() > 0 ? screen.CellAt(screen.Row(), screen.Column() - 1)
                                        : screen.CellAt(screen.Row() - 1, screen.Columns() - 1);
  const std::vector<uint8_t> text(s.Count(), cell.character);
  vt.screen.PutText(text, cell.attributes);
}

// Only the place is saved, in the same record as the whole state.
void RestorePosition(VtEmulation& vt, const Sequence&) {
  // The present state is captured first, the saved one restored in full, and then everything
  // except the cursor is put back. Colors and character sets chosen since the save therefore
  // survive.
  SavedCursor state = vt.terminal.CaptureCursor();
  vt.terminal.RestoreSavedCursor();
  state.cursor = vt.screen.GetCursor();
  vt.terminal.ApplyCursor(state);
}

template <bool kOn>
void SetScreenMode(VtEmulation& vt, const Sequence& s) {
  constexpr int kLineWrap = 7;
  if (s[0] == kLineWrap) vt.terminal.Set(SettingId::EndOfLineWrap, kOn);
}

// This and the next three replace one half of a pair and keep the other, so the host may send
// foreground and background in either order.
void SetForeground(VtEmulation& vt, const Sequence& s) {
  SetNormalColors(vt.terminal, {ColorNumber(s[0]), vt.terminal.colors.normal.background});
}

void SetBackground(VtEmulation& vt, const Sequence& s) {
  SetNormalColors(vt.terminal, {vt.terminal.colors.normal.foreground, ColorNumber(s[0])});
}

void SetReverseForeground(VtEmulation& vt, const Sequence& s) {
  SetReverseColors(vt.terminal, {ColorNumber(s[0]), vt.terminal.colors.reverse.background});
}

void SetReverseBackground(VtEmulation& vt, const Sequence& s) {
  SetReverseColors(vt.terminal, {vt.terminal.colors.reverse.foreground, ColorNumber(s[0])});
}

constexpr VtFunction kFunctions[] = {
    {"[m", Vt100, SelectRendition},
    {"[J", Vt100, EraseInDisplay},
    {"[b", Vt100, RepeatCharacter},
    {"[s", Vt100, [](auto& vt, auto&) { vt.terminal.SaveCursor(); }},
    {"[u", Vt100, RestorePosition},
    {"[=h", Vt100, SetScreenMode<true>},
    {"[=l", Vt100, SetScreenMode<false>},
    // The cursor's first and last scan line; one that ends before it starts is hidden.
    {"[=C", Vt100, [](auto& vt, auto& s) { vt.terminal.Set(SettingId::CursorVisible, s[0] <= s[1]); }},
    {"[=F", Vt100, SetForeground},
    {"[=G", Vt100, SetBackground},
    {"[=H", Vt100, SetReverseForeground},
    {"[=I", Vt100, SetReverseBackground},
    {"[=g", Vt100, [](auto& vt, auto& s) { AsAnsi(vt).ShowByte(s[0]); }},
};

}  // namespace

PcAnsi::PcAnsi(Emulator& emulator) : VtEmulation{emulator} { AddFunctions(kFunctions); }

// In UpperHalf "A" (0x41) shows character 0xC1, and 0xC1 shows "A". Bytes arrive here singly in
// that font because TakesTextRuns then refuses runs.
void PcAnsi::Print(uint8_t byte) {
  if (font == Font::UpperHalf) return ShowByte(byte ^ ascii::kHighBit);
  terminal.PrintByte(byte);
}

void PcAnsi::ExecuteControl(uint8_t control) {
  // The explicit length is needed because the list begins with NUL, which would otherwise end it
  // at once.
  constexpr std::string_view kAlwaysObeyed{"\0\a\b\t\n\f\r", 7};
  if (control == ascii::kFf) {
    screen.ClearPage();
    screen.MoveTo(0, 0);
  } else if (font != Font::Primary && kAlwaysObeyed.find(static_cast<char>(control)) == kAlwaysObeyed.npos) {
    // Control 0x01 shows picture 0x01 in WithControls and 0x81 in UpperHalf.
    ShowByte(font == Font::UpperHalf ? control ^ ascii::kHighBit : control);
  } else {
    VtEmulation::ExecuteControl(control);
  }
}

}  // namespace terminal
